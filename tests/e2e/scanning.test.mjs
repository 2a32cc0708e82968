// Scans made away from the sale screen's field, through the browser bridge
// against the stand-in: on another till screen the till opens the sale
// screen and the product lands in the cart there; while the payment is open
// a scan says it was not added, and neither the cart nor the payment moves.
// A code nobody sells shows the shared catalogue's suggestion, and the owner
// links it to a product, which the code then adds.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand } from './harness.mjs';
import { demo, openShiftOnStand, pairAndSignIn, scanBurst, settleAfterPinSignIn, waitForPath } from './flows.mjs';

const wait = { timeout: 15000 };

describe('scans outside the scan field', { timeout: 300000 }, () => {
  let stand, page, caller, milk, juice;
  const lines = () => page.locator('.cart-lines > li:not(.cart-line-pending)');
  const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
  const itemsOnServer = async () => (await caller.query('pos.cart.get', { registerId: 'reg_front' })).items;

  async function product(category, pick) {
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category });
    const found = items.find(pick);
    assert.ok(found, `no demo product in ${category}`);
    return found;
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    // The owner, who may also link a code to a product.
    caller = await openShiftOnStand(stand.server, demo.owner);
    const single = (p) => p.variants.length === 1 && p.variants[0].barcode && p.productType !== 'weighted' && !p.hasModifiers;
    milk = await product('Dairy & Eggs', single);
    juice = await product('Beverages', (p) => single(p) && p.id !== milk.id);
    await pairAndSignIn(page, demo.owner);
    await settleAfterPinSignIn(page, demo.owner);
    await scanField().waitFor(wait);
  });

  after(() => stopStand(stand));

  test('a scan on the held-orders screen opens the sale screen and adds the product there', async () => {
    await page.keyboard.press('F3');
    await waitForPath(page, '/open-orders');
    await page.locator('.till-main').focus();
    await scanBurst(page, milk.variants[0].barcode);
    await waitForPath(page, '/sale');
    await lines().filter({ hasText: milk.name }).waitFor(wait);
    assert.deepEqual(
      (await itemsOnServer()).map((item) => item.variantId),
      [milk.variants[0].id],
    );
  });

  test('a scan while the payment is open is not added, and the payment stays open', async () => {
    await page.getByRole('button', { name: 'Checkout' }).click(wait);
    const payment = page.getByRole('dialog', { name: 'Payment' });
    await payment.waitFor(wait);
    // Off the amount field: a scan typed into a field is that field's text.
    await payment.getByRole('heading', { name: 'Payment' }).click();
    await scanBurst(page, juice.variants[0].barcode);
    await page
      .getByText('Scan not added: the payment is open. Close it to add the item, so the total is the one you charge.')
      .first()
      .waitFor(wait);
    assert.equal(await payment.isVisible(), true);
    assert.deepEqual(
      (await itemsOnServer()).map((item) => item.variantId),
      [milk.variants[0].id],
    );
    assert.equal(await lines().count(), 1);
    await payment.getByRole('button', { name: 'Cancel' }).click();
    await payment.waitFor({ state: 'detached', ...wait });
  });

  test('a code nobody sells shows the suggested name; linked to a product, the code adds it', async () => {
    const code = '5012345678900';
    await scanField().fill(code);
    await scanField().press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Code not found' });
    await dialog.getByText('Sparkling Water Lemon · Sohat · 500 ml').waitFor(wait);
    await dialog.getByText('Suggested by other shops').waitFor(wait);
    await dialog.getByRole('button', { name: 'It is a product we sell — link it' }).click();
    await dialog.getByPlaceholder('Search by name or SKU…').fill(juice.name);
    await dialog.getByRole('button', { name: juice.name, exact: true }).click(wait);
    await dialog.getByRole('button', { name: 'Link and sell' }).click();
    await dialog.waitFor({ state: 'detached', ...wait });
    await lines().filter({ hasText: juice.name }).waitFor(wait);
    assert.deepEqual(
      (await itemsOnServer()).map((item) => item.variantId),
      [milk.variants[0].id, juice.variants[0].id],
    );
    assert.equal((await caller.query('pos.lookupBarcode', { sku: code })).variantId, juice.variants[0].id);
  });
});
