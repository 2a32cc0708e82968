// Starting the till's browser bridge, the fake server and Debian's Chromium
// for the browser tests. Every wait has a deadline, so a till, server or
// browser that hangs fails the test instead of the whole run.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import http from 'node:http';
import net from 'node:net';
import { chromium } from 'playwright-core';

// The till of the repository's own build folder unless TIVRA_BIN names another.
export const tivraBin = process.env.TIVRA_BIN || fileURLToPath(new URL('../../build/till/tivra', import.meta.url));
export const appId = 'com.grendlaft.tivra';

// How long a stand-in or the till may take to come up. The fake server
// compiles its sources as it starts, which on a loaded machine has taken
// over 20 s; the deadline is there to catch one that never comes up, not
// to time the start.
const START_MS = 90000;

const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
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
  return readdirSync(dir)
    .map((name) => readFileSync(join(dir, name), 'utf8'))
    .join('');
}

export function withDeadline(promise, ms, what) {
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

// The environment of a till living in `home`, plus `extra`.
export function tillEnv(home, extra = {}) {
  return {
    ...process.env,
    ...extra,
    APPDATA: home.roaming,
    LOCALAPPDATA: home.local,
    HOME: home.root,
    XDG_RUNTIME_DIR: home.runtime,
    XDG_CONFIG_HOME: join(home.root, 'config'),
    XDG_DATA_HOME: join(home.root, 'data'),
  };
}

// Starts `tivra --bridge` in `home` and waits until it printed its address
// and wrote its info file. Answers {process, info, output(), stop()}.
// `env` adds variables (TIVRA_API_URL: the server it hands the page);
// `withinMs` is how long it may take to come up.
export async function startTill(home, { port = 0, env: extraEnv = {}, withinMs = START_MS } = {}) {
  rmSync(home.info, { force: true });
  const env = tillEnv(home, extraEnv);
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const args = ['--bridge', '--bridge-info', home.info];
  if (port) args.push('--bridge-port', String(port));
  const child = spawn(tivraBin, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => {
    output += chunk;
  });
  child.stderr.on('data', (chunk) => {
    output += chunk;
  });
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => resolve({ code, signal }));
    child.once('error', (error) => resolve({ error: `${tivraBin}: ${error.message}` }));
  });

  const ready = waitFor(
    () => /Open http:\/\/127\.0\.0\.1:\d+\/\?token=/.test(output) && existsSync(home.info),
    withinMs,
    'the till to start its bridge',
  );
  // A till that did not come up is ended, or it would keep the test's process alive.
  await withDeadline(
    Promise.race([
      ready,
      exited.then((how) => {
        throw new Error(`tivra ended before its bridge was up (${JSON.stringify(how)}):\n${output}`);
      }),
    ]),
    withinMs + 5000,
    'the till to start',
  ).catch((error) => {
    child.kill('SIGKILL');
    throw new Error(`${error.message}\n${output}`);
  });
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

// WebKit's WebDriver for a till in `home`, listening: answers {call, stop}.
// A session it opens starts the till with its window.
export async function startWebDriver(home, env) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: tillEnv(home, env), stdio: 'ignore' });
  async function call(method, path, body) {
    const answer = await withDeadline(
      fetch(`http://127.0.0.1:${port}${path}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      }),
      30000,
      `WebDriver ${method} ${path}`,
    );
    const reply = await answer.json();
    if (!answer.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(reply.value)}`);
    return reply.value;
  }
  await waitFor(
    () =>
      call('GET', '/status').then(
        (s) => s.ready,
        () => false,
      ),
    10000,
    'WebKitWebDriver to listen',
  );
  return { call, stop: () => driver.kill('SIGTERM') };
}

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'tivra-e2e-profile-'));
  const context = await withDeadline(
    chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: chromiumArgs,
    }),
    30000,
    'Chromium to start',
  );
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens `url` in a new tab and waits for the shell's global object.
// What each opened page has asked and not yet been answered.
const requestsOf = new WeakMap();

function watchRequests(page) {
  const requests = { inFlight: 0, changedAt: Date.now() };
  const change = (by) => () => {
    requests.inFlight += by;
    requests.changedAt = Date.now();
  };
  page.on('request', change(1));
  page.on('requestfinished', change(-1));
  page.on('requestfailed', change(-1));
  requestsOf.set(page, requests);
}

// Waits until every request the page has sent is answered and none followed
// for a moment: a tab meant to be at rest must not still be asking the
// server something whose answer changes what it shows.
export function requestsSettled(page, quietMs = 500) {
  const requests = requestsOf.get(page);
  if (!requests) throw new Error('the page was not opened with openPage');
  return waitFor(() => requests.inFlight === 0 && Date.now() - requests.changedAt >= quietMs, 15000, "the page's requests to be answered");
}

export async function openPage(browser, url) {
  const page = await browser.context.newPage();
  watchRequests(page);
  // Bounds, not expectations: a till restarted after a kill on a busy machine may take a while to answer.
  await page.goto(url, { timeout: 30000 });
  await page.waitForFunction(() => window.__TIVRA__ !== undefined, null, { timeout: 30000 });
  return page;
}

