#!/usr/bin/env node
// From the last key of a scan to the line on screen: the till's page in
// Debian's Chromium through the browser bridge, against the stand-in on
// loopback, with a cashier signed in on an open shift. Each round types a
// different product's barcode as a scanner does (keys 5 ms apart by their
// stamps, then Enter) with focus outside the fields, and the page itself
// times from the Enter key's stamp to the frame after the new line is
// drawn. The rounds start once the page's caches are warm (the catalogue
// crawl after sign-in has ended). Prints p50 and p95 (target: p95 at most
// 100 ms), and the same from the moment the page got the Enter key.
//
// The floor beside it: each round then types the same keys into a bare page
// in a second tab of the same browser, whose Enter adds a line to a list and
// nothing else, timed the same way. What the browser's input and frames cost
// alone is measured in the same run, interleaved with the till's rounds, and
// the figures print with their ratio to it.
//
//   node bench/sale_scan_bench.mjs [--rounds=60] [--timeline] [--profile=<file.cpuprofile>]
//
// --timeline lists, for each scan, every server request and till command
// from its Enter; --profile records the page's script over the rounds and
// prints where it spent its own time.
//
// Needs the build folder's tivra (or TIVRA_BIN) and tests/e2e's npm ci.
import { writeFileSync } from "node:fs";
import { requestsSettled, startStand, stopStand } from "../tests/e2e/harness.mjs";
import { openShiftOnStand, pairAndSignIn, scanBurst, settleAfterPinSignIn } from "../tests/e2e/flows.mjs";

const arg = (name, fallback) => process.argv.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3) ?? fallback;
const rounds = Number(arg("rounds", 60));
const timeline = process.argv.includes("--timeline");
const profile = arg("profile", null);
const QUIET_MS = 1500;
const WARM_UP_LIMIT_MS = 120_000;

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
const sortedOf = (list) => [...list].sort((a, b) => a - b);
const ratios = (scans, floor) => {
  const [ours, bare] = [scans, floor].map((list) => sortedOf(list.map((s) => s.time)));
  return [50, 95].map((p) => `p${p} ${(percentile(ours, p) / percentile(bare, p)).toFixed(2)}`).join(", ");
};
const figures = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  return `p50 ${percentile(sorted, 50).toFixed(1)} ms, p95 ${percentile(sorted, 95).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`;
};

// In the page: the time of each scan, the calls it made, and when the page last talked to the server or the till.
function watchScans() {
  const count = () => document.querySelectorAll(".cart-lines > li:not(.cart-line-pending)").length;
  window.__scans = [];
  window.__lastActivity = performance.now();
  let pressed = null;
  let calls = [];
  let lines = count();
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Enter") return;
      pressed = event.timeStamp;
      // A key waits in the browser's input queue before the page gets it; the line's time includes that.
      calls = [{ what: "Enter reached the page", at: performance.now() - pressed }];
    },
    true,
  );
  const note = (what, answer) => {
    const from = pressed;
    const start = performance.now();
    window.__lastActivity = start;
    const done = () => {
      window.__lastActivity = performance.now();
      if (from !== null && from === pressed) calls.push({ what, at: start - from, took: performance.now() - start });
    };
    answer.then(done, done);
    return answer;
  };
  const fetchBefore = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = new URL(typeof input === "string" ? input : input.url, location.href);
    return note(`fetch ${url.pathname.replace(/^\/trpc\//, "")}`, fetchBefore(input, init));
  };
  // The till's commands travel over the bridge's socket, one message each way.
  const sendBefore = WebSocket.prototype.send;
  const waiting = new Map();
  const heard = new WeakSet();
  WebSocket.prototype.send = function (data) {
    if (!heard.has(this)) {
      heard.add(this);
      this.addEventListener("message", (event) => {
        let id;
        try {
          id = JSON.parse(event.data).id;
        } catch {
          return;
        }
        waiting.get(id)?.();
        waiting.delete(id);
      });
    }
    try {
      const { id, cmd, args } = JSON.parse(data);
      const sql = typeof args?.query === "string" ? ` ${args.query.replace(/\s+/g, " ").slice(0, 70)}` : "";
      if (id !== undefined) void note(`invoke ${cmd}${sql}`, new Promise((resolve) => waiting.set(id, resolve)));
    } catch {
      // not a command
    }
    return sendBefore.call(this, data);
  };
  new MutationObserver(() => {
    const now = count();
    if (now > lines && pressed !== null) {
      const from = pressed;
      const seen = calls;
      pressed = null;
      seen.push({ what: "line in the document", at: performance.now() - from });
      requestAnimationFrame(() => window.__scans.push({ time: performance.now() - from, fromArrival: performance.now() - from - seen[0].at, calls: seen }));
    }
    lines = now;
  }).observe(document.body, { childList: true, subtree: true });
}

