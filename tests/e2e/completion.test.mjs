// Completing a sale through the browser bridge against the stand-in: the
// unpaid bill of the order on screen ("NOT PAID"), the last receipt
// reprinted from the server's last completed sale, and the drawer opened as
// a no-sale by Ctrl+Shift+O, recorded on the shift. The sale itself is rung
// up through the stand-in's control route. With COMPLETION_SHOTS naming a
// folder, the bill and receipt dialogs are photographed in English, French
// and Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { openShiftOnStand, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn } from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.COMPLETION_SHOTS ?? null;

describe('completing a sale', { timeout: 300000 }, () => {
  let stand, page, caller, espresso;
  const reg = { registerId: 'reg_front' };
  const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
  const toast = (text) => page.getByText(text).first();

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', search: 'Espresso' });
    espresso = items.find((p) => p.name === 'Espresso');
    assert.ok(espresso, 'the demo catalogue has an espresso');
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
    await scanField().waitFor(wait);
  });

  after(() => stopStand(stand));

  test('F7 shows the unpaid bill of the order on screen; printing it is recorded once', async () => {
    await caller.mutate('pos.cart.addItem', { ...reg, variantId: espresso.variants[0].id, quantity: 2 });
    await page.reload(wait);
    await page.locator('.cart-lines > li').first().waitFor(wait);
    await page.keyboard.press('F7');
    const bill = page.getByRole('dialog', { name: 'Bill' });
    await bill.locator('.bill-notice', { hasText: 'NOT PAID — this is not a receipt' }).waitFor(wait);
    await bill.locator('.receipt-preview', { hasText: 'Espresso' }).waitFor(wait);
    await bill.getByRole('button', { name: 'Print Bill' }).click();
    await waitFor(async () => (await stand.server.control('GET', 'sales')).billPrints.length === 1, 10000, 'the bill print to be recorded');
    await bill.getByRole('button', { name: 'Close' }).first().click();
    await bill.waitFor({ state: 'detached', ...wait });
  });

  test("F6 reprints the shift's last completed sale by its id", async () => {
    const sale = await stand.server.control('POST', 'sale', { ...reg, tenderedUsd: 20 });
    await page.keyboard.press('F6');
    await waitFor(
      async () =>
        callsOf(await stand.server.log(), 'pos.receipt').some((entry) => JSON.stringify(entry.input).includes(sale.transactionId)),
      10000,
      "the last sale's receipt to be fetched",
    );
  });

  test('Ctrl+Shift+O records a no-sale on the shift and says so', async () => {
    await page.keyboard.press('Control+Shift+O');
    await toast('Drawer opened: recorded as a no-sale').waitFor(wait);
    const { drawerEvents } = await stand.server.control('GET', 'sales');
    assert.deepEqual(
      drawerEvents.map((e) => [e.type, e.amount, e.notes, e.userId]),
      [['no_sale', 0, 'No sale - drawer opened', 'usr_cashier']],
    );
  });

  test('the bill in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    await caller.mutate('pos.cart.addItem', { ...reg, variantId: espresso.variants[0].id, quantity: 3 });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.cart-lines > li').first().waitFor(wait);
      await page.keyboard.press('F7');
      await page.locator('.bill-notice').waitFor(wait);
      // The dialog's entrance has ended once its content is fully shown.
      await page.waitForFunction(() => getComputedStyle(document.querySelector('.mantine-Modal-content')).opacity === '1', null, wait);
      await page.screenshot({ path: join(shots, `${language}-bill.png`) });
      await page.keyboard.press('Escape');
      await page.locator('.bill-notice').waitFor({ state: 'detached', ...wait });
    }
  });
});
