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
// browser's resource timing; the rest is the till's own. Prints each
// round's figures as it goes, then p50 and p95 of each, and the median time
// from the confirm to each step on the way to paper: the payment answered,
// the receipt asked for and answered, the print command sent, the printer's
// connection opened, its first and last receipt byte, the print command
// answered (after the status questions that follow the job). The rounds
// start once the till has its catalogue, as a shop's till has: the first
// crawl after the sign-in has ended. The till's commands are timed at the page's end of the browser bridge; --timeline
// also prints every server call, till command and printer chunk of each
// round. --profile samples the page's script thread (Chromium's CPU
// profile) from the confirm to the print command of each round and prints,
// over all rounds, the functions that took the most time there, by their
// own time and with what they called (the production bundle's names, with
// their chunk and line).
//
//   node bench/payment_bench.mjs [--rounds=30] [--timeline] [--profile]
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
const timeline = process.argv.includes("--timeline");
const profiling = process.argv.includes("--profile");

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `p50 ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms`;
};

// The same clock in this process and in the page: milliseconds since the epoch, below the millisecond.
const now = () => performance.timeOrigin + performance.now();

const isStatusQuestion = (chunk) =>
  chunk.length % 3 === 0 && chunk.every((byte, i) => (i % 3 === 0 ? byte === 0x10 : i % 3 === 1 ? byte === 0x04 : true));
const RASTER = Buffer.from([0x1d, 0x76, 0x30]);

