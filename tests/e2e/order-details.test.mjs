// The order's details on the sale screen through the browser bridge against
// the stand-in: Karim (who may edit addresses and enrol customers) rings an
// order up for the delivery app Wasel with an order number typed loosely and
// kept normalised, takes the app off again, then chooses Georges, who has no
// address yet, adds one through the addresses dialog and enrols him in the
// loyalty programme. The steps build on one cart, in order. With
// TIVRA_E2E_SHOTS naming a folder, the number dialog, the addresses dialog
// and the customer block with its rows are saved there in English, French
// and Arabic.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { demo, pairWithCode, reloadInLanguage, settleAfterPinSignIn, signInWithTile, standCaller, waitForPath } from './flows.mjs';

const shots = process.env.TIVRA_E2E_SHOTS;
const wait = { timeout: 15000 };
const karim = { id: 'usr_manager', name: 'Karim Nassar', pin: '582914' };
const reg = { registerId: 'reg_front' };
// Outside names are drawn in direction isolates.
const isolated = (text) => `\u2068${text}\u2069`;

describe('the order details', { timeout: 300000 }, () => {
  let stand, page, caller;
  const cartOnServer = () => caller.query('pos.cart.get', reg);
  const typeBar = () => page.getByRole('group', { name: 'Order type' });
  const dialog = () => page.getByRole('dialog');

  // The dialog's entrance has ended once its content is fully shown.
  async function settledDialog() {
    await dialog().waitFor(wait);
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.mantine-Modal-content')).opacity === '1', null, wait);
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await standCaller(stand.server, karim);
    await caller.mutate('pos.shifts.open', { ...reg, cashierId: karim.id, openingCash: 100 });
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', category: 'Pantry' });
    await caller.mutate('pos.cart.addItem', { ...reg, variantId: items.find((p) => p.variants.length === 1).variants[0].id });
    await waitForPath(page, '/pair');
    await pairWithCode(page, demo.boundCode);
    await signInWithTile(page, karim);
    await waitForPath(page, '/sale');
    await settleAfterPinSignIn(page, karim);
    await typeBar().waitFor(wait);
  });

  after(() => stopStand(stand));

  test('an app order takes the app number as it is kept, and choosing the app again takes it off', async () => {
    await typeBar()
      .getByRole('button', { name: isolated('Wasel'), exact: true })
      .click(wait);
    await page.getByRole('dialog', { name: `${isolated('Wasel')} order` }).waitFor(wait);
    await dialog()
      .getByLabel(`${isolated('Wasel')} order number`)
      .fill('#  ab 12');
    await dialog()
      .getByRole('status')
      .getByText(`Saved as ${isolated('AB 12')}`)
      .waitFor(wait);
    await dialog()
      .getByRole('button', { name: `Ring up for ${isolated('Wasel')}` })
      .click();
    await dialog().waitFor({ state: 'detached', ...wait });
    const active = typeBar().getByRole('button', { name: `${isolated('Wasel')} #${isolated('AB 12')}` });
    await active.waitFor(wait);
    assert.equal(await active.getAttribute('aria-pressed'), 'true');
    const rung = await cartOnServer();
    assert.deepEqual([rung.deliveryAppId, rung.appOrderNumber, rung.customerId], ['dap_wasel', 'AB 12', 'cus_app_wasel']);

    await active.click();
    await typeBar()
      .getByRole('button', { name: isolated('Wasel'), exact: true })
      .waitFor(wait);
    const cleared = await cartOnServer();
    assert.deepEqual([cleared.deliveryAppId, cleared.appOrderNumber, cleared.customerId], [null, null, null]);
  });

  test('a customer without an address gets one through the addresses dialog, and a loyalty card', async () => {
    await page.getByRole('button', { name: /Select Customer/ }).click();
    await dialog().getByLabel('Name, phone, or email').fill('georges');
    await dialog()
      .getByRole('button', { name: /Georges Mansour/ })
      .click(wait);
    await dialog().waitFor({ state: 'detached', ...wait });
    await page.getByRole('button', { name: 'No saved addresses yet' }).click(wait);
    await dialog().getByText('Pick a default, edit one, or add another.').waitFor(wait);
    await dialog().getByRole('button', { name: 'New address' }).click();
    await dialog().getByLabel('Label').fill('Home');
    await dialog().getByLabel('Street and landmarks').fill('Mar Mikhael, Armenia Street 40');
    await dialog().getByLabel('City').fill('Beirut');
    await dialog().getByLabel('Directions for the driver').fill('Green door, second floor');
    await dialog().getByRole('button', { name: 'Save' }).click();
    const added = dialog().getByRole('button', { name: /Mar Mikhael, Armenia Street 40, Beirut/ });
    await added.waitFor(wait);
    await waitFor(async () => (await added.getAttribute('aria-pressed')) === 'true', 15000, 'the new address to be picked');
    await dialog().getByRole('button', { name: 'Done' }).click();
    await page.getByRole('button', { name: `${isolated('Home')} · ${isolated('Mar Mikhael, Armenia Street 40, Beirut')}` }).waitFor(wait);
    const saved = await caller.query('customer.addresses.list', { customerId: 'cus_georges' });
    assert.deepEqual(
      saved.map((a) => [a.label, a.addressLine1, a.city, a.deliveryInstructions, a.isDefault]),
      [['Home', 'Mar Mikhael, Armenia Street 40', 'Beirut', 'Green door, second floor', true]],
    );

    await page.getByRole('button', { name: 'Enroll' }).click();
    await page.locator('.order-chosen').getByText(isolated('LOY-000118')).waitFor(wait);
    assert.equal((await caller.query('loyalty.card.getByCustomer', { customerId: 'cus_georges' })).pointsBalance, 0);
  });

  test('the number dialog, the addresses dialog and the customer rows in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    await caller.mutate('pos.cart.setCustomer', { ...reg, customerId: 'cus_nour' });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.order-chosen').getByText(isolated('LOY-000117')).waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-customer-rows.png`) });
      await page.locator('.order-chosen .order-row').first().click();
      await settledDialog();
      await page.screenshot({ path: join(shots, `${language}-addresses.png`) });
      await page.keyboard.press('Escape');
      await dialog().waitFor({ state: 'detached', ...wait });
      await page.locator('.order-type-bar .order-chip.is-app').first().click();
      await settledDialog();
      await dialog().locator('input').fill('#  ab 12');
      await page.screenshot({ path: join(shots, `${language}-app-number.png`) });
      await page.keyboard.press('Escape');
      await dialog().waitFor({ state: 'detached', ...wait });
    }
  });
});
