// The till's quick count and quick waste through the browser bridge against
// the stand-in, reached from the till's menu: a product scanned three times
// counts 3, typed quantities are cleaned, an empty field is refused, the
// count is sent once however often Submit is pressed and lands in the
// history and the catalogue's stock; the lookup field lists the products a
// name matches; waste is sent entry by entry and the one the stand-in
// refuses stays on the list, named by the message; and the sale's scan
// field's words while the catalogue is hidden. With QUICK_STOCK_SHOTS
// naming a folder, both screens are photographed in English, French and
// Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { demo, openShiftOnStand, pairAndSignIn, reloadInLanguage, scanBurst, settleAfterPinSignIn, waitForPath } from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.QUICK_STOCK_SHOTS ?? null;
const owner = demo.owner;
const lookupName = 'Scan, or type a barcode, SKU or product name';

describe('quick count and quick waste', { timeout: 300000 }, () => {
  let stand, page, caller, labneh;

  const field = () => page.getByRole('searchbox', { name: lookupName });
  const anyField = () => page.locator('.product-lookup input');
  const entry = (name) => page.getByRole('listitem', { name, exact: true });
  const quantity = (name) => entry(name).getByRole('textbox', { name: `Quantity of ${name}` });
  const toast = (text) => page.getByText(text, { exact: true }).first();
  // The browser's preflight of a call is logged too: only the calls themselves count.
  const submitted = async (procedure) => callsOf(await stand.server.log(), procedure).filter((e) => e.method === 'POST').length;
  const stockOf = async (variantId) => {
    const { items } = await caller.query('catalog.list', {
      paging: 'keyset',
      limit: 20,
      search: 'Labneh',
      includeStock: true,
      status: 'active',
    });
    return items.flatMap((p) => p.variants).find((v) => v.id === variantId).availableStock;
  };

  const slowDown = (procedure, times) => stand.server.control('POST', 'script', { procedure, kind: 'mutation', delayMs: 400, times });

  async function openFromMenu(path) {
    await page.locator(`a.frame-nav-link[href$="${path}"]`).click();
    await waitForPath(page, path);
  }

  // The field by its words, or in any language by its place.
  async function typeInto(text, into = field()) {
    await into.fill(text);
    await into.press('Enter');
  }

  async function quantityBecomes(name, value) {
    await waitFor(
      async () =>
        (await quantity(name)
          .inputValue()
          .catch(() => null)) === value,
      wait.timeout,
      `${name} to read ${value}`,
    );
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server, owner);
    // The stock screens come with the inventory and production modules, which the demo business does not have.
    const modules = await caller.query('module.enabled');
    await stand.server.control('POST', 'modules', { modules: [...modules, 'advanced-inventory', 'production'] });
    const { items } = await caller.query('catalog.list', {
      paging: 'keyset',
      limit: 20,
      search: 'Labneh',
      includeStock: true,
      status: 'active',
    });
    labneh = items.filter((p) => p.stockTracking === 'tracked').map((p) => ({ name: p.name, ...p.variants[0] }));
    assert.ok(labneh.length >= 3, 'the demo sells several sizes of labneh');
    await pairAndSignIn(page, owner);
    await settleAfterPinSignIn(page, owner);
  });

  after(() => stopStand(stand));

  test('a product scanned three times counts 3; typed quantities are cleaned and an empty one is refused', async () => {
    const [small, large] = labneh;
    await openFromMenu('/quick-count');
    await page.getByRole('heading', { name: 'Quick Count' }).waitFor(wait);
    await page.getByText('Scan, or type a barcode, SKU or product name, to start counting').waitFor(wait);
    await page.getByText('No quick counts yet').waitFor(wait);
    await field().focus();
    for (let i = 0; i < 3; i++) await scanBurst(page, small.barcode);
    await quantityBecomes(small.name, '3');
    assert.equal(await page.locator('.quick-stock-entry').count(), 1, 'one entry for the three scans');
    await entry(small.name)
      .getByText(`(-${small.availableStock - 3})`)
      .waitFor(wait);

    await typeInto(large.sku);
    await quantityBecomes(large.name, '1');
    for (const [typed, kept] of [
      ['1,5', '1.5'],
      ['2.12345', '2.1234'],
      ['007', '7'],
    ]) {
      await quantity(large.name).fill(typed);
      assert.equal(await quantity(large.name).inputValue(), kept, `${typed} is kept as ${kept}`);
    }
    await quantity(large.name).fill('');
    await page.getByRole('button', { name: 'Submit Count' }).click();
    await entry(large.name).getByText('Enter a quantity').waitFor(wait);
    assert.equal(await submitted('advancedInventory.cycleCount.createQuickCount'), 0, 'nothing is sent while a field is empty');
  });

  test('the count is sent once for a double press, then shows in the history and in the stock', async () => {
    const [small, large] = labneh;
    await quantity(large.name).fill('1,5');
    // The answer is held back so that the second press lands while the count is on its way.
    await slowDown('advancedInventory.cycleCount.createQuickCount', 1);
    await page.getByRole('button', { name: 'Submit Count' }).dblclick();
    await toast('Quick count submitted for review').waitFor(wait);
    await page
      .locator('.quick-stock-entry')
      .first()
      .waitFor({ state: 'detached', ...wait });
    const row = page.locator('.quick-stock-count', { hasText: 'QC-0001' });
    await row.waitFor(wait);
    for (const text of ['2 items', 'You', 'Pending Review', 'just now']) await row.getByText(text).waitFor(wait);
    await row.getByRole('button').click();
    await row.getByRole('cell', { name: small.sku }).waitFor(wait);
    assert.equal(await submitted('advancedInventory.cycleCount.createQuickCount'), 1);
    const { counts } = await stand.server.control('GET', 'stock-book');
    assert.deepEqual(
      counts.map((c) => c.items.map((i) => [i.variantId, i.countedQuantity])),
      [
        [
          [small.id, '3'],
          [large.id, '1.5'],
        ],
      ],
    );
    assert.equal(await stockOf(small.id), 3);
  });

  test('a name that several products match lists them to pick from; one nobody has is said', async () => {
    await typeInto('Labneh');
    const list = page.getByRole('listbox', { name: 'Several products match “Labneh”. Pick one.' });
    await list.waitFor(wait);
    assert.deepEqual(
      await list.getByRole('option').locator('span').allTextContents(),
      labneh.map((p) => p.name),
    );
    // Down twice, up once: the second is highlighted; up from the first wraps to the last.
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp']) await field().press(key);
    assert.equal(await list.getByRole('option', { selected: true }).locator('span').textContent(), labneh[1].name);
    await field().press('Enter');
    await quantityBecomes(labneh[1].name, '1');
    await list.waitFor({ state: 'detached', ...wait });

    await typeInto('Labneh');
    await list.waitFor(wait);
    await field().press('ArrowUp');
    assert.equal(await list.getByRole('option', { selected: true }).locator('span').textContent(), labneh.at(-1).name);
    await field().press('Escape');
    await list.waitFor({ state: 'detached', ...wait });

    await typeInto('qqqzzz');
    await toast('No product has the code or name “qqqzzz”.').waitFor(wait);
    await entry(labneh[1].name)
      .getByRole('button', { name: `Remove ${labneh[1].name}` })
      .click();
  });

  test('waste is sent entry by entry; the refused one stays on the list and the message names it', async () => {
    const [first, second, third] = labneh;
    await openFromMenu('/quick-waste');
    await page.getByRole('heading', { name: 'Quick Waste' }).waitFor(wait);
    await page.getByText('No waste items added yet. Scan a barcode to begin.').waitFor(wait);
    for (const product of [first, second, third]) await typeInto(product.sku);
    await quantityBecomes(third.name, '1');
    await typeInto(first.sku);
    await quantityBecomes(first.name, '2');
    await page.getByText('4 Quantity').waitFor(wait);
    await quantity(second.name).fill('0');
    await page.getByRole('button', { name: 'Submit Waste' }).click();
    await entry(second.name).getByText('Quantity must be greater than 0').waitFor(wait);
    assert.equal(await submitted('production.waste.record'), 0);

    await quantity(second.name).fill('1');
    await entry(third.name)
      .getByRole('combobox', { name: `Reason for ${third.name}` })
      .selectOption('expired');
    await entry(third.name)
      .getByRole('textbox', { name: `Notes for ${third.name}` })
      .fill('  past its date  ');
    const refusal = 'This batch is held for inspection.';
    await stand.server.control('POST', 'waste-refusal', { variantId: second.id, message: refusal });
    const stockBefore = await stockOf(first.id);
    await slowDown('production.waste.record', 3);
    await page.getByRole('button', { name: 'Submit Waste' }).dblclick();
    await toast(`Recorded 2 of 3. Not recorded, still on the list: ${second.name}`).waitFor(wait);
    await toast(refusal).waitFor(wait);
    await waitFor(async () => (await page.locator('.quick-stock-entry').count()) === 1, wait.timeout, 'the recorded entries to leave');
    await entry(second.name).waitFor(wait);
    const { waste } = await stand.server.control('GET', 'stock-book');
    assert.deepEqual(
      waste.map((w) => [w.variantId, w.quantity, w.reason, w.notes]),
      [
        [first.id, '2', 'damaged', null],
        [third.id, '1', 'expired', 'past its date'],
      ],
    );
    assert.equal(await submitted('production.waste.record'), 3, 'each entry once, the refused one included');
    assert.equal(await stockOf(first.id), stockBefore - 2);

    await stand.server.control('POST', 'waste-refusal', { variantId: second.id, message: null });
    await page.getByRole('button', { name: 'Submit Waste' }).click();
    await toast('Waste recorded successfully').waitFor(wait);
    await page
      .locator('.quick-stock-entry')
      .first()
      .waitFor({ state: 'detached', ...wait });
  });

  test("the sale's scan field asks for a barcode or SKU while the catalogue is hidden", async () => {
    await page.locator('a.frame-prominent').click();
    await waitForPath(page, '/sale');
    await page.getByRole('searchbox', { name: 'Search or scan a product' }).waitFor(wait);
    await page.getByRole('button', { name: 'Hide products' }).click();
    await page.getByRole('searchbox', { name: 'Scan barcode or enter SKU...' }).waitFor(wait);
    await page.getByRole('button', { name: 'Show products' }).click();
    await page.getByRole('searchbox', { name: 'Search or scan a product' }).waitFor(wait);
  });

  test('both screens in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await openFromMenu('/quick-count');
      await page.locator('.quick-stock-count').first().waitFor(wait);
      await typeInto(labneh[0].sku, anyField());
      await page.locator('.quick-stock-entry').first().waitFor(wait);
      await typeInto(labneh[1].sku, anyField());
      await page.locator('.quick-stock-entry').nth(1).waitFor(wait);
      await page.locator('.quick-stock-entry input[inputmode="decimal"]').nth(1).fill('');
      await page.locator('.quick-stock-submit').click();
      await page.locator('.quick-stock-problem').waitFor(wait);
      await page.locator('.quick-stock-count > button').first().click();
      await page.locator('.quick-stock-items').waitFor(wait);
      await typeInto('Labneh', anyField());
      await page.getByRole('listbox').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-quick-count.png`) });
      await anyField().press('Escape');

      await openFromMenu('/quick-waste');
      await page.locator('.quick-stock-empty').waitFor(wait);
      for (const product of labneh.slice(0, 3)) await typeInto(product.sku, anyField());
      await page.locator('.quick-stock-entry').nth(2).waitFor(wait);
      await page.locator('.quick-stock-entry input[inputmode="decimal"]').first().fill('0');
      await page.locator('.quick-stock-submit').click();
      await page.locator('.quick-stock-problem').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-quick-waste.png`) });
    }
  });
});
