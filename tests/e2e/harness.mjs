// Starting the till's browser bridge and Debian's Chromium for the browser
// tests. Every wait has a deadline, so a till or browser that hangs fails the
// test instead of the whole run.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import http from 'node:http';
import { chromium } from 'playwright-core';

// The till of the repository's own build folder unless TIVRA_BIN names another.
export const tivraBin = process.env.TIVRA_BIN || fileURLToPath(new URL('../../build/till/tivra', import.meta.url));
export const appId = 'com.grendlaft.tivra';

const chromiumArgs = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// A home of its own for one till: roaming and local app data, HOME and the
// runtime folder (so the single-instance socket is this till's alone).
export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'tivra-e2e-'));
  const home = {
    root,
    roaming: join(root, 'roaming'),
    local: join(root, 'local'),
    runtime: join(root, 'run'),
    info: join(root, 'bridge.json'),
  };
  for (const dir of [home.roaming, home.local, home.runtime]) mkdirSync(dir, { recursive: true, mode: 0o700 });
  return home;
}

export function removeHome(home) {
  rmSync(home.root, { recursive: true, force: true });
}

export function dataFile(home, name) {
  return join(home.roaming, appId, name);
}

export function logText(home) {
  const dir = join(home.local, appId, 'logs');
  if (!existsSync(dir)) return '';
  return readdirSync(dir).map((name) => readFileSync(join(dir, name), 'utf8')).join('');
}

function withDeadline(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

export async function waitFor(check, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Starts `tivra --bridge` in `home` and waits until it printed its address
// and wrote its info file. Answers {process, info, output(), stop()}.
export async function startTill(home, { port = 0 } = {}) {
  rmSync(home.info, { force: true });
  const env = {
    ...process.env,
    APPDATA: home.roaming,
    LOCALAPPDATA: home.local,
    HOME: home.root,
    XDG_RUNTIME_DIR: home.runtime,
    XDG_CONFIG_HOME: join(home.root, 'config'),
    XDG_DATA_HOME: join(home.root, 'data'),
  };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const args = ['--bridge', '--bridge-info', home.info];
  if (port) args.push('--bridge-port', String(port));
  const child = spawn(tivraBin, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { output += chunk; });
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => resolve({ code, signal }));
    child.once('error', (error) => resolve({ error: `${tivraBin}: ${error.message}` }));
  });

  const ready = waitFor(() => /Open http:\/\/127\.0\.0\.1:\d+\/\?token=/.test(output) && existsSync(home.info), 15000,
    'the till to start its bridge');
  await withDeadline(Promise.race([ready, exited.then((how) => {
    throw new Error(`tivra ended before its bridge was up (${JSON.stringify(how)}):\n${output}`);
  })]), 20000, 'the till to start');
  const info = JSON.parse(readFileSync(home.info, 'utf8'));

  async function stop() {
    if (child.exitCode !== null || child.signalCode !== null) return exited;
    child.kill('SIGTERM');
    try {
      return await withDeadline(exited, 10000, 'the till to stop');
    } catch (error) {
      child.kill('SIGKILL');
      throw error;
    }
  }
  return { process: child, info, output: () => output, stop, exited };
}

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'tivra-e2e-profile-'));
  const context = await withDeadline(chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
  }), 30000, 'Chromium to start');
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens `url` in a new tab and waits for the shell's global object.
export async function openPage(browser, url) {
  const page = await browser.context.newPage();
  await page.goto(url, { timeout: 15000 });
  await page.waitForFunction(() => window.__TIVRA__ !== undefined, null, { timeout: 10000 });
  return page;
}

// One command through window.__TIVRA__.invoke: {ok, value} or {ok, error}.
export function invoke(page, cmd, args) {
  return page.evaluate(([c, a]) => window.__TIVRA__.invoke(c, a).then(
    (value) => ({ ok: true, value }),
    (error) => ({ ok: false, error: String(error) }),
  ), [cmd, args]);
}

// A plain request to the bridge, with exactly the headers given: answers the
// status (101 for an accepted WebSocket handshake).
export function rawRequest(port, path, headers = {}) {
  return withDeadline(new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path, headers, agent: false });
    request.on('response', (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    request.on('upgrade', (response, socket) => {
      socket.destroy();
      resolve(response.statusCode);
    });
    request.on('error', reject);
    request.end();
  }), 5000, `the request for ${path}`);
}

export function upgradeHeaders(extra = {}) {
  return {
    Connection: 'Upgrade',
    Upgrade: 'websocket',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
    'Sec-WebSocket-Version': '13',
    ...extra,
  };
}
