// Every state of the payment dialog and of the shift's dialogs fits the
// till's own window (1280 by 800) and a smaller one (1024 by 768), in
// English, French and Arabic: every button and field of the dialog on top
// can be seen and reached without scrolling anything, and the dialog's
// actions are on screen. The tour goes by the screens' structure, not their
// words, so one tour serves every language. With TIVRA_E2E_SHOTS naming a
// folder, each state is also saved there as a picture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand } from './harness.mjs';
import { demo, pairWithCode, reloadInLanguage, settleAfterPinSignIn, signInWithTile, standCaller, waitForPath } from './flows.mjs';

const SIZES = [
  [1280, 800],
  [1024, 768],
];
const shots = process.env.TIVRA_E2E_SHOTS;
const wait = { timeout: 15000 };
// A manager, who may close the shift as well as take payments.
const karim = { name: 'Karim Nassar', pin: '582914' };

// What of the dialog on top cannot be seen as it stands, as sentences. An
// element counts as seen when it lies inside the window and inside the
// visible part of every box around it that clips or scrolls.
function hiddenControls(page) {
  return page.evaluate(() => {
    const problems = [];
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    const shown = (el) => {
      const style = getComputedStyle(el);
      const box = el.getBoundingClientRect();
      return style.visibility !== 'hidden' && style.display !== 'none' && box.width > 1 && box.height > 1;
    };
    const name = (el) =>
      `${el.tagName.toLowerCase()} "${(el.getAttribute('aria-label') || el.textContent || el.getAttribute('placeholder') || '')
        .trim()
        .slice(0, 40)}"`;
    const inside = (box, frame) =>
      box.top >= frame.top - 1 && box.left >= frame.left - 1 && box.bottom <= frame.bottom + 1 && box.right <= frame.right + 1;
    const layers = [...document.querySelectorAll('dialog[open], .mantine-Modal-content')];
    const layer = layers.pop() ?? document.body;
    // The dialog on top lies above the page: only the boxes from it inwards clip what it holds.
    const clippedBy = (el) => {
      for (let up = el.parentElement; up && up !== document.body; up = up.parentElement) {
        const style = getComputedStyle(up);
        const clips = style.overflowY !== 'visible' || style.overflowX !== 'visible';
        if (clips && !inside(el.getBoundingClientRect(), up.getBoundingClientRect())) return up;
        if (up === layer) break;
      }
      return null;
    };
    const view = { top: 0, left: 0, bottom: height, right: width };
    for (const el of layer.querySelectorAll('button, a[href], input, select, textarea')) {
      if (!shown(el)) continue;
      const box = el.getBoundingClientRect();
      const where = `(${Math.round(box.left)},${Math.round(box.top)} to ${Math.round(box.right)},${Math.round(box.bottom)})`;
      if (!inside(box, view)) problems.push(`${name(el)} lies outside the window ${where}`);
      else if (clippedBy(el)) problems.push(`${name(el)} is scrolled out of .${clippedBy(el).className.split(' ')[0]} ${where}`);
    }
    if (document.documentElement.scrollWidth > width + 1) problems.push('the page scrolls sideways');
    return problems;
  });
}

