// A till's first day through the browser bridge, against the fake server:
// unpaired it shows "/pair", the demo code pairs it, a cashier signs in with
// a PIN (kept for offline unlock) and reaches the sale page; with the server
// out of reach the lock screen counts a wrong PIN and opens for the right
// one; two pages refused at once renew once; unpairing while the server is
// down still ends on "/pair". The steps build on each other, in order.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, invoke, openPage, startStand, stopStand, waitFor } from './harness.mjs';
import {
  demo,
  dispatchSignOut,
  pathOf,
  pressPin,
  signInWithTile,
  takeServerDown,
  waitForPath,
  pairWithCode,
  tillScreen,
} from './flows.mjs';

describe('pairing, PIN sign-in and the lock screen', { timeout: 240000 }, () => {
  let server, home, till, browser, page;

  before(async () => {
    ({ server, home, till, browser, page } = await startStand());
  });

  after(() => stopStand({ server, home, till, browser }));

  test('an unpaired till shows "/pair"; the demo code pairs it and lands on sign-in', async () => {
    await waitForPath(page, '/pair');
    await pairWithCode(page, demo.boundCode);
    await page.getByText(demo.pairedTo).waitFor({ timeout: 10000 });
    // (A preflight comes first; the page sent the code once.)
    const redeems = callsOf(await server.log(), 'pos.terminals.redeemPairingCode').filter((e) => e.method === 'POST');
    assert.equal(redeems.length, 1);
    assert.equal(redeems[0].status, 200);
  });

  test('a PIN sign-in stores the PIN for offline unlock and lands on the sale page', async () => {
    await signInWithTile(page, demo.cashier);
    await waitForPath(page, '/sale');
    await tillScreen(page).waitFor({ timeout: 10000 });
    // The PIN is kept once the page is signed in; its key takes a moment to derive.
    const status = await waitFor(
      async () => {
        const answer = await invoke(page, 'offline_unlock_status', {});
        return answer.ok && answer.value !== null && answer;
      },
      15000,
      'the PIN to be kept for offline unlock',
    );
    assert.equal(status.value?.userId, demo.cashier.id);
    assert.equal(status.value?.pinLength, demo.cashier.pin.length);
    const [login] = callsOf(await server.log(), 'auth.posTerminalPinLogin').filter((e) => e.method === 'POST');
    assert.ok(login?.headers['x-pos-terminal-id'], 'the PIN sign-in carried no terminal id');
  });

  test('the customer display opens as its own window and polls the order board', async () => {
    // The till asked twice still knows one board window.
    for (let i = 0; i < 2; i++) {
      const asked = await invoke(page, 'plugin:webview|create_webview_window', {
        options: { label: 'customer-display', url: '/display', title: 'Orders' },
      });
      assert.equal(asked.ok, true, JSON.stringify(asked));
    }
    const windows = await invoke(page, 'plugin:window|get_all_windows', {});
    assert.equal(windows.value.filter((label) => label === 'customer-display').length, 1, JSON.stringify(windows));

    const board = await openPage(browser, `${till.info.origin}/display?token=${till.info.tokens['customer-display']}`);
    try {
      assert.equal(await board.evaluate(() => window.__TIVRA__.windowLabel), 'customer-display');
      await board.getByText('Ready for collection').waitFor({ timeout: 15000 });
      await board.getByText(demo.business).first().waitFor({ timeout: 5000 });
      for (const number of ['41', '42', '5307', '38', '39']) {
        await board.getByText(number, { exact: true }).waitFor({ timeout: 5000 });
      }
      // A later answer reaches the screen without a reload: the board polls.
      await server.control('POST', 'script', {
        procedure: 'restaurant.kds.customerBoard',
        result: { businessName: demo.business, kitchenDisplayEnabled: true, orders: [{ id: 'ord_77', isReady: true, ticketNumber: 77 }] },
      });
      await board.getByText('77', { exact: true }).waitFor({ timeout: 12000 });
      await board.getByText('41', { exact: true }).waitFor({ state: 'detached', timeout: 5000 });
      const polls = callsOf(await server.log(), 'restaurant.kds.customerBoard');
      assert.ok(polls.length >= 2, `the board asked ${polls.length} times`);
    } finally {
      await server.control('DELETE', 'script?procedure=restaurant.kds.customerBoard');
      await board.close();
    }
  });

  test('with the server out of reach, the lock screen counts a wrong PIN and opens for the right one', async () => {
    try {
      await takeServerDown(page, server);
      await dispatchSignOut(page);
      await page.getByText('Offline: sign out?').waitFor({ timeout: 10000 });
      await page.getByRole('button', { name: 'Lock the till' }).click();
      await page.getByText('Screen is locked').waitFor({ timeout: 10000 });
      await page.getByText('No connection. You can still unlock with your PIN.').waitFor({ timeout: 10000 });

      await pressPin(page, '2580');
      const wrong = page.getByText(/^Wrong PIN\. (\d+) more tries before you have to wait\.$/);
      await wrong.waitFor({ timeout: 10000 });
      const first = Number(/(\d+) more/.exec(await wrong.textContent())[1]);
      assert.ok(first >= 2, `only ${first} tries left after one wrong PIN`);
      // A second wrong PIN counts down, in the singular at one.
      await pressPin(page, '2580');
      const left = first - 1;
      await page
        .getByText(
          left === 1 ? 'Wrong PIN. 1 more try before you have to wait.' : `Wrong PIN. ${left} more tries before you have to wait.`,
          { exact: true },
        )
        .waitFor({ timeout: 10000 });

      await pressPin(page, demo.cashier.pin);
      await page.getByText('Screen is locked').waitFor({ state: 'detached', timeout: 10000 });
      assert.equal(pathOf(page), '/sale');
      await tillScreen(page).waitFor({ timeout: 10000 });
    } finally {
      await server.control('POST', 'down', { mode: null });
    }
  });

  test('two pages refused at once send one renewal', async () => {
    const second = await openPage(browser, till.info.url);
    try {
      await waitForPath(second, '/sale');
      await server.control('DELETE', 'log');
      await server.control('POST', 'script', {
        procedure: 'auth.me',
        error: { code: 'UNAUTHORIZED', message: 'Session expired' },
        times: 2,
      });
      // Held answers, so both pages have asked before either asks again.
      await server.control('POST', 'delay', { ms: 1500 });
      await Promise.all([page.reload({ timeout: 15000 }), second.reload({ timeout: 15000 })]);
      const asked = async () => callsOf(await server.log(), 'auth.me').filter((c) => c.method === 'GET').length >= 2;
      await waitFor(asked, 15000, 'both pages to ask who is signed in');
      await server.control('POST', 'delay', { ms: 0 });
      const restored = async () => callsOf(await server.log(), 'auth.me').filter((c) => c.method === 'GET' && c.status === 200).length >= 2;
      await waitFor(restored, 20000, 'both pages to restore the session after the renewal').catch(async (error) => {
        const seen = (await server.log()).filter((e) => e.method !== 'OPTIONS').map((e) => [e.method, e.path, e.status]);
        throw new Error(`${error.message}; the server saw ${JSON.stringify(seen)}`);
      });
      const log = await server.log();
      const refused = callsOf(log, 'auth.me').filter((c) => c.method === 'GET' && c.status !== 200);
      assert.equal(refused.length, 2, 'both pages were refused');
      const renewals = log.filter((e) => e.method === 'POST' && e.path.startsWith('/trpc/auth.refreshPosToken'));
      assert.equal(renewals.length, 1, JSON.stringify(renewals.map((r) => r.path)));
      for (const p of [page, second]) {
        await waitForPath(p, '/sale');
        await tillScreen(p).waitFor({ timeout: 10000 });
      }
    } finally {
      await server.control('POST', 'delay', { ms: 0 });
      await second.close();
    }
  });

  test('unpairing while the server is down still ends on "/pair"', async () => {
    await dispatchSignOut(page);
    await waitForPath(page, '/login');
    await page.getByText(demo.pairedTo).waitFor({ timeout: 10000 });
    await server.control('POST', 'down', { mode: 'reset' });
    try {
      await page.getByRole('button', { name: 'Unpair this terminal' }).click();
      await page.getByText('Unpair this terminal?').waitFor({ timeout: 10000 });
      await page.getByRole('button', { name: 'Unpair', exact: true }).click();
      await waitForPath(page, '/pair');
      await page.getByRole('heading', { name: 'Pair this device' }).waitFor({ timeout: 10000 });
      await page.getByText(/This device was unpaired .* operator unpaired this device from the login screen\./).waitFor({ timeout: 10000 });
    } finally {
      await server.control('POST', 'down', { mode: null });
    }
  });
});