/** A page that adds a line for each code typed and does nothing else: the floor of a scan. */
async function openBarePage(context) {
  const bare = await context.newPage();
  await bare.setViewportSize({ width: 1280, height: 800 });
  await bare.setContent('<!doctype html><html><body><ul class="cart-lines"></ul></body></html>');
  await bare.evaluate(() => {
    let typed = "";
    window.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") {
        typed += event.key;
        return;
      }
      const line = document.createElement("li");
      line.textContent = typed;
      typed = "";
      document.querySelector(".cart-lines").append(line);
    });
  });
  await bare.evaluate(watchScans);
  return bare;
}

/** Waits until the page has made no request and called no command for a while (the sign-in's crawl is over). */
async function warmUp(page) {
  const started = Date.now();
  for (;;) {
    const quiet = await page.evaluate(() => performance.now() - window.__lastActivity);
    if (quiet >= QUIET_MS) return Date.now() - started;
    if (Date.now() - started > WARM_UP_LIMIT_MS) throw new Error(`the page was still busy after ${WARM_UP_LIMIT_MS} ms`);
    await page.waitForTimeout(250);
  }
}

/** The functions the page's script spent its own time in, most first. */
function ownTimes(cpuProfile, top = 25) {
  const { nodes, samples, timeDeltas } = cpuProfile;
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const own = new Map();
  samples.forEach((id, i) => {
    const { functionName, url, lineNumber, columnNumber } = byId.get(id).callFrame;
    const key = `${functionName || "(anonymous)"} ${url.split("/").pop()}:${lineNumber + 1}:${columnNumber + 1}`;
    own.set(key, (own.get(key) ?? 0) + (timeDeltas[i] ?? 0) / 1000);
  });
  return [...own.entries()].sort((a, b) => b[1] - a[1]).slice(0, top);
}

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
  await page.evaluate(watchScans);
  console.log(`caches warm after ${await warmUp(page)} ms`);
  const bare = await openBarePage(page.context());
  const cdp = profile ? await page.context().newCDPSession(page) : null;
  if (cdp) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
    await cdp.send("Profiler.start");
  }
  for (let i = 0; i < rounds; i++) {
    await page.locator(".cart-header").click();
    await requestsSettled(page, 200);
    await scanBurst(page, codes[i]);
    await page
      .waitForFunction((n) => window.__scans.length >= n, i + 1, { timeout: 15000 })
      .catch(async (error) => {
        await page.screenshot({ path: "/tmp/bench-fail.png" });
        throw new Error(`scan ${i + 1} (${codes[i]}) drew no new line: ${error.message}`);
      });
    await bare.bringToFront();
    await scanBurst(bare, codes[i]);
    await bare.waitForFunction((n) => window.__scans.length >= n, i + 1, { timeout: 15000 });
    await page.bringToFront();
  }
  if (cdp) {
    const { profile: recorded } = await cdp.send("Profiler.stop");
    writeFileSync(profile, JSON.stringify(recorded));
    console.log(`the page's own time over the rounds (profile in ${profile}):`);
    for (const [where, ms] of ownTimes(recorded)) console.log(`  ${ms.toFixed(1).padStart(8)} ms  ${where}`);
    await cdp.detach();
  }
  const scans = await page.evaluate(() => window.__scans);
  if (timeline) {
    for (const [i, { calls }] of scans.entries()) {
      console.log(`scan ${i + 1}:`);
      for (const { what, at, took } of calls)
        console.log(`  ${at.toFixed(1).padStart(7)} ms  ${took === undefined ? "" : `${took.toFixed(1).padStart(6)} ms  `}${what}`);
    }
  }
  const floor = await bare.evaluate(() => window.__scans);
  console.log(`scan to line on screen, ${scans.length} scans: ${figures(scans.map((s) => s.time))} (target p95 <= 100 ms)`);
  console.log(`  from the page's receipt of Enter: ${figures(scans.map((s) => s.fromArrival))}`);
  console.log(`bare page, same keys, same run:   ${figures(floor.map((s) => s.time))}`);
  console.log(`  from the page's receipt of Enter: ${figures(floor.map((s) => s.fromArrival))}`);
  console.log(`ratio till / bare page: ${ratios(scans, floor)}`);
} finally {
  await stopStand(stand);
}
