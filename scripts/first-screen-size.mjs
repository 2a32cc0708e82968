#!/usr/bin/env node
// What the page loads before the till's sign-in screen shows, measured on the
// built till: a paired till is started through its browser bridge beside the
// stand-in server, Chromium opens its page with the cache off, and every file
// the page asks of the till before "Select your account" is on screen is
// counted, in bytes and gzip bytes, whoever asked for it (the entry's
// imports, the router's chunks, the dictionaries, the fonts). Prints each
// file and the totals beside the budget; exits 1 when the JavaScript is over
// it.
//
//   node scripts/first-screen-size.mjs [--sale]
// The till is build/till/tivra unless TIVRA_BIN names another.
//
// With --sale: what the till loads after sign-in before the sale screen is
// interactive, read from a Vite manifest, with its own budget: see
// sale-screen-size.mjs.
import { gzipSync } from "node:zlib";
import { freePort, launchBrowser, makeHome, removeHome, startFakeServer, startTill } from "../tests/e2e/harness.mjs";
import { pairWithCode, screenWait } from "../tests/e2e/flows.mjs";

// The sign-in screen's title, drawn with the screen before its tiles arrive.
const SHOWN_TITLE = "Select your account";

if (process.argv.includes("--sale")) {
  process.argv = process.argv.filter((arg) => arg !== "--sale");
  await import("./sale-screen-size.mjs");
} else {
  process.exitCode = await measureFirstScreen();
}

async function measureFirstScreen() {
  const BUDGET_GZIP_JS = 150 * 1024;
  const stand = {};
  try {
    stand.server = await startFakeServer(await freePort());
    stand.home = makeHome();
    stand.till = await startTill(stand.home, { env: { TIVRA_API_URL: stand.server.url } });
    stand.browser = await launchBrowser();
    const page = await stand.browser.context.newPage();
    await page.goto(stand.till.info.url, screenWait);
    await pairWithCode(page, "DEMA-XK7Q");
    await page.getByText(SHOWN_TITLE).waitFor(screenWait);

    // A start as the till's window makes it: the page from the top, nothing
    // cached. The page notes when the screen's title is first in the
    // document; what it asked for from then on came after the screen showed.
    const fresh = await stand.browser.context.newPage();
    const cdp = await fresh.context().newCDPSession(fresh);
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await fresh.addInitScript((title) => {
      const look = () => {
        if (window.__shownAt === undefined && document.documentElement.textContent.includes(title)) window.__shownAt = performance.now();
      };
      new MutationObserver(look).observe(document, { subtree: true, childList: true, characterData: true });
    }, SHOWN_TITLE);
    const origin = new URL(stand.till.info.url).origin;
    const bodies = new Map();
    fresh.on("response", (response) => {
      if (new URL(response.url()).origin === origin && response.ok())
        bodies.set(
          response.url(),
          response.body().catch(() => null),
        );
    });
    await fresh.goto(`${origin}/login`, screenWait);
    await fresh.getByText(SHOWN_TITLE).waitFor(screenWait);
    const asked = await fresh.evaluate(() => [
      location.href,
      ...performance
        .getEntriesByType("resource")
        .filter((entry) => entry.startTime < window.__shownAt)
        .map((entry) => entry.name),
    ]);

    const files = [];
    for (const url of asked) {
      if (new URL(url).origin !== origin) continue;
      const body = await bodies.get(url);
      if (!body) throw new Error(`no answer was seen for ${url}`);
      const path = new URL(url).pathname;
      files.push({ path, kind: kindOf(path), bytes: body.length, gzip: gzipSync(body, { level: 9 }).length });
    }
    return report(files, BUDGET_GZIP_JS);
  } finally {
    await stand.browser?.close().catch(() => {});
    await stand.till?.stop().catch(() => {});
    await stand.server?.stop().catch(() => {});
    if (stand.home) removeHome(stand.home);
  }
}

// The bridge's own script stands in for the window's transport: not the page's.
function kindOf(path) {
  if (path.startsWith("/__tivra/")) return "bridge";
  if (path.endsWith(".js")) return "js";
  if (path.endsWith(".css")) return "css";
  if (/\.(woff2?|ttf|otf)$/.test(path)) return "font";
  return "other";
}

function report(files, budget) {
  const kb = (n) => (n / 1024).toFixed(1);
  const totals = {};
  for (const file of files.sort((a, b) => a.kind.localeCompare(b.kind) || a.path.localeCompare(b.path))) {
    const total = (totals[file.kind] ??= { count: 0, bytes: 0, gzip: 0 });
    total.count += 1;
    total.bytes += file.bytes;
    total.gzip += file.gzip;
    console.log(`${kb(file.bytes).padStart(8)} KB ${kb(file.gzip).padStart(7)} KB gzip  ${file.path}`);
  }
  const js = totals.js ?? { count: 0, bytes: 0, gzip: 0 };
  for (const [kind, total] of Object.entries(totals)) {
    if (kind !== "js") console.log(`first-screen ${kind}: ${total.count} files, ${kb(total.bytes)} KB, ${kb(total.gzip)} KB gzip`);
  }
  console.log(`first-screen JavaScript: ${js.count} files, ${kb(js.bytes)} KB, ${kb(js.gzip)} KB gzip (budget ${kb(budget)} KB gzip)`);
  if (js.count === 0) {
    console.log("no JavaScript was loaded: the page was not measured");
    return 1;
  }
  return js.gzip > budget ? 1 : 0;
}
