// Discounts and supervisor approval through the browser bridge against the
// stand-in: a cashier's line discount within the limit goes straight
// through; one over it asks for a supervisor, keeps a wrong PIN's message in
// the dialog and goes through with the right one; Void clears the order
// through the same guard. The steps build on one cart, in order. Then the
// owner, who may see costs, asks for a line's cost in the discount dialog.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { callsOf, startStand, stopStand } from './harness.mjs';
import { demo, openShiftOnStand, pairAndSignIn, reloadInLanguage, screenWait, settleAfterPinSignIn } from './flows.mjs';

const wait = screenWait;
const shots = process.env.DISCOUNT_SHOTS ?? null;
const supervisor = { pin: '582914' };

describe('discounts and supervisor approval', { timeout: 300000 }, () => {
  let stand, page, caller, product, other;
  const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
  const line = (name) => page.locator('.cart-lines > li:not(.cart-line-pending)').filter({ hasText: name });
  const itemsOnServer = async () => (await caller.query('pos.cart.get', { registerId: 'reg_front' })).items;
  const discountCalls = async () =>
    callsOf(await stand.server.log(), 'discount.applyLineDiscount').filter((entry) => entry.method !== 'OPTIONS');

  async function addProduct() {
    await scanField().fill(product.name);
    await page.locator(`button.product-tile[data-product-id="${product.id}"]`).first().click(wait);
    await line(product.name).waitFor(wait);
  }

  async function discountLine(percent) {
    await line(product.name).getByRole('button', { name: 'Discount this line' }).click(wait);
    const dialog = page.getByRole('dialog', { name: 'Apply Discount' });
    await dialog.getByRole('radio', { name: 'Percentage' }).click(wait);
    await dialog.getByLabel('Discount %').fill(String(percent));
    await dialog.getByRole('button', { name: 'Apply Discount' }).click(wait);
    return dialog;
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Pantry' });
    product = items.find((p) => p.variants.length === 1 && Number(p.variants[0].priceUsd) >= 1);
    other = items.find((p) => p.variants.length === 1 && p.id !== product?.id);
    assert.ok(product && other, 'two demo products with one variant');
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
    await scanField().waitFor(wait);
    await addProduct();
  });

  after(() => stopStand(stand));

  test('a line discount within the cashier limit goes through without a supervisor', async () => {
    const dialog = await discountLine(5);
    await dialog.waitFor({ state: 'detached', ...wait });
    const [item] = await itemsOnServer();
    assert.equal(item.discountType, 'percentage');
    assert.ok(Number(item.discountAmount) > 0);
    await line(product.name).locator('s.cart-line-gross').waitFor(wait);
    assert.equal(await page.getByRole('dialog', { name: 'Supervisor Override Required' }).count(), 0);
  });

  test('a discount over the limit asks for a supervisor, keeps a wrong PIN in the dialog, and goes through with the right one', async () => {
    await discountLine(50);
    const approval = page.getByRole('dialog', { name: 'Supervisor Override Required' });
    await approval.getByText('This operation exceeds your authorization limit.').waitFor(wait);
    await approval.getByPlaceholder('Enter supervisor PIN').fill('0000');
    await approval.getByPlaceholder('Why is this needed?').fill('price match');
    await approval.getByRole('button', { name: 'Approve Override' }).click();
    await approval.getByRole('alert').filter({ hasText: "That PIN is not a supervisor's who may approve this." }).waitFor(wait);
    await approval.getByPlaceholder('Enter supervisor PIN').fill(supervisor.pin);
    await approval.getByPlaceholder('Enter supervisor PIN').press('Enter');
    await approval.waitFor({ state: 'detached', ...wait });
    const [item] = await itemsOnServer();
    const gross = Number(item.unitPriceUsd) * item.quantity;
    assert.equal(Number(item.discountAmount), Math.round(gross * 50) / 100);
    const sent = await discountCalls();
    assert.equal(sent.length, 4, 'within the limit, refused, wrong PIN, approved');
    // The log never holds the PIN.
    assert.equal(JSON.stringify(sent.at(-1).input).includes(supervisor.pin), false);
  });

  test('Void clears the order through the guard, headed by the kitchen', async () => {
    await stand.server.control('POST', 'script', {
      procedure: 'pos.cart.clear',
      error: { code: 'FORBIDDEN', message: 'Fired lines need a supervisor.', domainCode: 'SUPERVISOR_APPROVAL_REQUIRED' },
      times: 1,
    });
    await page.locator('.cart-actions').getByRole('button', { name: 'Void' }).click();
    const confirm = page.getByRole('dialog', { name: 'Discard this order?' });
    await confirm.getByText(/The order's only line/).waitFor(wait);
    await confirm.getByRole('button', { name: 'Discard order' }).click();
    const approval = page.getByRole('dialog', { name: 'Supervisor Override Required' });
    await approval.getByText('The kitchen already has this order.').waitFor(wait);
    await approval.getByPlaceholder('Enter supervisor PIN').fill(supervisor.pin);
    await approval.getByPlaceholder('Why is this needed?').fill('customer left');
    await approval.getByRole('button', { name: 'Approve Override' }).click();
    await approval.waitFor({ state: 'detached', ...wait });
    assert.deepEqual(await itemsOnServer(), []);
    await page.locator('.cart-empty').waitFor(wait);
  });

  test('the discount and supervisor dialogs in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.cart-panel').waitFor(wait);
      await caller.mutate('pos.cart.clear', { registerId: 'reg_front' });
      await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId: product.variants[0].id, quantity: 3 });
      await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId: other.variants[0].id });
      await page.reload(wait);
      await page.locator('.cart-lines > li').first().waitFor(wait);
      await page.locator('.cart-lines > li').nth(1).waitFor(wait);
      await page.locator('.cart-lines > li').first().locator('.cart-line-controls button:has(svg.lucide-percent)').click();
      await page.locator('dialog.chooser input[inputmode="decimal"]').fill('1.00');
      await page.screenshot({ path: join(shots, `${language}-line-discount.png`) });
      await page.locator('dialog.chooser .discount-mode').first().click();
      await page.locator('dialog.chooser input[inputmode="decimal"]').fill('50');
      await page.locator('dialog.chooser .chooser-primary').click();
      await page.locator('dialog.chooser input[type="password"]').waitFor(wait);
      await page.locator('dialog.chooser input[type="password"]').fill('58');
      await page.locator('dialog.chooser textarea').fill('ok');
      await page.screenshot({ path: join(shots, `${language}-supervisor.png`) });
      await page.locator('dialog.chooser .chooser-secondary').click();
      await page.evaluate(() => window.__tivraBus.offer('pos:apply-discount', { itemIds: null }));
      await page.locator('dialog.chooser').waitFor(wait);
      await page.locator('dialog.chooser input[inputmode="decimal"]').fill('10');
      await page.screenshot({ path: join(shots, `${language}-bulk-discount.png`) });
      await page.keyboard.press('Escape');
    }
  });
});

