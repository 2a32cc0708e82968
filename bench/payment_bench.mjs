#!/usr/bin/env node
// From the cashier's confirm in the payment dialog to the dialog closed, and
// on to the last byte of that sale's receipt at a network printer: the
// till's page in Debian's Chromium through the browser bridge, against the
// stand-in on loopback, with a cashier signed in on an open shift and the
// virtual printer on loopback as the till's receipt printer. Each round
// rings up one product (not timed), opens the dialog and presses "Complete
// Payment"; the receipt dialog that follows prints by itself, as the
// business's printer settings ask. The page times from the click to the
// frame after the dialog is gone, and a loopback relay in front of the
// virtual printer notes when the receipt's last byte came through (the
// till's status questions after the job are not the receipt). The server's
// share is the time in which a call to the stand-in (the payment, the
// receipt and whatever else the page asked) was under way, from the
// browser's resource timing; the rest is the till's own. Prints p50 and
// p95 of each.
//
//   node bench/payment_bench.mjs [--rounds=30]
//
// Needs the build folder's tivra and tivra-virtual-printer, and tests/e2e's npm ci.
import { mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { freePort, requestsSettled, startStand, stopStand, waitFor } from "../tests/e2e/harness.mjs";
import { openShiftOnStand, pairAndSignIn, settleAfterPinSignIn } from "../tests/e2e/flows.mjs";
import { startVirtualPrinter } from "../tests/e2e/virtual-printer.mjs";

const arg = (name, fallback) => process.argv.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3) ?? fallback;
const rounds = Number(arg("rounds", 30));

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `p50 ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms`;
};

// The same clock in this process and in the page: milliseconds since the epoch, below the millisecond.
const now = () => performance.timeOrigin + performance.now();

const isStatusQuestion = (chunk) => chunk.length % 3 === 0 && chunk.every((byte, i) => (i % 3 === 0 ? byte === 0x10 : i % 3 === 1 ? byte === 0x04 : true));
const RASTER = Buffer.from([0x1d, 0x76, 0x30]);

// A relay in front of the printer that keeps, per connection from the till,
// when each chunk came and whether it held a raster picture.
async function startRelay(printerPort) {
  const port = await freePort();
  const connections = [];
  const server = net.createServer((till) => {
    const seen = { raster: false, lastPrintByteAt: 0, closed: false };
    connections.push(seen);
    const printer = net.connect(printerPort, "127.0.0.1");
    till.on("data", (chunk) => {
      const at = now();
      if (chunk.includes(RASTER)) seen.raster = true;
      if (!isStatusQuestion(chunk)) seen.lastPrintByteAt = at;
      printer.write(chunk);
    });
    printer.on("data", (chunk) => till.write(chunk));
    const close = () => {
      seen.closed = true;
      till.destroy();
      printer.destroy();
    };
    till.on("close", close).on("error", close);
    printer.on("close", close).on("error", close);
  });
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
  return { port, connections, stop: () => server.close() };
}

// The device's printer store with the relay as its receipt printer (the printer settings write the same).
function receiptPrinterAt(page, port) {
  return page.evaluate((address) => {
    const receipt = { id: "bench", name: "Bench", connection: { type: "network", address }, paperWidth: null, copies: 1, language: null };
    localStorage.setItem("pos_printer", JSON.stringify({ state: { assignments: { receipt }, openCashDrawerOnReceipt: true }, version: 0 }));
  }, `127.0.0.1:${port}`);
}

// The time within [from, to] of the page's clock in which at least one call to the stand-in was under way.
function serverShare(page, serverUrl, from, to) {
  return page.evaluate(
    ([origin, start, end]) => {
      const calls = performance
        .getEntriesByType("resource")
        .filter((entry) => entry.name.startsWith(origin))
        .map((entry) => [Math.max(start, entry.startTime), Math.min(end, entry.responseEnd)])
        .filter(([a, b]) => b > a)
        .sort((x, y) => x[0] - y[0]);
      let total = 0;
      let reach = -Infinity;
      for (const [a, b] of calls) {
        if (b <= reach) continue;
        total += b - Math.max(a, reach);
        reach = b;
      }
      return total;
    },
    [new URL(serverUrl).origin, from, to],
  );
}