describe("the payment and shift dialogs fit the till's window", { timeout: 600000, concurrency: true }, () => {
  for (const language of ['en', 'fr', 'ar']) {
    describe(`in ${language}`, { concurrency: 1 }, () => {
      let stand, caller, product;
      const problems = [];
      const page = () => stand.page;
      const pay = () => page().locator('dialog[open] .payment-body');

      async function check(label) {
        for (const [width, height] of SIZES) {
          await page().setViewportSize({ width, height });
          await page().evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
          for (const problem of await hiddenControls(page())) problems.push(`${label} at ${width}x${height}: ${problem}`);
          if (shots) {
            mkdirSync(shots, { recursive: true });
            await page().screenshot({ path: join(shots, `${language}-${label}-${width}.png`) });
          }
        }
        await page().setViewportSize({ width: 1280, height: 800 });
      }

      // A fresh order worth about $30, so a million lira leaves dollars to pay, and the dialog open on it.
      async function checkout() {
        await caller.mutate('pos.cart.clear', { registerId: 'reg_front' });
        const quantity = Math.ceil(30 / Number(product.variants[0].priceUsd));
        await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId: product.variants[0].id, quantity });
        await page().reload(wait);
        await page().locator('.cart-lines > li').first().waitFor(wait);
        await page().locator('.cart-checkout').click(wait);
        await pay().waitFor(wait);
      }

      before(async () => {
        stand = await startStand();
        await page().setViewportSize({ width: 1280, height: 800 });
        await waitForPath(page(), '/pair');
        await pairWithCode(page(), demo.boundCode);
        await signInWithTile(page(), karim);
        await waitForPath(page(), '/sale');
        await settleAfterPinSignIn(page(), karim);
        await reloadInLanguage(page(), language);
        caller = await standCaller(stand.server);
        const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Dairy & Eggs' });
        product = items.find((p) => p.variants.length === 1 && p.variants[0].barcode && Number(p.variants[0].priceUsd) < 20);
        assert.ok(product, 'a demo product with a barcode under $20');
      });
      after(() => stopStand(stand));

      test('opening the shift', async () => {
        const fields = page().locator('.shift-card input');
        await fields.first().waitFor(wait);
        await check('shift-open');
        await fields.nth(0).fill('115');
        await fields.nth(1).fill('900000');
        await page().locator('.shift-card button[type=submit]').click();
        // The float differs from the books in both currencies: the float check asks of each.
        for (const currency of ['dollars', 'lira']) {
          const asked = page().locator('.shift-dialog');
          await asked.waitFor(wait);
          await check(`float-check-${currency}`);
          await asked.locator('.shift-dialog-actions button').first().click();
        }
        await page()
          .locator('.shift-dialog')
          .waitFor({ state: 'detached', ...wait });
      });

      test('a single payment: cash, lira, card and on account', async () => {
        await checkout();
        await check('pay-cash');
        await pay().locator('.payment-tender input').fill('12.345');
        await pay().locator('.chooser-error').waitFor(wait);
        await check('pay-cash-refused');
        await pay().locator('.payment-tender input').fill('50');
        await pay().getByTestId('payment-change').waitFor(wait);
        await check('pay-cash-change');
        await pay().locator('.payment-currency').first().locator('button').nth(1).click();
        await pay().locator('.payment-tender input').fill('');
        await check('pay-lira');
        await pay().locator('.payment-methods button').nth(1).click();
        await check('pay-card');
        await caller.mutate('pos.cart.setCustomer', { registerId: 'reg_front', customerId: 'cus_nour' });
        await page().keyboard.press('Escape');
        await page().reload(wait);
        await page().locator('.cart-checkout').click(wait);
        await pay().locator('.payment-methods button').nth(2).click();
        await pay().locator('.payment-tender .chooser-secondary').click();
        await pay().locator('.payment-tender input').fill('10');
        await check('pay-account-part');
        await page().keyboard.press('Escape');
        await caller.mutate('pos.cart.setCustomer', { registerId: 'reg_front', customerId: null });
      });

      test('a split payment: empty, one leg with the next one typed, and settled', async () => {
        await checkout();
        await pay().locator('.payment-split-toggle').click();
        const form = pay().locator('.payment-leg-form');
        await form.waitFor(wait);
        await check('split-empty');
        await form.locator('.payment-currency button').nth(1).click();
        await form.locator('input').first().fill('1000000');
        await form.locator('.payment-quick .chooser-primary').click();
        await pay().locator('.payment-legs li').waitFor(wait);
        await form.locator('.payment-currency button').nth(0).click();
        await form.locator('.payment-quick .chooser-secondary').click();
        await form.locator('input').nth(1).fill('50');
        await check('split-next-leg');
        await form.locator('.payment-quick .chooser-primary').click();
        await pay().getByTestId('payment-leg-change').waitFor(wait);
        await check('split-settled');
        await page().keyboard.press('Escape');
        await pay().waitFor({ state: 'detached', ...wait });
      });

      test('closing the shift: the count and the summary', async () => {
        await page().locator('.frame-end-shift').click();
        const dialog = page().locator('.close-dialog');
        const totals = dialog.locator('.shift-field input');
        await totals.nth(1).waitFor(wait);
        await check('close-count');
        await totals.nth(0).fill('100');
        await totals.nth(1).fill('0');
        await dialog.locator('.shift-dialog-actions button').last().click();
        await dialog.locator('.close-variance').waitFor(wait);
        await check('close-summary');
        await dialog.locator('.shift-dialog-actions button').first().click();
        await totals.nth(1).waitFor(wait);
        await dialog.locator('.shift-dialog-actions button').first().click();
        await dialog.waitFor({ state: 'detached', ...wait });
      });

      test('nothing of a dialog lay out of sight', () => {
        assert.deepEqual(problems, []);
      });
    });
  }
});
