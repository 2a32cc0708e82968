// The on-screen keyboard in Chromium through the bridge, against the
// stand-in, as a cashier on a touch screen uses it: typing a barcode into the
// scan field and Enter to add its product, then typing into the weight
// dialog, which is the browser's own modal dialog and leaves the page behind
// it inert; the side rail's person menu and the lock screen's PIN pad stay
// above it. The steps build on one cart, in order.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { demo, pressPin, signInWithOpenShift } from './flows.mjs';

const wait = { timeout: 15000 };

describe('the on-screen keyboard', { timeout: 300000 }, () => {
  let stand, page, caller, products;
  const keyboard = () => page.getByRole('group', { name: 'On-screen keyboard' });
  const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
  const line = (name) => page.locator('.cart-lines > li:not(.cart-line-pending)').filter({ hasText: name });
  const itemsOnServer = async () => (await caller.query('pos.cart.get', { registerId: 'reg_front' })).items;
  const tapKeys = async (text) => {
    for (const key of text) await keyboard().getByRole('button', { name: key, exact: true }).click();
  };

  async function findProduct(input, pick) {
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', ...input });
    const found = items.find(pick);
    assert.ok(found, `no demo product for ${JSON.stringify(input)}`);
    return found;
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    caller = await signInWithOpenShift(stand);
    // The panel takes the lower part of the window: a taller one leaves the catalogue room for a row of tiles.
    await page.setViewportSize({ width: 1280, height: 1024 });
    products = {
      dairy: await findProduct(
        { category: 'Dairy & Eggs' },
        (p) => p.variants.length === 1 && /^\d{12,13}$/.test(p.variants[0].barcode ?? ''),
      ),
      cheese: await findProduct({ category: 'Butcher & Deli' }, (p) => p.productType === 'weighted'),
    };
    await scanField().waitFor(wait);
    await page.locator('header.top-bar').getByRole('button', { name: 'On-screen keyboard' }).click();
    await keyboard().waitFor(wait);
  });

  after(() => stopStand(stand));

  test('types a barcode into the scan field, and Enter adds its product', async () => {
    await scanField().click();
    await scanField().fill('');
    await keyboard()
      .getByText('Tap a field to type into it')
      .waitFor({ state: 'hidden', ...wait });
    await tapKeys(products.dairy.variants[0].barcode);
    assert.equal(await scanField().inputValue(), products.dairy.variants[0].barcode);
    assert.equal(await scanField().evaluate((field) => field === document.activeElement), true);
    await keyboard().getByRole('button', { name: 'Enter', exact: true }).click();
    await line(products.dairy.name).waitFor(wait);
    assert.ok((await itemsOnServer()).some((item) => item.variantId === products.dairy.variants[0].id));
  });

  test('moves into the weight dialog, shows its digits for the weight, and the dialog keeps above it', async () => {
    await scanField().fill(products.cheese.name);
    // A tap on the grid of the last search, while it gives way to this one's, lands on a tile that is going.
    const tiles = page.locator('button.product-tile');
    await waitFor(
      async () => (await tiles.allTextContents()).every((text) => text.includes(products.cheese.name)),
      15000,
      "the search's tiles",
    );
    await page.locator(`button.product-tile[data-product-id="${products.cheese.id}"]`).first().click(wait);
    const dialog = page.getByRole('dialog', { name: 'Enter Weight' });
    const weight = dialog.getByLabel('Weight (kg)');
    await weight.waitFor(wait);
    // The page behind the modal dialog is inert: the panel answers only from inside it.
    await dialog.getByRole('group', { name: 'On-screen keyboard' }).waitFor(wait);
    await keyboard().getByRole('radio', { name: '123', checked: true }).waitFor(wait);
    await weight.click();
    await weight.fill('');
    await tapKeys('0.75');
    assert.equal(await weight.inputValue(), '0.75');
    const [card, panel] = await Promise.all([dialog.boundingBox(), keyboard().boundingBox()]);
    assert.ok(card.y + card.height <= panel.y + 1, `the dialog ends at ${card.y + card.height}, the keyboard starts at ${panel.y}`);
    await dialog.getByRole('button', { name: 'Add to Cart' }).click();
    await dialog.waitFor({ state: 'detached', ...wait });
    await line(products.cheese.name).getByText('0.75 kg').waitFor(wait);
    // Back on the page, the keyboard types into the scan field again.
    await keyboard().waitFor(wait);
    await scanField().click();
    await scanField().fill('');
    await keyboard().getByRole('radio', { name: 'ABC' }).click();
    await tapKeys('tea');
    assert.equal(await scanField().inputValue(), 'tea');
  });

  test('the person menu stays within reach above the keyboard, and so does the PIN pad of the lock screen', async () => {
    await page.locator('.frame-person').click();
    await page.getByRole('menuitem', { name: 'Lock' }).click();
    const lock = page.locator('.lock-screen');
    await lock.waitFor(wait);
    const [card, panel] = await Promise.all([lock.locator('.lock-card').boundingBox(), keyboard().boundingBox()]);
    assert.ok(card.y + card.height <= panel.y + 1, `the lock card ends at ${card.y + card.height}, the keyboard starts at ${panel.y}`);
    await pressPin(lock, demo.cashier.pin);
    await lock.waitFor({ state: 'detached', ...wait });
  });
});
