#!/usr/bin/env node
// From the last key of a scan to the line on screen: the till's page in
// Debian's Chromium through the browser bridge, against the stand-in on
// loopback, with a cashier signed in on an open shift. Each round types a
// different product's barcode as a scanner does (keys 5 ms apart, then
// Enter) with focus outside the fields, and the page itself times from the
// Enter key to the frame after the new line is drawn. Prints p50 and p95
// (target: p95 at most 100 ms).
//
//   node bench/sale_scan_bench.mjs [--rounds=60]
//
// Needs the build folder's tivra and tests/e2e's npm ci.
import { requestsSettled, startStand, stopStand } from "../tests/e2e/harness.mjs";
import { openShiftOnStand, pairAndSignIn, scanBurst, settleAfterPinSignIn } from "../tests/e2e/flows.mjs";

const arg = (name, fallback) => process.argv.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3) ?? fallback;
const rounds = Number(arg("rounds", 60));

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

const stand = await startStand();
try {
  const { page } = stand;
  await page.setViewportSize({ width: 1280, height: 800 });
  const caller = await openShiftOnStand(stand.server);
  const { items } = await caller.query("catalog.list", { paging: "keyset", limit: 100, category: "Pantry", status: "active" });
  const codes = items
    .filter((p) => p.variants.length === 1 && p.variants[0].barcode && p.variants[0].availableStock !== 0)
    .map((p) => p.variants[0].barcode);
  if (codes.length < rounds) throw new Error(`only ${codes.length} barcodes for ${rounds} rounds`);
  await pairAndSignIn(page);
  await settleAfterPinSignIn(page);
  await page.locator(".cart-header").waitFor({ timeout: 15000 });
  // The page notes when Enter went down and when the line count next grew, one frame after it was drawn.
  await page.evaluate(() => {
    const count = () => document.querySelectorAll(".cart-lines > li:not(.cart-line-pending)").length;
    window.__scanTimes = [];
    let pressed = null;
    let lines = count();
    window.addEventListener(
      "keydown",
      (event) => {
        if (event.key === "Enter") pressed = event.timeStamp;
      },
      true,
    );
    new MutationObserver(() => {
      const now = count();
      if (now > lines && pressed !== null) {
        const from = pressed;
        pressed = null;
        requestAnimationFrame(() => window.__scanTimes.push(performance.now() - from));
      }
      lines = now;
    }).observe(document.body, { childList: true, subtree: true });
  });
  for (let i = 0; i < rounds; i++) {
    await page.locator(".cart-header").click();
    await requestsSettled(page, 200);
    await scanBurst(page, codes[i]);
    await page
      .waitForFunction((n) => window.__scanTimes.length >= n, i + 1, { timeout: 15000 })
      .catch(async (error) => {
        await page.screenshot({ path: "/tmp/bench-fail.png" });
        throw new Error(`scan ${i + 1} (${codes[i]}) drew no new line: ${error.message}`);
      });
  }
  const times = (await page.evaluate(() => window.__scanTimes)).sort((a, b) => a - b);
  console.log(
    `scan to line on screen, ${times.length} scans: p50 ${percentile(times, 50).toFixed(1)} ms, p95 ${percentile(times, 95).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms (target p95 <= 100 ms)`,
  );
} finally {
  await stopStand(stand);
}
