// The till's page in Chromium through the browser bridge: the display size
// end to end (answer, event, saved file, restart), the exact error texts, the
// customer display's refusals, the bridge's own refusals and the client log.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  dataFile,
  invoke,
  invokeFailure,
  launchBrowser,
  logText,
  makeHome,
  openPage,
  rawRequest,
  removeHome,
  startTill,
  upgradeHeaders,
  waitFor,
} from './harness.mjs';

describe('the till through the browser bridge', { timeout: 180000 }, () => {
  let home;
  let till;
  let browser;
  let page;

  before(async () => {
    home = makeHome();
    till = await startTill(home);
    browser = await launchBrowser();
    page = await openPage(browser, till.info.url);
  });

  after(async () => {
    await browser?.close();
    await till?.stop().catch(() => {});
    if (home) removeHome(home);
  });

  test('the page runs as window "main" and loses the token from its address', async () => {
    assert.equal(await page.evaluate(() => window.__TIVRA__.windowLabel), 'main');
    assert.equal(new URL(page.url()).searchParams.get('token'), null);
  });

  test('display_size_step larger answers 110, the page hears it, zooms and the file keeps it', async () => {
    await page.evaluate(() => {
      window.__heard = [];
      return window.__TIVRA__.listen('tivra://display-size', (event) => window.__heard.push(event.payload));
    });
    assert.deepEqual(await invoke(page, 'display_size_step', { step: 'larger' }), { ok: true, value: 110 });
    await page.waitForFunction(() => window.__heard.includes(110), null, { timeout: 5000 });
    await page.waitForFunction(() => document.documentElement.style.zoom === '1.1', null, { timeout: 5000 });
    assert.equal(readFileSync(dataFile(home, 'display-size.json'), 'utf8'), '{"percent":110}');
  });

  test('a restart of the till comes back at 110', async () => {
    await till.stop();
    till = await startTill(home);
    await page.close();
    page = await openPage(browser, till.info.url);
    assert.deepEqual(await invoke(page, 'display_size_get', {}), { ok: true, value: 110 });
    await page.waitForFunction(() => document.documentElement.style.zoom === '1.1', null, { timeout: 5000 });
  });

  test('display_size_set with 120 applies 100', async () => {
    assert.deepEqual(await invoke(page, 'display_size_set', { percent: 120 }), { ok: true, value: 100 });
    assert.equal(readFileSync(dataFile(home, 'display-size.json'), 'utf8'), '{"percent":100}');
  });

  test('bad arguments and unknown commands answer their exact texts', async () => {
    const cases = [
      [
        'display_size_set',
        {},
        'invalid args `percent` for command `display_size_set`: command display_size_set missing required key percent',
      ],
      [
        'display_size_step',
        { step: 'huge' },
        'invalid args `step` for command `display_size_step`: unknown variant `huge`, expected one of `smaller`, `larger`, `reset`',
      ],
      ['display_size_get_all', {}, 'Command display_size_get_all not found'],
      ['Display_Size_Get', {}, 'Command Display_Size_Get not found'],
    ];
    for (const [cmd, args, text] of cases) {
      assert.deepEqual(await invoke(page, cmd, args), { ok: false, error: text }, cmd);
    }
  });

  test('a percent written as 110.0 is refused as a floating point number', async () => {
    // A page's own JSON writer turns 110.0 into 110, so the text goes over a
    // socket of the page's own, opened with the tab's token.
    const answer = await page.evaluate(
      () =>
        new Promise((resolve, reject) => {
          const token = window.sessionStorage.getItem('tivra.bridge.token');
          const ws = new WebSocket(`ws://${window.location.host}/__tivra/ipc?token=${token}`);
          const timer = setTimeout(() => reject(new Error('no answer')), 5000);
          ws.onopen = () => ws.send('{"id":41,"cmd":"display_size_set","args":{"percent":110.0}}');
          ws.onmessage = (event) => {
            const message = JSON.parse(event.data);
            if (message.id !== 41) return;
            clearTimeout(timer);
            ws.close();
            resolve(message);
          };
        }),
    );
    assert.deepEqual(answer, {
      id: 41,
      ok: false,
      error: 'invalid args `percent` for command `display_size_set`: invalid type: floating point `110.0`, expected u32',
      code: 'command.invalidArgs',
    });
  });

  test('a failure reaches the page as an Error with its kind beside its words', async () => {
    const cases = [
      ['display_size_set', {}, 'command.invalidArgs'],
      ['display_size_get_all', {}, 'command.notFound'],
      ['plugin:sql|select', { db: 'sqlite:other.db', query: 'SELECT 1' }, 'till.failed'],
      ['plugin:window|set_fullscreen', { value: true }, 'window.unsupported'],
    ];
    for (const [cmd, args, code] of cases) {
      const failure = await invokeFailure(page, cmd, args);
      assert.equal(failure?.name, 'TillCommandError', cmd);
      assert.equal(failure?.code, code, `${cmd}: ${failure?.error}`);
      assert.deepEqual(await invoke(page, cmd, args), { ok: false, error: failure.error }, cmd);
    }
  });

  test('the customer display is refused every till command', async () => {
    assert.deepEqual(await invoke(page, 'plugin:webview|create_webview_window', {}), { ok: true, value: null });
    const origin = till.info.origin;
    const display = await openPage(browser, `${origin}/display?token=${till.info.tokens['customer-display']}`);
    try {
      assert.equal(await display.evaluate(() => window.__TIVRA__.windowLabel), 'customer-display');
      const calls = [
        ['log_client_event', { level: 'warn', message: 'from the board' }],
        ['display_size_get', {}],
        ['display_size_set', { percent: 110 }],
        ['display_size_step', { step: 'larger' }],
        ['plugin:event|listen', { event: 'tivra://display-size', handler: 1 }],
      ];
      for (const [cmd, args] of calls) {
        assert.deepEqual(await invoke(display, cmd, args), { ok: false, error: `${cmd} not allowed on window customer-display` }, cmd);
      }
      // The board's refusals changed nothing of the till's.
      assert.deepEqual(await invoke(page, 'display_size_get', {}), { ok: true, value: 100 });
    } finally {
      await display.close();
    }
  });

  test('requests without the token, from a foreign origin or outside the assets are refused', async () => {
    const { port, origin } = till.info;
    const token = till.info.tokens.main;
    const cookie = `tivra_bridge=${token}`;
    const cases = [
      ['the page without a token', '/', {}, 401],
      ['a wrong token', `/?token=${'0'.repeat(64)}`, {}, 403],
      ['the page with the token', `/?token=${token}`, {}, 200],
      ['a file outside the assets', '/assets/not-there.js', { Cookie: cookie }, 404],
      ['a foreign origin', '/version.json', { Cookie: cookie, Origin: 'http://evil.example' }, 403],
      ['a foreign host', '/version.json', { Cookie: cookie, Host: 'evil.example' }, 403],
      ['the socket without a token', '/__tivra/ipc', upgradeHeaders({ Origin: origin }), 401],
      ['the socket from a foreign origin', `/__tivra/ipc?token=${token}`, upgradeHeaders({ Origin: 'http://evil.example' }), 403],
      ['the socket with token and own origin', `/__tivra/ipc?token=${token}`, upgradeHeaders({ Origin: origin }), 101],
    ];
    for (const [name, path, headers, status] of cases) {
      assert.equal(await rawRequest(port, path, headers), status, name);
    }
  });

  test('a page on another origin cannot reach the till', async () => {
    // Another local site in the same browser, holding a stolen token even:
    // its socket carries its own Origin and is refused.
    const other = await browser.context.newPage();
    try {
      await other.goto('about:blank');
      const outcome = await other.evaluate(
        ([port, token]) =>
          new Promise((resolve) => {
            const ws = new WebSocket(`ws://127.0.0.1:${port}/__tivra/ipc?token=${token}`);
            ws.onopen = () => resolve('open');
            ws.onerror = () => resolve('refused');
            setTimeout(() => resolve('no answer'), 5000);
          }),
        [till.info.port, till.info.tokens.main],
      );
      assert.equal(outcome, 'refused');
    } finally {
      await other.close();
    }
  });

  test('log_client_event lines reach the log file under the target webview', async () => {
    const marker = `e2e marker ${Date.now()}`;
    assert.deepEqual(await invoke(page, 'log_client_event', { level: 'warn', message: marker }), { ok: true, value: null });
    const line = await waitFor(
      () =>
        logText(home)
          .split('\n')
          .find((l) => l.includes(marker)),
      5000,
      'the log line',
    );
    assert.match(line, /\bwarn(ing)?\b/);
    assert.ok(line.includes('[webview]'), line);
  });
});
