// The cart panel through the browser bridge against the stand-in, on the
// till's own 1280x800 screen: after a reload in French and in Arabic its
// lines still have the room (the order's type and customer follow them);
// the density choice is kept and shows or hides each line's code; a line
// opens out to what stays on the shelf after the sale; Ctrl+Shift+N puts the
// note on the line the cashier is on; the last receipt can be asked for from
// the cart; the lines can be shown in lira; a return's pending credit shows in the totals; the screen's own
// right-click menu starts afresh once the cashier confirms. The steps build on
// one cart, in order.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand } from './harness.mjs';
import { reloadInLanguage, signInWithOpenShift } from './flows.mjs';

const wait = { timeout: 15000 };

describe('the cart panel', { timeout: 300000 }, () => {
  let stand, page, caller, products;
  const lines = () => page.locator('.cart-lines > li:not(.cart-line-pending)');
  const line = (name) => lines().filter({ hasText: name });
  const scanField = () => page.locator('[data-scan-field]');

  before(async () => {
    stand = await startStand();
    page = stand.page;
    caller = await signInWithOpenShift(stand);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Pantry' });
    products = items
      .filter((p) => p.variants.length === 1 && p.productType !== 'weighted' && !p.hasModifiers && p.variants[0].availableStock > 20)
      .slice(0, 4);
    assert.equal(products.length, 4, 'the demo has too few single-variant pantry goods');
    for (const product of products) {
      await scanField().fill(product.name);
      await page.locator(`button.product-tile[data-product-id="${product.id}"]`).first().click(wait);
      await line(product.name).waitFor(wait);
    }
    await scanField().fill('');
  });

  after(() => stopStand(stand));

  // Which lines of the cart are wholly in sight in its scrolled area, its buttons included.
  const wholeLinesInSight = () =>
    page.evaluate(() => {
      const body = document.querySelector('.cart-body').getBoundingClientRect();
      const banner = document.querySelector('.test-mode-banner')?.getBoundingClientRect().top ?? Infinity;
      const bottom = Math.min(body.bottom, banner);
      return [...document.querySelectorAll('.cart-lines > li')].filter((li) => {
        const box = li.getBoundingClientRect();
        return box.top >= body.top - 1 && box.bottom <= bottom + 1;
      }).length;
    });

  test('after a reload in French and in Arabic the lines open the cart and have the room, the order details after them', async () => {
    for (const language of ['fr', 'ar']) {
      await reloadInLanguage(page, language);
      await lines().nth(3).waitFor(wait);
      await page.locator('.cart-order-details .order-type-bar').waitFor(wait);
      const inSight = await wholeLinesInSight();
      assert.ok(inSight >= 2, `${language}: only ${inSight} whole lines in sight`);
      const order = await page.evaluate(() => {
        const body = document.querySelector('.cart-body');
        return [...body.children].map((child) => child.className);
      });
      assert.ok(
        order.indexOf('cart-lines') < order.indexOf('cart-order-details'),
        `${language}: the details come after the lines (${order.join(', ')})`,
      );
      // The pay buttons stay clear of the test-mode banner.
      const clear = await page.evaluate(() => {
        const checkout = document.querySelector('.cart-checkout').getBoundingClientRect();
        const banner = document.querySelector('.test-mode-banner')?.getBoundingClientRect().top ?? Infinity;
        return checkout.bottom <= banner && checkout.bottom <= window.innerHeight;
      });
      assert.ok(clear, `${language}: the checkout button is hidden under the banner`);
    }
    await reloadInLanguage(page, 'en');
    await lines().nth(3).waitFor(wait);
  });

  test('the compact density hides the codes and is kept on the device across a reload', async () => {
    const sku = products[0].variants[0].sku;
    await line(products[0].name).getByText(sku).waitFor(wait);
    await page.getByRole('button', { name: 'Compact' }).click();
    await line(products[0].name)
      .getByText(sku)
      .waitFor({ state: 'detached', ...wait });
    assert.equal(await page.evaluate(() => localStorage.getItem('pos:sale:cartDensity')), 'compact');
    await page.reload(wait);
    await lines().nth(3).waitFor(wait);
    assert.equal(await page.getByRole('button', { name: 'Compact' }).getAttribute('aria-pressed'), 'true');
    assert.equal(await line(products[0].name).getByText(sku).count(), 0);
    await page.getByRole('button', { name: 'Compact' }).click();
    await line(products[0].name).getByText(sku).waitFor(wait);
  });

  test('an opened line tells what stays on the shelf after the sale', async () => {
    const first = products[0];
    await line(first.name)
      .getByRole('button', { name: `Show more of ${first.name}` })
      .click();
    const stock = first.variants[0].availableStock;
    const badge = line(first.name).locator('.cart-stock-badge');
    await badge.waitFor(wait);
    assert.equal(await badge.getAttribute('title'), `${stock - 1} remaining after this sale`);
    await line(first.name)
      .getByRole('button', { name: `One more ${first.name}` })
      .click();
    await page.waitForFunction(
      ([selector, left]) => document.querySelector(selector)?.getAttribute('title') === `${left} remaining after this sale`,
      [`.cart-lines > li[aria-label="${first.name}"] .cart-stock-badge`, stock - 2],
      wait,
    );
    await line(first.name)
      .getByRole('button', { name: `Show less of ${first.name}` })
      .click();
    await badge.waitFor({ state: 'detached', ...wait });
  });

  test('Ctrl+Shift+N puts the note on the line the cashier is on, and asks which line when none is', async () => {
    await page.reload(wait);
    await lines().nth(3).waitFor(wait);
    await scanField().focus();
    await page.keyboard.press('Control+Shift+KeyN');
    await page.getByText('Choose the line first: ↑ / ↓ moves into the cart.').waitFor(wait);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction((name) => document.activeElement?.getAttribute('aria-label') === name, products[1].name, wait);
    await page.keyboard.press('Control+Shift+KeyN');
    const dialog = page.getByRole('dialog', { name: /Note for the kitchen/ });
    await dialog.waitFor(wait);
    await dialog.getByRole('textbox').fill('Gift wrap');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached', ...wait });
    await line(products[1].name).getByText('Gift wrap').waitFor(wait);
    const items = (await caller.query('pos.cart.get', { registerId: 'reg_front' })).items;
    assert.deepEqual(
      items.map((item) => item.note),
      [null, 'Gift wrap', null, null],
    );
  });

  test("the receipt button beside Checkout asks for the shift's last receipt", async () => {
    const asked = page.evaluate(
      () =>
        new Promise((resolve) => {
          // Heard on the way to the sale screen, which still takes it.
          const stop = window.__tivraBus.register('pos:print-last-receipt', () => {
            stop();
            resolve(true);
            return false;
          });
        }),
    );
    await page.getByRole('button', { name: 'Print last receipt' }).click();
    assert.equal(await asked, true);
  });

  test('the lines can be shown in lira; the total then reads lira first and the choice is kept for the printed lines', async () => {
    const switcher = page.getByRole('radiogroup', { name: 'Currency of the lines' });
    await switcher.getByRole('radio', { name: 'LBP' }).click();
    const { items, exchangeRateUsdToLbp: rate } = await caller.query('pos.cart.get', { registerId: 'reg_front' });
    const first = items[0];
    const lira = Math.round(Number(first.unitPriceUsd) * first.quantity * rate).toLocaleString('en-US');
    await line(first.productName)
      .locator('.cart-line-total', { hasText: `${lira} LBP` })
      .waitFor(wait);
    assert.match(await page.locator('[data-total]').textContent(), /LBP$/);
    assert.equal(await page.locator('.cart-total-second dt').first().textContent(), 'USD');
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('pos:sale:till-line-currency')));
    assert.equal(kept.state.line, 'secondary');
    await switcher.getByRole('radio', { name: 'USD' }).click();
    await line(first.productName).locator('.cart-line-total', { hasText: '$' }).waitFor(wait);
  });

  test("a pending return's credit shows on the screen and is taken off the total", async () => {
    const pending = { id: 'ret_7', returnNumber: 'R-0007', refundAmountUsd: '5.00', creditLbp: null, originalTransactionId: 'txn_1' };
    await stand.server.control('POST', 'script', { procedure: 'pos.returns.getPending', result: pending });
    try {
      await page.reload(wait);
      await page.getByText(/Exchange in progress/).waitFor(wait);
      const { totalUsd } = await caller.query('pos.cart.get', { registerId: 'reg_front' });
      const due = (Number(totalUsd) - 5).toFixed(2);
      const row = page.locator('.cart-total-row', { hasText: 'Amount Due' });
      await row.waitFor(wait);
      assert.equal(await row.locator('dd').textContent(), `$${due}`);
      assert.equal(await page.locator('.cart-total-row', { hasText: 'Exchange Credit' }).locator('dd').textContent(), '-$5.00');
    } finally {
      await stand.server.control('DELETE', 'script?procedure=pos.returns.getPending');
    }
  });

  test("the screen's right-click menu starts a new sale only once the cashier confirms", async () => {
    const menu = page.getByRole('menu', { name: 'Sale actions' });
    await page.locator('.catalogue-chips').click({ button: 'right', position: { x: 4, y: 4 } });
    await menu.waitFor(wait);
    assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), ['New Sale', 'Hold Order', 'All Held Orders', 'Open Cash Drawer']);
    await menu.getByRole('menuitem', { name: 'New Sale' }).click();
    const ask = page.getByRole('dialog', { name: 'Discard this sale?' });
    await ask.getByText('4 items in the cart will be removed. This cannot be undone.').waitFor(wait);
    await ask.getByRole('button', { name: 'Cancel' }).click();
    await ask.waitFor({ state: 'detached', ...wait });
    assert.equal((await caller.query('pos.cart.get', { registerId: 'reg_front' })).items.length, 4);
    await page.locator('.catalogue-chips').click({ button: 'right', position: { x: 4, y: 4 } });
    await menu.getByRole('menuitem', { name: 'New Sale' }).click();
    await ask.getByRole('button', { name: 'Discard and start new' }).click();
    await ask.waitFor({ state: 'detached', ...wait });
    await page.getByText('Scan an item to begin').waitFor(wait);
    assert.equal((await caller.query('pos.cart.get', { registerId: 'reg_front' })).items.length, 0);
  });
});
