// The till's page in Chromium through the browser bridge, against the fake
// server that the till names through TIVRA_API_URL: the server the page is
// handed, Arabic on the first paint, and the client errors it reports on its
// own (redacted; kept through a refusing intake until the next start).
import { after, before, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { logText, startStand, stopStand, waitFor } from './harness.mjs';
import { setDeviceLanguage } from './flows.mjs';

// What the document was when the page first put content into #root: a
// watcher that Chromium runs before any script of the page.
function watchFirstContent() {
  window.__firstContent = null;
  const observer = new MutationObserver(() => {
    const root = document.getElementById('root');
    if (!root || root.childElementCount === 0) return;
    const html = document.documentElement;
    window.__firstContent = { dir: html.dir, lang: html.lang, text: root.innerText };
    observer.disconnect();
  });
  observer.observe(document, { childList: true, subtree: true });
}

// The pairing screen's heading in Arabic, from the page's own dictionary.
const arabicPairingTitle = JSON.parse(
  readFileSync(fileURLToPath(new URL('../../web/src/platform/i18n/ar/auth.pairing.json', import.meta.url)), 'utf8'),
).pairing.title;

// Letters only: a run of digits or a long word would be redacted itself.
function marker() {
  return Array.from({ length: 10 }, () => String.fromCharCode(97 + Math.floor(Math.random() * 26))).join('');
}

// An uncaught error thrown by the page's own code path: a timer callback.
function throwInPage(page, message) {
  return page.evaluate((text) => {
    setTimeout(() => {
      throw new Error(text);
    }, 0);
  }, message);
}

function queuedRecords(page) {
  return page.evaluate(() => JSON.parse(window.localStorage.getItem('tivra.clientErrors') ?? '[]'));
}

describe('the page and the fake server', { timeout: 120000 }, () => {
  let server, home, till, browser, page;

  before(async () => {
    ({ server, home, till, browser, page } = await startStand({ apiUrl: (url) => `${url}/` }));
  });

  after(() => stopStand({ server, home, till, browser }));

  beforeEach(async () => {
    await server.control('POST', 'reset');
  });

  test('the page is handed the origin of TIVRA_API_URL as its server', async () => {
    assert.equal(await page.evaluate(() => window.__TIVRA__.serverUrl), server.url);
  });

  test("Arabic, the till's language, is right to left from the first paint", async () => {
    // As the language switcher of the sign-in screens leaves it.
    await setDeviceLanguage(page, 'ar');
    await page.addInitScript(watchFirstContent);
    try {
      await page.reload({ timeout: 15000 });
      const first = await (await page.waitForFunction(() => window.__firstContent, null, { timeout: 10000 })).jsonValue();
      assert.deepEqual({ dir: first.dir, lang: first.lang }, { dir: 'rtl', lang: 'ar' }, JSON.stringify(first));
      await page.getByRole('heading', { name: arabicPairingTitle }).waitFor({ timeout: 10000 });
      assert.equal(await page.evaluate(() => document.documentElement.dir), 'rtl');
    } finally {
      await page.evaluate(() => window.localStorage.removeItem('pos_locale'));
      await page.reload({ timeout: 15000 });
    }
  });

  test('an uncaught error reaches /client-errors and the till log redacted', async () => {
    const mark = marker();
    await throwInPage(page, `${mark} failed for maya@demo.tivra.test, card 4111 1111 1111 1111, Bearer abc.def.ghi`);
    const records = await waitFor(
      async () => {
        const received = await server.clientErrors();
        const mine = received.filter((record) => record.message.includes(mark));
        return mine.length > 0 && mine;
      },
      10000,
      'the record at the intake',
    );
    assert.equal(records.length, 1);
    const [record] = records;
    assert.equal(record.message, `${mark} failed for [email], card [number], Bearer [token]`);
    assert.equal(record.kind, 'uncaught_error');
    assert.equal(record.window, 'main');
    for (const secret of ['maya@demo', 'abc.def.ghi', '4111']) {
      assert.ok(!JSON.stringify(record).includes(secret), `${secret} left in ${JSON.stringify(record)}`);
    }
    const line = await waitFor(
      () =>
        logText(home)
          .split('\n')
          .find((l) => l.includes(mark)),
      5000,
      'the log line',
    );
    assert.ok(line.includes('[email]') && !line.includes('maya@demo'), line);
    // Sent records leave the queue.
    await waitFor(
      async () => !(await queuedRecords(page)).some((r) => r.message.includes(mark)),
      5000,
      'the queue to drop the sent record',
    );
  });

  test('a 503 from the intake keeps the record, and the next start sends it', async () => {
    await server.control('POST', 'client-errors', { status: 503 });
    const mark = marker();
    await throwInPage(page, `${mark} while the intake is refusing`);
    await waitFor(
      async () => (await server.log()).some((e) => e.path.startsWith('/client-errors') && e.status === 503),
      10000,
      'the refused send',
    );
    assert.ok(
      (await queuedRecords(page)).some((r) => r.message.includes(mark)),
      'the record was dropped after a 503',
    );

    await server.control('POST', 'client-errors', { status: null });
    await page.reload({ timeout: 15000 });
    await waitFor(async () => (await server.clientErrors()).some((r) => r.message.includes(mark)), 10000, 'the kept record at the intake');
    await waitFor(
      async () => !(await queuedRecords(page)).some((r) => r.message.includes(mark)),
      5000,
      'the queue to drop the sent record',
    );
  });
});