// A relay in front of the printer that keeps, per connection from the till,
// when each chunk came and whether it held a raster picture.
async function startRelay(printerPort) {
  const port = await freePort();
  const connections = [];
  const server = net.createServer((till) => {
    const seen = { raster: false, lastPrintByteAt: 0, closed: false, openedAt: now(), closedAt: 0, chunks: [] };
    connections.push(seen);
    const printer = net.connect(printerPort, "127.0.0.1");
    till.on("data", (chunk) => {
      const at = now();
      if (chunk.includes(RASTER)) seen.raster = true;
      const status = isStatusQuestion(chunk);
      if (!status) seen.lastPrintByteAt = at;
      seen.chunks.push({ at, bytes: chunk.length, status });
      printer.write(chunk);
    });
    printer.on("data", (chunk) => {
      seen.chunks.push({ at: now(), bytes: chunk.length, reply: true });
      till.write(chunk);
    });
    const close = () => {
      if (!seen.closed) seen.closedAt = now();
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

// Whether the till has ended its first catalogue crawl (it notes when it did
// in the offline database); asked at most twice a second.
function catalogueKept(page) {
  let askedAt = 0;
  return async () => {
    if (Date.now() - askedAt < 500) return false;
    askedAt = Date.now();
    return page.evaluate(async () => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke("plugin:sql|load", { db: "sqlite:tivra-offline.db" });
      const query = "SELECT synced_at FROM cache_meta WHERE entity = 'catalog'";
      const rows = await shell.invoke("plugin:sql|select", { db, query, values: [] });
      return rows.length > 0 && rows[0].synced_at !== null;
    });
  };
}

// The device's printer store with the relay as its receipt printer (the printer settings write the same).
function receiptPrinterAt(page, port) {
  return page.evaluate((address) => {
    const receipt = { id: "bench", name: "Bench", connection: { type: "network", address }, paperWidth: null, copies: 1, language: null };
    localStorage.setItem("pos_printer", JSON.stringify({ state: { assignments: { receipt }, openCashDrawerOnReceipt: true }, version: 0 }));
  }, `127.0.0.1:${port}`);
}

// Notes, in the page, when each till command leaves for the bridge and when its answer comes back.
function watchTillCommands(page) {
  return page.addInitScript(() => {
    const log = [];
    window.__benchTillCommands = log;
    const Base = window.WebSocket;
    window.WebSocket = class extends Base {
      constructor(...args) {
        super(...args);
        this.addEventListener("message", (event) => {
          const message = JSON.parse(event.data);
          const call = typeof message?.id === "number" ? log.find((entry) => entry.id === message.id && !entry.answered) : undefined;
          if (call) call.answered = performance.now();
        });
      }
      send(data) {
        const message = JSON.parse(data);
        if (typeof message?.cmd === "string") {
          const query = typeof message.args?.query === "string" ? ` ${message.args.query.replace(/\s+/g, " ").slice(0, 80)}` : "";
          log.push({ id: message.id, command: message.cmd + query, sent: performance.now() });
        }
        return super.send(data);
      }
    };
  });
}

// What happened in the page from `from` on: its calls to the stand-in and its till commands.
function pageSteps(page, serverUrl, from) {
  return page.evaluate(
    ([origin, start]) => ({
      calls: performance
        .getEntriesByType("resource")
        .filter((entry) => entry.name.startsWith(origin) && entry.responseEnd > start)
        .map((entry) => ({ name: decodeURIComponent(new URL(entry.name).pathname), start: entry.startTime, end: entry.responseEnd })),
      commands: window.__benchTillCommands.filter((entry) => entry.sent >= start),
    }),
    [new URL(serverUrl).origin, from],
  );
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

// When each step on the way to paper came, in ms from the confirm (null when it did not happen).
async function stepsOfRound(page, serverUrl, timing, receipt) {
  const { calls, commands } = await pageSteps(page, serverUrl, timing.started);
  const from = (pageTime) => (pageTime === undefined ? null : pageTime - timing.started);
  const call = (name) => calls.find((c) => c.name.split(/[/,]/).includes(name));
  const print = commands.find((c) => c.command === "print_receipt");
  const firstByte = receipt.chunks.find((c) => !c.status && !c.reply);
  const relayed = (at) => (at === undefined ? null : at - timing.origin - timing.started);
  return {
    "payment answered": from(call("pos.processPayment")?.end),
    "receipt asked for": from(call("pos.receipt")?.start),
    "receipt answered": from(call("pos.receipt")?.end),
    "dialog closed": timing.closed - timing.started,
    "print_receipt sent": from(print?.sent),
    "printer connection opened": relayed(receipt.openedAt),
    "first receipt byte": relayed(firstByte?.at),
    "last receipt byte": relayed(receipt.lastPrintByteAt),
    "print_receipt answered": from(print?.answered),
  };
}

async function printTimeline(page, serverUrl, timing, connections) {
  const { calls, commands } = await pageSteps(page, serverUrl, timing.started);
  const ms = (pageTime) => (pageTime - timing.started).toFixed(1);
  const lines = [];
  for (const c of calls) lines.push([c.start, `  server  ${ms(c.start)}..${ms(c.end)} ${c.name}`]);
  for (const c of commands) lines.push([c.sent, `  till    ${ms(c.sent)}..${c.answered ? ms(c.answered) : "-"} ${c.command}`]);
  for (const c of connections) {
    const chunks = c.chunks.map((k) => `${ms(k.at - timing.origin)}${k.reply ? "<" : k.status ? "?" : ">"}${k.bytes}`).join(" ");
    lines.push([c.openedAt - timing.origin, `  printer ${ms(c.openedAt - timing.origin)}..${ms(c.closedAt - timing.origin)} ${chunks}`]);
  }
  console.log(
    lines
      .sort((a, b) => a[0] - b[0])
      .map(([, line]) => line)
      .join("\n"),
  );
}

// The page's CPU profile of the rounds, summed by function: its own time and its time with what it called.
function profileSums() {
  const own = new Map();
  const within = new Map();
  const add = (map, key, ms) => map.set(key, (map.get(key) ?? 0) + ms);
  const nameOf = ({ functionName, url, lineNumber }) => `${functionName || "(anonymous)"} ${url.split("/").pop()}:${lineNumber + 1}`;
  return {
    /** Adds the samples of `profile` from the confirm's click until `untilMs` after it. */
    add(profile, untilMs) {
      const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
      const parent = new Map();
      for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
      const stack = (id) => {
        const frames = [];
        for (let at = id; at !== undefined; at = parent.get(at)) frames.push(nodes.get(at).callFrame);
        return frames;
      };
      let clickAt = null;
      let t = profile.startTime;
      for (let i = 0; i < profile.samples.length; i++) {
        t += profile.timeDeltas[i];
        const frames = stack(profile.samples[i]);
        // The profile's clock is its own: the round starts at the first sample inside the confirm's click.
        if (clickAt === null && frames.some((frame) => frame.functionName === "click" && frame.url === "")) clickAt = t;
        if (clickAt === null || (t - clickAt) / 1000 > untilMs) continue;
        const ms = (profile.timeDeltas[i + 1] ?? 0) / 1000;
        add(own, nameOf(frames[0]), ms);
        for (const name of new Set(frames.map(nameOf))) add(within, name, ms);
      }
    },
    print(rounds) {
      const top = (map) =>
        [...map]
          .sort((a, b) => b[1] - a[1])
          .slice(0, 30)
          .map(([name, ms]) => `  ${(ms / rounds).toFixed(1).padStart(7)} ${name}`)
          .join("\n");
      console.log(`the page's script thread from the confirm to print_receipt, ms a round: by own time\n${top(own)}`);
      console.log(`with what they called\n${top(within)}`);
    },
  };
}

const jobs = mkdtempSync(join(tmpdir(), "tivra-bench-printer-"));
const printer = await startVirtualPrinter(jobs);
const relay = await startRelay(printer.port);
const stand = await startStand();
try {
  const { page } = stand;
  await page.setViewportSize({ width: 1280, height: 800 });
  await receiptPrinterAt(page, relay.port);
  await watchTillCommands(page);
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
  // A shop's till has its catalogue: the first crawl after a sign-in writes
  // all of it to the offline database for a while, and the sales are timed
  // once the crawl has ended and the till has been quiet for a second (no
  // till command and no server call).
  await waitFor(catalogueKept(page), 300000, "the till's first catalogue crawl to end");
  await waitFor(
    async () =>
      (await page.evaluate(() => {
        const last = window.__benchTillCommands.at(-1);
        return !last || performance.now() - Math.max(last.sent, last.answered ?? Infinity) > 1000;
      })) && (await requestsSettled(page, 1000).then(() => true)),
    60000,
    "the till to come to rest",
  );

  const figures = { closed: [], closedServer: [], printed: [], printedServer: [] };
  const cpu = profiling ? await page.context().newCDPSession(page) : null;
  const sums = profileSums();
  if (cpu) {
    await cpu.send("Profiler.enable");
    await cpu.send("Profiler.setSamplingInterval", { interval: 200 });
  }
  const steps = new Map();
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
    if (cpu) await cpu.send("Profiler.start");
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
    const at = await stepsOfRound(page, stand.server.url, timing, receipt);
    if (cpu) sums.add((await cpu.send("Profiler.stop")).profile, at["print_receipt sent"] ?? figures.printed[i]);
    for (const [step, ms] of Object.entries(at)) steps.set(step, [...(steps.get(step) ?? []), ms]);
    const own = figures.printed[i] - figures.printedServer[i];
    console.log(
      `round ${i + 1}: to paper ${figures.printed[i].toFixed(1)} ms (server ${figures.printedServer[i].toFixed(1)}, till ${own.toFixed(1)}),` +
        ` dialog closed ${figures.closed[i].toFixed(1)} ms`,
    );
    if (timeline) await printTimeline(page, stand.server.url, timing, relay.connections.slice(before));
    await page.locator(".cart-lines > li").first().waitFor({ state: "detached", timeout: 15000 });
    // The receipt dialog that printed by itself stays open until the cashier starts the next sale.
    const receiptDialog = page.getByRole("dialog", { name: "Receipt" });
    await receiptDialog.getByRole("button", { name: "New Sale" }).click();
    await receiptDialog.waitFor({ state: "detached", timeout: 15000 });
    // The drawer's pulse follows the receipt on a connection of its own: the next round starts after it.
    await waitFor(() => relay.connections.every((c) => c.closed), 15000, "the printer's connections to close");
  }
  if (cpu) sums.print(rounds);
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
  console.log("the way to paper, median ms from the confirm");
  for (const [step, values] of steps) {
    const known = values.filter((v) => v !== null).sort((a, b) => a - b);
    if (known.length) console.log(`  ${step.padEnd(34)} ${percentile(known, 50).toFixed(1)}`);
  }
} finally {
  await stopStand(stand);
  relay.stop();
  printer.stop();
  rmSync(jobs, { recursive: true, force: true });
}