describe('the line cost for someone who may see costs', { timeout: 300000 }, () => {
  const owner = demo.owner;
  let stand, page, caller, product, cost;

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server, owner);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Pantry' });
    for (const candidate of items.filter((p) => p.variants.length === 1)) {
      const found = await caller.query('catalog.variantCost', { variantId: candidate.variants[0].id });
      if (found.fullyCosted && found.floorUnitCostUsd !== null) [product, cost] = [candidate, found];
      if (product) break;
    }
    assert.ok(product, 'a demo product whose stock is fully costed');
    await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId: product.variants[0].id });
    await pairAndSignIn(page, owner);
    await settleAfterPinSignIn(page, owner);
  });

  after(() => stopStand(stand));

  const openLineDialog = async () => {
    const line = page.locator('.cart-lines > li:not(.cart-line-pending)').filter({ hasText: product.name });
    await line.getByRole('button', { name: 'Discount this line' }).click(wait);
    return page.getByRole('dialog', { name: 'Apply Discount' });
  };

  test('shows the unit cost and the room under the price once asked', async () => {
    const dialog = await openLineDialog();
    await dialog.getByRole('button', { name: 'Show cost' }).click();
    await dialog.getByText(`Cost $${cost.floorUnitCostUsd.toFixed(2)}/unit`).waitFor(wait);
    await dialog.getByText(/room \(\d+%\)$/).waitFor(wait);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached', ...wait });
  });

  test('the cost in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.cart-lines > li').first().waitFor(wait);
      await page.locator('.cart-lines > li').first().locator('.cart-line-controls button:has(svg.lucide-percent)').click();
      await page.locator('dialog.chooser .discount-cost-button').click();
      await page.locator('dialog.chooser .discount-cost-main').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-line-cost.png`) });
      await page.keyboard.press('Escape');
    }
    await reloadInLanguage(page, 'en');
  });
});
