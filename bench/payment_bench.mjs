#!/usr/bin/env node
// From the cashier's confirm in the payment dialog to the answer of
// pos.processPayment and the dialog closed: the till's page in Debian's
// Chromium through the browser bridge, against the stand-in on loopback,
// with a cashier signed in on an open shift. Each round rings up one
// product (not timed), opens the dialog and presses "Complete Payment"; the
// page times from the click to the frame after the dialog is gone, and the
// payment call's own round trip from the browser's resource timing. Prints
// p50 and p95 of the whole, of the round trip (the server's share, with the
// loopback) and of the rest (the till's own share).
//
//   node bench/payment_bench.mjs [--rounds=30]
//
// Needs the build folder's tivra and tests/e2e's npm ci.
import { requestsSettled, startStand, stopStand } from "../tests/e2e/harness.mjs";
import { openShiftOnStand, pairAndSignIn, settleAfterPinSignIn } from "../tests/e2e/flows.mjs";

const arg = (name, fallback) => process.argv.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3) ?? fallback;
const rounds = Number(arg("rounds", 30));

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
const summary = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `p50 ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms`;
};

const stand = await startStand();
try {
  const { page } = stand;
  await page.setViewportSize({ width: 1280, height: 800 });
  const caller = await openShiftOnStand(stand.server);
  const { items } = await caller.query("catalog.list", { paging: "keyset", limit: 100, category: "Pantry", status: "active" });
  const code = items.find((p) => p.variants.length === 1 && p.variants[0].barcode && p.variants[0].availableStock !== 0)?.variants[0]
    .barcode;
  if (!code) throw new Error("no demo product with a barcode");
  await pairAndSignIn(page);
  await settleAfterPinSignIn(page);
  const scanField = page.getByRole("searchbox", { name: "Search or scan a product" });
  await scanField.waitFor({ timeout: 15000 });
  const whole = [];
  const server = [];
  for (let i = 0; i < rounds; i++) {
    await scanField.fill(code);
    await scanField.press("Enter");
    await page.locator(".cart-lines > li:not(.cart-line-pending)").first().waitFor({ timeout: 15000 });
    await requestsSettled(page, 200);
    await page.getByRole("button", { name: "Checkout" }).click();
    const complete = page.getByRole("dialog", { name: "Payment" }).getByRole("button", { name: "Complete Payment" });
    await complete.waitFor({ timeout: 15000 });
    await requestsSettled(page, 200);
    const timing = await complete.evaluate(
      (button) =>
        new Promise((resolve) => {
          performance.clearResourceTimings();
          const dialog = button.closest("dialog");
          const started = performance.now();
          const observer = new MutationObserver(() => {
            if (dialog.isConnected) return;
            observer.disconnect();
            requestAnimationFrame(() => {
              const ended = performance.now();
              const call = performance.getEntriesByType("resource").find((entry) => entry.name.includes("pos.processPayment"));
              resolve({ whole: ended - started, server: call ? call.responseEnd - call.startTime : NaN });
            });
          });
          observer.observe(document.body, { childList: true, subtree: true });
          button.click();
        }),
    );
    whole.push(timing.whole);
    server.push(timing.server);
    await page.locator(".cart-lines > li").first().waitFor({ state: "detached", timeout: 15000 });
  }
  const own = whole.map((w, i) => w - server[i]);
  console.log(`payment, confirm to dialog closed, ${rounds} rounds`);
  console.log(`  whole:                 ${summary(whole)}`);
  console.log(`  payment call (server): ${summary(server)}`);
  console.log(`  the till's own share:  ${summary(own)}`);
} finally {
  await stopStand(stand);
}
