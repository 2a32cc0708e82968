// The sale screen's lines and tools through the browser bridge against the
// stand-in: the cart's keyboard (moving, selecting, removing the selection)
// and a line's right-click menu, a half-and-half item with a scanned
// flavour, the PLU field with its refusals, the product details sheet and
// pinning from a product's menu. The steps build on one cart, in order,
// rung up by the owner, who may also pin products for the business.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { demo, openShiftOnStand, pairAndSignIn, reloadInLanguage, scanBurst, settleAfterPinSignIn } from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.SALE_SHOTS ?? null;
const owner = demo.owner;

describe('the sale screen: lines, split items, PLU and details', { timeout: 300000 }, () => {
  let stand, page, caller, products;
  const lines = () => page.locator('.cart-lines > li:not(.cart-line-pending)');
  const line = (name) => lines().filter({ hasText: name });
  const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
  const pluField = () => page.getByRole('textbox', { name: 'PLU code' });
  const itemsOnServer = async () => (await caller.query('pos.cart.get', { registerId: 'reg_front' })).items;
  const posted = async (procedure) => callsOf(await stand.server.log(), procedure).filter((entry) => entry.method !== 'OPTIONS');

  async function singles(count) {
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Pantry' });
    const found = items.filter(
      (p) => p.variants.length === 1 && p.productType !== 'weighted' && p.variants[0].availableStock > 5 && p.variants[0].barcode,
    );
    assert.ok(found.length >= count, 'the demo has too few single-variant pantry goods');
    return found.slice(0, count);
  }

  async function tap(product) {
    await scanField().fill(product.name);
    await page.locator(`button.product-tile[data-product-id="${product.id}"]`).first().click(wait);
    await line(product.name).waitFor(wait);
    await scanField().fill('');
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server, owner);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Butcher & Deli' });
    const weighed = items.find((p) => p.productType === 'weighted' && p.variants[0].pluCode);
    assert.ok(weighed, 'no weighed good with a PLU in the demo');
    const [jam, honey, tea, rice] = await singles(4);
    products = { jam, honey, tea, rice, weighed };
    await pairAndSignIn(page, owner);
    await settleAfterPinSignIn(page, owner);
    await scanField().waitFor(wait);
  });

  after(() => stopStand(stand));

  test('the cart keyboard moves, selects a range and removes the selection in one call; Alt+Backspace clears it', async () => {
    for (const product of [products.jam, products.honey, products.tea]) await tap(product);
    await scanField().focus();
    const focusOn = (name) => page.waitForFunction((n) => document.activeElement?.getAttribute('aria-label') === n, name, wait);
    await page.keyboard.press('ArrowDown');
    await focusOn(products.jam.name);
    await page.keyboard.press('Shift+ArrowDown');
    await page.getByText('2 selected').waitFor(wait);
    await focusOn(products.honey.name);
    await page.keyboard.press('Alt+Backspace');
    await page.getByText('2 selected').waitFor({ state: 'detached', ...wait });
    // Space picks lines one by one: the focused one, then the one above it.
    await page.keyboard.press('Space');
    await page.getByText('1 selected').waitFor(wait);
    await page.keyboard.press('ArrowUp');
    await focusOn(products.jam.name);
    await page.keyboard.press('Space');
    await page.getByText('2 selected').waitFor(wait);
    await page.keyboard.press('Delete');
    await line(products.honey.name).waitFor({ state: 'detached', ...wait });
    await line(products.jam.name).waitFor({ state: 'detached', ...wait });
    const removals = await posted('pos.cart.removeItems');
    assert.equal(removals.length, 1);
    assert.deepEqual(
      (await itemsOnServer()).map((item) => item.productName),
      [products.tea.name],
    );
  });

  test("a line's right click offers its actions; Edit Quantity adds one and Remove Item removes the line", async () => {
    await line(products.tea.name).click({ button: 'right' });
    const menu = page.getByRole('menu', { name: 'Line actions' });
    await menu.waitFor(wait);
    assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), [
      'Edit Quantity',
      'Add a note',
      'Discount this line',
      'Remove Item',
    ]);
    await menu.getByRole('menuitem', { name: 'Edit Quantity' }).click();
    const teaQuantity = async () => (await itemsOnServer()).find((item) => item.productName === products.tea.name)?.quantity;
    await waitFor(async () => (await teaQuantity()) === 2, 15000, 'the line to hold two');
    await line(products.tea.name).click({ button: 'right' });
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached', ...wait });
    await line(products.tea.name).click({ button: 'right' });
    await menu.getByRole('menuitem', { name: 'Remove Item' }).click();
    await line(products.tea.name).waitFor({ state: 'detached', ...wait });
  });

  test('a half-and-half item from the Split chip goes in as one line of two halves', async () => {
    await page.getByRole('button', { name: 'Split', exact: true }).click();
    const chooser = page.getByRole('dialog', { name: 'Split item' });
    await chooser.waitFor(wait);
    const search = chooser.getByRole('searchbox', { name: 'Search or scan' });
    await search.fill(products.jam.name);
    await chooser.locator('.split-flavours button', { hasText: products.jam.name }).first().click(wait);
    // The same flavour twice is a whole item, not a split.
    await chooser.getByRole('button', { name: /^Part 2/ }).click();
    await chooser.locator('.split-flavours button', { hasText: products.jam.name }).first().click(wait);
    await chooser.getByText('Choose at least two flavours. One flavour is a whole item: add it normally.').waitFor(wait);
    assert.equal(await chooser.getByRole('button', { name: 'Add to order' }).isDisabled(), true);
    // The second flavour is scanned: a burst into the chooser's search, faster than its search.
    await chooser.getByRole('button', { name: /^Part 2/ }).click();
    await search.fill('');
    await search.focus();
    await scanBurst(page, products.rice.variants[0].barcode);
    await chooser.getByText(`½ ${products.jam.name} · ½ ${products.rice.name}`).waitFor(wait);
    assert.equal(await search.inputValue(), '', 'the scanned code is taken, not left in the search');
    await chooser.getByRole('button', { name: 'Add to order' }).click();
    await chooser.waitFor({ state: 'detached', ...wait });
    const halves = async () => (await itemsOnServer()).filter((item) => item.bundleName === 'Split item');
    await waitFor(async () => (await halves()).length === 2, 15000, 'the split item on the server');
    assert.deepEqual(
      (await halves()).map((item) => [item.productName, item.quantity]),
      [
        [products.jam.name, 0.5],
        [products.rice.name, 0.5],
      ],
    );
    assert.equal((await posted('pos.cart.addSplit')).length, 1);
    await line(products.rice.name).waitFor(wait);
  });

  test('the PLU field refuses letters and an over-long code with their sentences, and a weighed PLU opens the weight dialog', async () => {
    const lookupsBefore = (await posted('pos.lookupBarcode')).length;
    await pluField().fill('abc');
    await pluField().press('Enter');
    await page.getByText('A PLU is digits only.').waitFor(wait);
    await pluField().fill('9'.repeat(10000));
    await pluField().press('Enter');
    await page.getByText('That is too long to be a PLU: at most 14 digits.').waitFor(wait);
    assert.equal((await posted('pos.lookupBarcode')).length, lookupsBefore);
    await pluField().fill('999999');
    await page.getByRole('button', { name: 'Add', exact: true }).click();
    await page.getByText('PLU not found: 999999').waitFor(wait);
    await pluField().fill(products.weighed.variants[0].pluCode);
    await pluField().press('Enter');
    const dialog = page.getByRole('dialog', { name: 'Enter Weight' });
    await dialog.waitFor(wait);
    await dialog.getByRole('textbox').fill('0.5');
    await dialog.getByRole('textbox').press('Enter');
    await line(products.weighed.name).waitFor(wait);
    const [lookup] = (await posted('pos.lookupBarcode')).slice(-1);
    assert.ok(!JSON.stringify(lookup).includes('scaleLabels'), 'the PLU field asks without scale labels');
  });

  test("the details sheet shows a product's price, code and description, and closes with Escape", async () => {
    await scanField().fill(products.honey.name);
    const cell = page.locator('.product-cell', { has: page.locator(`[data-product-id="${products.honey.id}"]`) }).first();
    await cell.click({ button: 'right' });
    await page.getByRole('menu', { name: 'Product actions' }).getByRole('menuitem', { name: 'View Details' }).click();
    const sheet = page.getByRole('dialog', { name: `Details for ${products.honey.name}` });
    await sheet.waitFor(wait);
    const code = products.honey.variants[0].barcode || products.honey.variants[0].sku;
    await sheet.getByText(code, { exact: true }).waitFor(wait);
    await sheet.getByRole('heading', { name: 'Description' }).waitFor(wait);
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached', ...wait });
    await scanField().fill('');
  });

  test("a product's right click pins it to the Pinned band for the business, and unpins it from there", async () => {
    const { tea } = products;
    const band = page.locator('.catalogue-pinned');
    const teaTile = page.locator(`[data-product-id="${tea.id}"]`);
    const pinnedTile = band.locator(`[data-product-id="${tea.id}"]`);
    const menu = page.getByRole('menu', { name: 'Product actions' });
    await scanField().fill(tea.name);
    await page
      .locator('.catalogue-list .product-cell', { has: page.locator(`[data-product-id="${tea.id}"]`) })
      .first()
      .click({ button: 'right' });
    assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), ['Add to Cart', 'Pin', 'View Details', 'Split (half & half)…']);
    await menu.getByRole('menuitem', { name: 'Pin' }).click();
    await waitFor(async () => (await caller.query('catalog.pinnedIds')).at(-1) === tea.id, 15000, 'the pin on the server');
    // The band shows while nothing is searched.
    await scanField().fill('');
    await pinnedTile.waitFor(wait);
    await band.locator('.product-cell', { has: teaTile }).click({ button: 'right' });
    await menu.getByRole('menuitem', { name: 'Unpin' }).click();
    await pinnedTile.waitFor({ state: 'detached', ...wait });
    assert.ok(!(await caller.query('catalog.pinnedIds')).includes(tea.id));
    assert.equal((await posted('catalog.setPinned')).length, 2);
  });

  test('on a narrow screen the cart waits behind a summary at the foot and opens as a sheet', async () => {
    await page.setViewportSize({ width: 700, height: 800 });
    const summary = page.locator('.sale-summary');
    await summary.waitFor(wait);
    assert.equal(await page.locator('.sale-body .cart-panel').count(), 0, 'the cart is not beside the catalogue');
    const count = (await itemsOnServer()).length;
    assert.match(await summary.textContent(), new RegExp(`${count} items`));

    // The bar above the products chooses the category and the order type.
    const bar = page.getByRole('toolbar', { name: 'Order type and category' });
    await bar.waitFor(wait);
    assert.equal(await page.locator('.catalogue-chips').count(), 0, 'the chips give way to the bar');
    const pantry = new Set((await caller.query('catalog.list', { limit: 100, category: 'Pantry' })).items.map((p) => p.name));
    await bar.getByRole('combobox', { name: 'Category' }).selectOption({ label: 'Pantry' });
    await waitFor(
      async () => {
        const names = await page.locator('.catalogue-list .product-name').allTextContents();
        return names.length > 0 && names.every((name) => pantry.has(name));
      },
      15000,
      'only Pantry products listed',
    );
    await bar.getByRole('combobox', { name: 'Category' }).selectOption({ label: 'All' });
    const types = bar.getByRole('combobox', { name: 'Order type' });
    const was = await types.inputValue();
    const other = (await types.locator('option').evaluateAll((options) => options.map((o) => o.value))).find(
      (v) => v && v !== was && v !== 'dine_in',
    );
    if (other) {
      // An order with items asks before it changes type (dine in asks for a table instead); kept, it stays as it was.
      await types.selectOption(other);
      await page.getByRole('button', { name: 'Keep it' }).click();
      assert.equal(await types.inputValue(), was);
    }

    await summary.locator('.sale-summary-open').click();
    const sheet = page.getByRole('dialog', { name: 'Cart' });
    await sheet.waitFor(wait);
    assert.equal(await sheet.locator('.cart-lines > li').count(), count);
    assert.equal(await sheet.locator('.order-type-bar').count(), 0, 'the order type is chosen in the bar, not twice');
    await sheet.getByRole('button', { name: 'Close' }).click();
    await sheet.waitFor({ state: 'detached', ...wait });
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.locator('.sale-body .cart-panel').waitFor(wait);
  });

  test('the new controls in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    // A business that makes its own dishes: the details sheet lists what one is made with.
    const modules = await caller.query('module.enabled');
    await stand.server.control('POST', 'script', { procedure: 'module.enabled', result: [...modules, 'production'] });
    const croissant = (await caller.query('catalog.list', { search: 'Cheese croissant', limit: 1 })).items[0];
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.sale-plu-field').waitFor(wait);
      await page.locator('.sale-plu-field').fill('12a');
      await page.locator('.sale-plu-field').press('Enter');
      await page.locator('.sale-plu .sale-scan-message').waitFor(wait);
      // The arrows go into the cart once its lines are back after the reload.
      await lines().nth(1).waitFor(wait);
      await page.locator('[data-scan-field]').focus();
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Shift+ArrowDown');
      await page.locator('.cart-selection-bar').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-sale-selection.png`) });
      await lines()
        .first()
        .click({ button: 'right', position: { x: 40, y: 10 } });
      await page.locator('.context-menu').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-line-menu.png`) });
      await page.keyboard.press('Escape');
      await page.locator('.product-cell').first().click({ button: 'right' });
      await page.locator('.context-menu').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-product-menu.png`) });
      await page.keyboard.press('Escape');
      await page.locator('.chip-split').click();
      await page.locator('dialog.chooser').waitFor(wait);
      for (const product of [products.jam, products.rice]) {
        const name = { en: product.name, fr: product.nameFr || product.name, ar: product.nameAr || product.name }[language];
        await page.locator('dialog.chooser input[type="search"]').fill(name);
        await page.locator('.split-flavours button', { hasText: name }).first().click(wait);
      }
      await page.screenshot({ path: join(shots, `${language}-split.png`) });
      // Escape in a search that holds text clears it first.
      await page.locator('dialog.chooser input[type="search"]').fill('');
      await page.keyboard.press('Escape');
      await page.locator('.product-details-button').first().click();
      await page.locator('.details-sheet').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-details.png`) });
      await page.keyboard.press('Escape');
      await page.locator('[data-scan-field]').fill('Cheese croissant');
      await page
        .locator('.product-cell', { has: page.locator(`[data-product-id="${croissant.id}"]`) })
        .locator('.product-details-button')
        .click();
      await page.locator('.details-ingredients').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-made-with.png`) });
      await page.keyboard.press('Escape');
      await page.locator('[data-scan-field]').fill('');
      await page.locator('.sale-catalogue-toggle').click();
      await page.screenshot({ path: join(shots, `${language}-catalogue-hidden.png`) });
      await page.locator('.sale-catalogue-toggle').click();
      await page.setViewportSize({ width: 700, height: 800 });
      await page.locator('.sale-summary').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-narrow.png`) });
      await page.locator('.sale-summary-open').click();
      await page.locator('.cart-sheet .cart-lines').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-narrow-sheet.png`) });
      await page.keyboard.press('Escape');
      await page.locator('.cart-sheet').waitFor({ state: 'detached', ...wait });
      await page.setViewportSize({ width: 1280, height: 800 });
    }
  });
});
