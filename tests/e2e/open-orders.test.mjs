// The open-orders screen through the browser bridge against the stand-in:
// the held orders as cards with their names, an empty order left out, one
// resumed onto the sale screen and another cancelled with a reason the
// server records once, however fast the confirm is pressed. With
// OPEN_ORDERS_SHOTS naming a folder, the screen and the cancel dialog are
// photographed in English, French and Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { reloadInLanguage, screenWait, signInWithOpenShift, waitForPath } from './flows.mjs';

const wait = screenWait;
const reg = { registerId: 'reg_front' };
const shots = process.env.OPEN_ORDERS_SHOTS ?? null;

describe('the open-orders screen', { timeout: 300000 }, () => {
  let stand, page, caller, products;
  const card = (name) => page.getByRole('article', { name });
  const sales = async () => (await fetch(`${stand.server.url}/__control/sales`)).json();

  // One order set aside: its lines, then its name or type.
  const holdOrder = async (lines, identity) => {
    for (const [index, quantity] of lines.entries()) {
      await caller.mutate('pos.cart.addItem', { ...reg, variantId: products[index].variants[0].id, quantity });
    }
    await caller.mutate('pos.cart.setIdentity', { ...reg, ...identity });
    assert.equal((await caller.mutate('pos.cart.setAside', reg)).setAside, true);
  };

  const openScreen = async () => {
    await page.goto(new URL('/open-orders', page.url()).href, wait);
    await page.locator('.held-orders-page').waitFor(wait);
  };

  before(async () => {
    stand = await startStand();
    page = stand.page;
    caller = await signInWithOpenShift(stand);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Pantry' });
    products = items.filter((p) => p.variants.length === 1 && p.productType !== 'weighted' && !p.hasModifiers).slice(0, 6);
    assert.equal(products.length, 6, 'the demo has six single-variant pantry goods');
    await holdOrder([2, 1], { label: 'Window seat', orderType: 'dine_in', guestCount: 3 });
    await holdOrder([1, 1, 1, 1, 1, 1], { orderType: 'takeaway' });
  });

  after(() => stopStand(stand));

  test('lists the held orders by name with their items, and leaves the empty order on screen out', async () => {
    await openScreen();
    await card('Window seat').waitFor(wait);
    await card('Takeaway').waitFor(wait);
    assert.equal(await page.locator('.held-card').count(), 2, 'the empty order on screen is not listed');
    assert.match(await page.locator('.held-orders-count').innerText(), /2 orders/);
    const window = await card('Window seat').innerText();
    assert.match(window, /Dine in · 3 guests/);
    assert.match(window, /held \d+s ago/);
    assert.match(await card('Takeaway').innerText(), /\+2 more items/);
    if (shots) {
      mkdirSync(shots, { recursive: true });
      for (const language of ['en', 'fr', 'ar']) {
        await reloadInLanguage(page, language);
        await page.locator('.held-card').nth(1).waitFor(wait);
        await page.screenshot({ path: join(shots, `${language}-open-orders.png`) });
        await page.locator('.held-card-cancel').first().click();
        await page.locator('dialog.chooser').waitFor(wait);
        await page.screenshot({ path: join(shots, `${language}-cancel-order.png`) });
        await page.keyboard.press('Escape');
        await page.locator('dialog.chooser').waitFor({ state: 'detached', ...wait });
      }
      await reloadInLanguage(page, 'en');
    }
  });

  test('cancels an order with its reason recorded once, though confirm is pressed twice', async () => {
    await openScreen();
    await card('Takeaway').getByRole('button', { name: 'Cancel' }).click();
    const dialog = page.getByRole('dialog', { name: 'Cancel this order?' });
    await dialog.getByLabel('Why? (optional)').fill('  Customer left the shop  ');
    await dialog.getByRole('button', { name: 'Cancel order' }).dblclick();
    await dialog.waitFor({ state: 'detached', ...wait });
    await card('Takeaway').waitFor({ state: 'detached', ...wait });
    const { cancelledOrders } = await sales();
    assert.equal(cancelledOrders.length, 1);
    assert.deepEqual([cancelledOrders[0].reason, cancelledOrders[0].cancelledBy], ['Customer left the shop', 'usr_cashier']);
  });

  test('resumes a held order onto the sale screen', async () => {
    await openScreen();
    await card('Window seat').getByRole('button', { name: 'Resume' }).click();
    await waitForPath(page, '/sale');
    await waitFor(
      async () => (await caller.query('pos.cart.listOpen', reg)).find((order) => order.isCurrent)?.label === 'Window seat',
      wait.timeout,
      'the resumed order to be the one on screen',
    );
    await openScreen();
    await card('Window seat').getByRole('button', { name: 'Go to it' }).waitFor(wait);
    assert.match(await card('Window seat').innerText(), /On screen/);
  });
});
