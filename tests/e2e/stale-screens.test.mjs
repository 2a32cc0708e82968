// Screens that must not outlive the truth: an address that leads nowhere
// says so and offers the way back; the offline PIN check's words go once
// the connection is back; a pairing redeemed before a reload is finished or
// handed back afterwards, never left as a stray terminal on the server.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { demo, dispatchSignOut, pairAndSignIn, pressPin, putUnsentSale, takeServerDown, waitForPath, tillScreen } from './flows.mjs';

const wait = { timeout: 15000 };

describe('screens that outlive the truth', { timeout: 240000 }, () => {
  let stand;

  before(async () => {
    stand = await startStand();
    await pairAndSignIn(stand.page);
  });
  after(() => stopStand(stand));

  test('an unknown address shows that nothing is there, and the way to the start', async () => {
    const { page, till } = stand;
    await page.goto(`${till.info.origin}/no/such/page`, wait);
    await page.getByRole('heading', { name: 'Page not found' }).waitFor(wait);
    await page.getByRole('link', { name: 'Go to the start' }).click();
    await waitForPath(page, '/sale');
    await tillScreen(page).waitFor(wait);
  });

  test('the offline check\'s "Wrong PIN" goes once the connection is back', async () => {
    const { page, server } = stand;
    try {
      await takeServerDown(page, server);
      await dispatchSignOut(page);
      await page.getByRole('button', { name: 'Lock the till' }).click();
      await page.getByText('No connection. You can still unlock with your PIN.').waitFor(wait);
      await pressPin(page, '2580');
      await page.getByText(/^Wrong PIN\. \d+ more tries? before you have to wait\.$/).waitFor(wait);
    } finally {
      await server.control('POST', 'down', { mode: null });
    }
    // Two answers in a row bring the connection back (probes every 5 s while down).
    await page.getByText('No connection. You can still unlock with your PIN.').waitFor({ state: 'detached', timeout: 30000 });
    assert.equal(await page.getByText(/^Wrong PIN\./).count(), 0, "the offline answer outlived the connection's return");
    await page.getByRole('button', { name: 'Switch User' }).waitFor(wait);
    await pressPin(page, demo.cashier.pin);
    await page.getByText('Screen is locked').waitFor({ state: 'detached', ...wait });
  });

  test('a pairing redeemed before a reload is handed back or finished after it', async () => {
    const { page, server } = stand;
    await dispatchSignOut(page);
    await waitForPath(page, '/login');
    await page.getByRole('button', { name: 'Unpair this terminal' }).click();
    await page.getByRole('button', { name: 'Unpair', exact: true }).click();
    await waitForPath(page, '/pair');
    const terminals = async () => (await server.control('GET', 'state')).terminals;
    const before = await terminals();
    await putUnsentSale(page, 'biz_elsewhere', 'reg_elsewhere');

    // Reloaded at the question about the other business's sales: it is asked
    // again, and stopping hands the new terminal back.
    const redeem = async () => {
      await server.control('DELETE', 'log');
      await page.getByLabel('Pairing code').fill(demo.unboundCode);
      await page.getByRole('button', { name: 'Pair device' }).click();
      await page.getByText('Keep them on this device and pair').waitFor(wait);
      assert.equal((await terminals()).length, before.length + 1, 'the server made one terminal');
      await page.reload(wait);
      await page.getByText('Keep them on this device and pair').waitFor(wait);
      const redeems = callsOf(await server.log(), 'pos.terminals.redeemPairingCode').filter((e) => e.method === 'POST');
      assert.equal(redeems.length, 1, 'the code was redeemed once');
    };
    await redeem();
    await page.getByRole('button', { name: 'Stop: I will pair it back to the previous business' }).click();
    await page.getByText('Not paired. Ask the previous business for a pairing code to send its sales, then pair here.').waitFor(wait);
    await waitFor(async () => (await terminals()).length === before.length, 10000, 'the terminal to be handed back');

    // Reloaded again: this time the operator keeps the sales and pairs.
    await redeem();
    await page.getByRole('button', { name: 'Keep them on this device and pair' }).click();
    await waitForPath(page, '/login');
    await page.getByText('Select your account').waitFor(wait);
    await page.locator('button', { hasText: demo.cashier.name }).waitFor(wait);
    assert.equal((await terminals()).length, before.length + 1, 'one terminal, the one this till now holds');
  });
});
