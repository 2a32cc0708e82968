// The sale screen through the browser bridge against the stand-in: a shift
// is opened through the stand-in's procedures, the cashier signs in, and
// products reach the cart by tap, through the sizes chooser and the weight
// dialog, by a typed scan burst, as a GS1 string and as a scale label; a
// line's quantity and pack change; an unknown code, a code of 10,000
// characters and a quantity of "1e9" each get their sentence and change
// nothing else. The steps build on one cart, in order.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { openShiftOnStand, pairAndSignIn, scanBurst, settleAfterPinSignIn } from './flows.mjs';

const wait = { timeout: 15000 };

// A 13-digit label of the demo's scales: prefix, item code, value, check digit.
function scaleLabel(prefix, plu, value) {
  const body = `${prefix}${plu.padStart(5, '0')}${String(value).padStart(5, '0')}`;
  let sum = 0;
  for (let i = 0; i < body.length; i++) sum += Number(body[i]) * ((body.length - 1 - i) % 2 === 0 ? 3 : 1);
  return body + String((10 - (sum % 10)) % 10);
}

describe('the sale screen', { timeout: 300000 }, () => {
  let stand, page, caller, products;
  const lines = () => page.locator('.cart-lines > li:not(.cart-line-pending)');
  const line = (name) => lines().filter({ hasText: name });
  const posted = async (procedure) => callsOf(await stand.server.log(), procedure).filter((entry) => entry.method !== 'OPTIONS');
  const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
  const itemsOnServer = async () => (await caller.query('pos.cart.get', { registerId: 'reg_front' })).items;

  async function findProduct(input, pick = () => true) {
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', ...input });
    const found = items.find(pick);
    assert.ok(found, `no demo product for ${JSON.stringify(input)}`);
    return found;
  }

  async function enterCode(code) {
    await scanField().fill(code);
    await scanField().press('Enter');
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server);
    products = {
      jam: await findProduct({ category: 'Pantry' }, (p) => p.variants.length === 1 && p.variants[0].availableStock > 5),
      juice: await findProduct({ category: 'Beverages', search: '330 ml' }),
      cheese: await findProduct({ category: 'Butcher & Deli' }, (p) => p.productType === 'weighted'),
      dairy: await findProduct({ category: 'Dairy & Eggs' }, (p) => p.variants[0].barcode),
      americano: await findProduct({ search: 'Americano' }, (p) => p.variants.length > 1),
      almonds: await findProduct({ category: 'Roastery' }, (p) => p.productType === 'weighted'),
    };
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
    await scanField().waitFor(wait);
  });

  after(() => stopStand(stand));

  test('a tap adds a product with one variant; the line shows its name and price', async () => {
    await scanField().fill(products.jam.name);
    const tile = page.locator(`button.product-tile[data-product-id="${products.jam.id}"]`).first();
    await tile.click(wait);
    await line(products.jam.name).waitFor(wait);
    assert.equal((await itemsOnServer()).length, 1);
    await page.getByRole('heading', { name: '1 item' }).waitFor(wait);
  });

  test('a product with sizes opens the sizes chooser; choosing a size adds that variant', async () => {
    await scanField().fill('Americano');
    await page.locator(`button.product-tile[data-product-id="${products.americano.id}"]`).first().click(wait);
    const chooser = page.getByRole('dialog', { name: products.americano.name });
    await chooser.getByRole('button', { name: /Medium/ }).click(wait);
    await chooser.waitFor({ state: 'detached', ...wait });
    const medium = products.americano.variants.find((v) => v.attributes.Size === 'Medium');
    await line(products.americano.name).waitFor(wait);
    assert.ok((await itemsOnServer()).some((item) => item.variantId === medium.id));
  });

  test('goods by weight open the weight dialog; the weight typed is the quantity', async () => {
    await scanField().fill(products.cheese.name);
    await page.locator(`button.product-tile[data-product-id="${products.cheese.id}"]`).first().click(wait);
    const dialog = page.getByRole('dialog', { name: 'Enter Weight' });
    await dialog.getByLabel('Weight (kg)').fill('0.5');
    await dialog.getByText('Total').waitFor(wait);
    await dialog.getByRole('button', { name: 'Add to Cart' }).click();
    await line(products.cheese.name).getByText('0.5 kg').waitFor(wait);
    const added = (await itemsOnServer()).find((item) => item.productId === products.cheese.id);
    assert.equal(added.quantity, 0.5);
  });

  test('a typed scan burst outside the fields adds the product of its barcode', async () => {
    await scanField().fill('');
    await page.locator('.cart-header').click();
    const before = await lines().count();
    await scanBurst(page, products.juice.variants[0].barcode, 10);
    await line(products.juice.name).waitFor(wait);
    assert.equal(await lines().count(), before + 1);
  });

  test('a GS1 string adds its product with its lot; a scale label adds the weight it carries', async () => {
    const yymmdd = new Date(Date.now() + 365 * 86_400_000).toISOString().slice(2, 10).replaceAll('-', '');
    await enterCode(`(01)${products.dairy.variants[0].barcode.padStart(14, '0')}(17)${yymmdd}(10)LOT42`);
    await line(products.dairy.name).waitFor(wait);
    await page
      .getByRole('status')
      .getByText(/^Added/)
      .waitFor(wait);
    const adds = await posted('pos.cart.addItem');
    assert.ok(JSON.stringify(adds.at(-1)).includes('LOT42'), 'the lot went with the addition');

    await enterCode(scaleLabel('22', products.almonds.variants[0].pluCode, 1250));
    await line(products.almonds.name).getByText('1.25 kg').waitFor(wait);
    assert.equal((await itemsOnServer()).find((item) => item.productId === products.almonds.id).quantity, 1.25);
    // The field empties when the addition is answered, which may come after
    // the cart shows the line.
    await waitFor(async () => (await scanField().inputValue()) === '', 15000, 'the field to empty after the addition');
  });

  test('"+" and a typed quantity change the line; "1e9" is refused with its sentence and sends nothing', async () => {
    const jam = line(products.jam.name);
    await jam.getByRole('button', { name: `One more ${products.jam.name}` }).click();
    await jam
      .getByRole('button', { name: `Quantity of ${products.jam.name}` })
      .getByText('2')
      .waitFor(wait);
    await jam.getByRole('button', { name: `Quantity of ${products.jam.name}` }).click();
    const field = jam.getByRole('textbox', { name: `Quantity of ${products.jam.name}` });
    const updatesBefore = (await posted('pos.cart.updateItem')).length;
    await field.fill('1e9');
    await jam.getByRole('alert').getByText('Type the quantity in digits, such as 2 or 1.5.').waitFor(wait);
    await field.fill('3');
    await field.press('Enter');
    await jam
      .getByRole('button', { name: `Quantity of ${products.jam.name}` })
      .getByText('3')
      .waitFor(wait);
    assert.equal((await posted('pos.cart.updateItem')).length - updatesBefore, 1, 'only the quantity of 3 was sent');
    assert.equal((await itemsOnServer()).find((item) => item.productId === products.jam.id).quantity, 3);
  });

  test('choosing a pack on a line sells the pack', async () => {
    const juice = line(products.juice.name);
    const pack = juice.getByRole('combobox', { name: 'Pack' });
    const [six] = await pack
      .locator('option')
      .evaluateAll((options) => options.filter((o) => o.textContent.includes('×6')).map((o) => o.value));
    await pack.selectOption(six);
    await juice.getByText(/per .*\(6 units\)/).waitFor(wait);
    assert.equal((await itemsOnServer()).find((item) => item.productId === products.juice.id).packConfigId, six);
  });

  test('an unknown code says so, opens "Code not found" and records it once; a code of 10,000 characters is refused before any lookup', async () => {
    const before = (await itemsOnServer()).length;
    await enterCode('5280000999990');
    await page.getByRole('alert').getByText('No product has the code “5280000999990”.').waitFor(wait);
    const dialog = page.getByRole('dialog', { name: 'Code not found' });
    await dialog.getByText("It has been added to the back office's list of unknown codes.").waitFor(wait);
    await dialog.getByRole('button', { name: 'Close' }).last().click();
    await dialog.waitFor({ state: 'detached', ...wait });

    const lookups = (await posted('pos.lookupBarcode')).length;
    await enterCode('7'.repeat(10_000));
    await page.getByRole('alert').getByText('That is too long to be a barcode. Scan the item again, or type its code.').waitFor(wait);
    assert.equal((await posted('pos.lookupBarcode')).length, lookups, 'nothing was looked up');
    assert.equal((await itemsOnServer()).length, before, 'the cart did not change');
    assert.equal((await posted('pos.unknownScans.record')).length, 1);
  });
});