const jobs = mkdtempSync(join(tmpdir(), "tivra-bench-printer-"));
const printer = await startVirtualPrinter(jobs);
const relay = await startRelay(printer.port);
const stand = await startStand();
try {
  const { page } = stand;
  await page.setViewportSize({ width: 1280, height: 800 });
  await receiptPrinterAt(page, relay.port);
  await page.reload({ timeout: 15000 });
  const caller = await openShiftOnStand(stand.server);
  const { items } = await caller.query("catalog.list", { paging: "keyset", limit: 100, category: "Pantry", status: "active" });
  const code = items.find((p) => p.variants.length === 1 && p.variants[0].barcode && p.variants[0].availableStock !== 0)?.variants[0]
    .barcode;
  if (!code) throw new Error("no demo product with a barcode");
  await pairAndSignIn(page);
  await settleAfterPinSignIn(page);
  const scanField = page.getByRole("searchbox", { name: "Search or scan a product" });
  await scanField.waitFor({ timeout: 15000 });
  const figures = { closed: [], closedServer: [], printed: [], printedServer: [] };
  for (let i = 0; i < rounds; i++) {
    await scanField.fill(code);
    await scanField.press("Enter");
    await page.locator(".cart-lines > li:not(.cart-line-pending)").first().waitFor({ timeout: 15000 });
    await requestsSettled(page, 200);
    await page.getByRole("button", { name: "Checkout" }).click();
    const complete = page.getByRole("dialog", { name: "Payment" }).getByRole("button", { name: "Complete Payment" });
    await complete.waitFor({ timeout: 15000 });
    await requestsSettled(page, 200);
    const before = relay.connections.length;
    const timing = await complete.evaluate(
      (button) =>
        new Promise((resolve) => {
          performance.clearResourceTimings();
          const dialog = button.closest("dialog");
          const started = performance.now();
          const observer = new MutationObserver(() => {
            if (dialog.isConnected) return;
            observer.disconnect();
            requestAnimationFrame(() => resolve({ origin: performance.timeOrigin, started, closed: performance.now() }));
          });
          observer.observe(document.body, { childList: true, subtree: true });
          button.click();
        }),
    );
    const receipt = await waitFor(
      () => relay.connections.slice(before).find((c) => c.raster && c.closed),
      30000,
      "the receipt to reach the printer",
    );
    const printed = receipt.lastPrintByteAt - timing.origin;
    figures.closed.push(timing.closed - timing.started);
    figures.closedServer.push(await serverShare(page, stand.server.url, timing.started, timing.closed));
    figures.printed.push(printed - timing.started);
    figures.printedServer.push(await serverShare(page, stand.server.url, timing.started, printed));
    await page.locator(".cart-lines > li").first().waitFor({ state: "detached", timeout: 15000 });
    // The receipt dialog that printed by itself stays open until the cashier starts the next sale.
    const receiptDialog = page.getByRole("dialog", { name: "Receipt" });
    await receiptDialog.getByRole("button", { name: "New Sale" }).click();
    await receiptDialog.waitFor({ state: "detached", timeout: 15000 });
    // The drawer's pulse follows the receipt on a connection of its own: the next round starts after it.
    await waitFor(() => relay.connections.every((c) => c.closed), 15000, "the printer's connections to close");
  }
  const own = (whole, server) => whole.map((w, i) => w - server[i]);
  console.log(`payment, ${rounds} rounds, a receipt printer on loopback`);
  console.log("confirm to the dialog closed");
  console.log(`  whole:                ${summary(figures.closed)}`);
  console.log(`  the server's share:   ${summary(figures.closedServer)}`);
  console.log(`  the till's own share: ${summary(own(figures.closed, figures.closedServer))}`);
  console.log("confirm to the receipt's last byte at the printer (target: p95 <= 150 ms)");
  console.log(`  whole:                ${summary(figures.printed)}`);
  console.log(`  the server's share:   ${summary(figures.printedServer)}`);
  console.log(`  the till's own share: ${summary(own(figures.printed, figures.printedServer))}`);
} finally {
  await stopStand(stand);
  relay.stop();
  printer.stop();
  rmSync(jobs, { recursive: true, force: true });
}