// One command through window.__TIVRA__.invoke: {ok, value} or {ok, error}
// with the failure's words.
export function invoke(page, cmd, args) {
  return page.evaluate(
    ([c, a]) =>
      window.__TIVRA__.invoke(c, a).then(
        (value) => ({ ok: true, value }),
        (error) => ({ ok: false, error: error instanceof Error ? error.message : String(error) }),
      ),
    [cmd, args],
  );
}

// One command with the kind of its failure: {ok, value}, or {ok, error, code}
// where code is missing for a call that never reached the till.
export function invokeWithCode(page, cmd, args) {
  return page.evaluate(
    ([c, a]) =>
      window.__TIVRA__.invoke(c, a).then(
        (value) => ({ ok: true, value }),
        (error) =>
          error instanceof Error && typeof error.code === 'string'
            ? { ok: false, error: error.message, code: error.code }
            : { ok: false, error: error instanceof Error ? error.message : String(error) },
      ),
    [cmd, args],
  );
}

// How one command failed as the page receives it: {name, error, code}, or
// null when it did not fail.
export function invokeFailure(page, cmd, args) {
  return page.evaluate(
    ([c, a]) =>
      window.__TIVRA__.invoke(c, a).then(
        () => null,
        (error) => (error instanceof Error ? { name: error.name, error: error.message, code: error.code } : { error: String(error) }),
      ),
    [cmd, args],
  );
}

// A plain request to the bridge, with exactly the headers given: answers the
// status (101 for an accepted WebSocket handshake). The page's answer carries
// a content-security policy naming every script of the build by its hash,
// longer than Node's own 16 KB limit of answer headers; a browser takes
// 256 KB, so the request does too.
const BROWSER_HEADER_LIMIT = 256 * 1024;

export function rawRequest(port, path, headers = {}) {
  return withDeadline(
    new Promise((resolve, reject) => {
      const request = http.request({ host: '127.0.0.1', port, path, headers, agent: false, maxHeaderSize: BROWSER_HEADER_LIMIT });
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
    }),
    5000,
    `the request for ${path}`,
  );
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

// A port nobody listens on right now, for a service that must keep its port
// across a restart (the page's server address is fixed when the till starts).
export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

const fakeServerDir = fileURLToPath(new URL('../../tools/fake-server/', import.meta.url));

// Starts the fake server (its own start command, with the demo business) on
// `port`, retrying while an earlier run's socket still holds it. Answers
// {url, port, control(method, path, body), log(), clientErrors(), stop()}.
export async function startFakeServer(port) {
  const deadline = Date.now() + START_MS;
  for (;;) {
    const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts'], {
      cwd: fakeServerDir,
      env: { ...process.env, FAKE_SERVER_PORT: String(port) },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => {
      output += chunk;
    });
    child.stderr.on('data', (chunk) => {
      output += chunk;
    });
    const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
    const outcome = await withDeadline(
      Promise.race([
        waitFor(() => /listening on http:\/\/127\.0\.0\.1:\d+/.test(output), START_MS, 'the fake server to listen').then(() => 'up'),
        exited.then(() => 'ended'),
      ]),
      START_MS + 5000,
      'the fake server to start',
    ).catch((error) => {
      // A server that never came up is not left running behind the failure
      // (it would hold the test's process open).
      child.kill('SIGKILL');
      throw error;
    });
    if (outcome === 'up') return fakeServerHandle(child, exited, port, () => output);
    if (!/already in use/.test(output) || Date.now() > deadline) {
      throw new Error(`the fake server did not start:\n${output}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function fakeServerHandle(child, exited, port, output) {
  const url = `http://127.0.0.1:${port}`;
  async function control(method, path, body) {
    const answer = await withDeadline(
      fetch(`${url}/__control/${path}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      }),
      5000,
      `the control call ${method} ${path}`,
    );
    const text = await answer.text();
    if (!answer.ok) throw new Error(`${method} /__control/${path} answered ${answer.status}: ${text}`);
    return text ? JSON.parse(text) : null;
  }
  return {
    url,
    port,
    output,
    control,
    log: () => control('GET', 'log'),
    clientErrors: () => control('GET', 'client-errors'),
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      try {
        await withDeadline(exited, 10000, 'the fake server to stop');
      } catch (error) {
        child.kill('SIGKILL');
        throw error;
      }
    },
  };
}

// The requests of the log that called `procedure` (one name of a batch).
export function callsOf(log, procedure) {
  return log.filter((entry) => (entry.procedures ?? []).includes(procedure));
}

// One fake server and one till pointed at it, with a browser page on the
// till: what every browser test of the page against the server starts from.
// `apiUrl` turns the server's address into the TIVRA_API_URL the till gets;
// `env` adds to the till's environment.
export async function startStand({ apiUrl = (url) => url, env = {} } = {}) {
  const stand = {};
  try {
    stand.port = await freePort();
    stand.server = await startFakeServer(stand.port);
    stand.home = makeHome();
    stand.till = await startTill(stand.home, { env: { ...env, TIVRA_API_URL: apiUrl(stand.server.url) } });
    stand.browser = await launchBrowser();
    stand.page = await openPage(stand.browser, stand.till.info.url);
    return stand;
  } catch (failure) {
    await stopStand(stand);
    throw failure;
  }
}

export async function stopStand(stand) {
  await stand?.browser?.close().catch(() => {});
  await stand?.till?.stop().catch(() => {});
  await stand?.server?.stop().catch(() => {});
  if (stand?.home) removeHome(stand.home);
}
