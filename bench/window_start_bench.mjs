#!/usr/bin/env node
// Window start to first content: the till's own window (WebKitGTK, under
// Xvfb) against Debian's Chromium opening the same page from the till's
// browser bridge. First content is the pairing screen's title, which a fresh
// data folder opens on. Each round takes one of each in turn, with a fresh
// data folder each time:
//   window   from asking WebKitWebDriver for a session (which starts the till
//            with its window) until the window shows the title;
//   browser  with a till already serving its bridge, from launching Chromium
//            until its tab shows the title.
// Prints each round, the medians and the ratio window / browser (target: at
// most 1). Without a display it runs itself under xvfb-run.
//
//   node bench/window_start_bench.mjs [--rounds=7]
//
// Needs the build folder's tivra, WebKitWebDriver and tests/e2e's npm ci.
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const arg = (name, fallback) => process.argv.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3) ?? fallback;
const rounds = Number(arg('rounds', 7));
const firstContent = /Pair this device/;

if (!process.env.DISPLAY) {
  const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', process.execPath,
    fileURLToPath(import.meta.url), ...process.argv.slice(2)], { stdio: 'inherit' });
  process.exit(run.status ?? 1);
}

const {
  freePort, launchBrowser, makeHome, removeHome, startFakeServer, startTill, startWebDriver, tivraBin, waitFor,
} = await import('../tests/e2e/harness.mjs');

const now = () => Number(process.hrtime.bigint()) / 1e6;

async function windowStart(env) {
  const home = makeHome();
  const driver = await startWebDriver(home, env);
  let session = null;
  try {
    const started = now();
    session = await driver.call('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: tivraBin, args: ['--automation'] } } },
    });
    const text = () => driver.call('POST', `/session/${session.sessionId}/execute/sync`,
      { script: 'return document.body ? document.body.innerText : ""', args: [] });
    await waitFor(async () => firstContent.test(await text()), 30000, 'the window to show the pairing screen');
    return now() - started;
  } finally {
    if (session) await driver.call('DELETE', `/session/${session.sessionId}`).catch(() => {});
    driver.stop();
    removeHome(home);
  }
}

async function browserStart(env) {
  const home = makeHome();
  const till = await startTill(home, { env });
  let browser = null;
  try {
    const started = now();
    browser = await launchBrowser();
    const page = await browser.context.newPage();
    await page.goto(till.info.url, { timeout: 30000 });
    await page.waitForFunction((source) => new RegExp(source).test(document.body?.innerText ?? ''),
      firstContent.source, { timeout: 30000, polling: 10 });
    return now() - started;
  } finally {
    await browser?.close();
    await till.stop().catch(() => {});
    removeHome(home);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await startFakeServer(await freePort());
const env = { TIVRA_API_URL: server.url };
try {
  const figures = { window: [], browser: [] };
  // One of each first, uncounted: the disk cache warms up for both.
  await windowStart(env);
  await browserStart(env);
  for (let r = 0; r < rounds; r++) {
    figures.window.push(await windowStart(env));
    figures.browser.push(await browserStart(env));
    console.log(`round ${r + 1}  window ${figures.window.at(-1).toFixed(0)} ms   browser ${figures.browser.at(-1).toFixed(0)} ms`);
  }
  const ratios = figures.window.map((w, i) => w / figures.browser[i]);
  console.log(`\nStart to first content, median of ${rounds} (target: the window no slower than the browser)`);
  console.log(`  window  ${median(figures.window).toFixed(0)} ms`);
  console.log(`  browser ${median(figures.browser).toFixed(0)} ms`);
  console.log(`  window / browser ${median(ratios).toFixed(2)} (median of the round ratios)`);
} finally {
  await server.stop().catch(() => {});
}
