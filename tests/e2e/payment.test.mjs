// The payment dialog through the browser bridge against the stand-in: a
// shift is opened through the stand-in's procedures and the cashier signs
// in; each test rings up a product by its code and pays for it: cash in
// dollars with change in lira (its receipt with the shop's rounding), a split of card and lira cash, an account
// sale with a part paid now, an account sale for a customer on credit hold
// that a supervisor approves, loyalty points taken off, a retry after the
// stand-in took a payment and lost the answer, and a double press. The
// stand-in's own record of the sales it took says what was charged.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { callsOf, startStand, stopStand } from './harness.mjs';
import { openPayment, openShiftOnStand, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn } from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.PAYMENT_SHOTS ?? null;
const supervisor = { id: 'usr_manager', pin: '582914' };

describe('the payment dialog', { timeout: 300000 }, () => {
  let stand, page, caller, product;
  const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
  const dialog = () => page.getByRole('dialog', { name: 'Payment' });
  const sales = () => stand.server.control('GET', 'payments');
  const paymentCalls = async () => callsOf(await stand.server.log(), 'pos.processPayment').filter((entry) => entry.method === 'POST');
  const requestIdOf = (entry) => /"clientRequestId":"([^"]+)"/.exec(JSON.stringify(entry.input))?.[1];

  async function ringUp() {
    await scanField().fill(product.variants[0].barcode);
    await scanField().press('Enter');
    await page.locator('.cart-lines > li:not(.cart-line-pending)').first().waitFor(wait);
    await openPayment(page);
  }

  // A paid sale shows its receipt, read from the sale the payment made;
  // "New Sale" starts the next one.
  async function paid() {
    await dialog().waitFor({ state: 'detached', ...wait });
    const receipt = page.getByRole('dialog', { name: 'Receipt' });
    await receipt.getByText(product.name, { exact: false }).first().waitFor(wait);
    await receipt.getByRole('button', { name: 'New Sale' }).click();
    await receipt.waitFor({ state: 'detached', ...wait });
    await page
      .locator('.cart-lines > li')
      .first()
      .waitFor({ state: 'detached', ...wait });
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Dairy & Eggs' });
    product = items.find((p) => p.variants.length === 1 && p.variants[0].barcode && Number(p.variants[0].priceUsd) < 20);
    assert.ok(product, 'a demo product with a barcode under $20');
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
    await scanField().waitFor(wait);
  });

  after(() => stopStand(stand));

  test('cash in dollars with the change in lira', async () => {
    await ringUp();
    await dialog().getByLabel('Amount tendered (optional)').fill('50');
    await dialog().getByRole('group', { name: 'Give change in' }).getByRole('button', { name: 'Lira' }).click();
    await dialog().getByTestId('payment-change').filter({ hasText: 'LBP' }).waitFor(wait);
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    // The lira handed back are not worth the dollars owed to the cent: the
    // receipt shows the shop's rounding as its own row, and the leg and the
    // total at what the cash kept.
    const receipt = page.getByRole('dialog', { name: 'Receipt' });
    await receipt.getByText('Rounding').waitFor(wait);
    const [sale] = await sales();
    const paper = await caller.query('pos.receipt', { transactionId: sale.id });
    assert.notEqual(paper.roundingUsd, 0, 'this tender shows a rounding');
    const dollars = (n) => `$${n.toFixed(2)}`;
    const rows = await receipt.locator('.receipt-totals > div').allTextContents();
    assert.ok(rows.includes(`Rounding${dollars(paper.roundingUsd)}`), rows.join(' | '));
    assert.ok(rows.includes(`Total${dollars(paper.totalUsd)}`), rows.join(' | '));
    assert.ok(rows.includes(`CASH${dollars(paper.totalUsd)}`), rows.join(' | '));
    assert.ok(
      rows.some((row) => row.startsWith('Change') && row.includes('LBP')),
      rows.join(' | '),
    );
    await paid();
    assert.equal(sale.paymentMethod, 'cash');
    assert.deepEqual(
      sale.payments.map((p) => [p.method, p.currency, p.amountNative, p.changeCurrency]),
      [['cash', 'USD', '50', 'LBP']],
    );
  });

  test('a split of card dollars and lira cash', async () => {
    await ringUp();
    await dialog().getByRole('button', { name: 'Split Payment' }).click();
    await dialog().getByRole('button', { name: 'CARD' }).click();
    await dialog().getByLabel('Amount (USD)').fill('1');
    await dialog().getByRole('button', { name: 'Add Split' }).click();
    await dialog().getByRole('button', { name: 'CASH' }).click();
    await dialog().getByRole('group', { name: 'Paid in' }).getByRole('button', { name: 'Lira' }).click();
    await dialog().getByRole('button', { name: 'Fill Remaining' }).click();
    await dialog().getByRole('button', { name: 'Add Split' }).click();
    await dialog().getByTestId('payment-remaining').filter({ hasText: '$0.00' }).waitFor(wait);
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    await paid();
    const sale = (await sales()).at(-1);
    assert.deepEqual(
      sale.payments.map((p) => [p.method, p.currency]),
      [
        ['card', 'USD'],
        ['cash', 'LBP'],
      ],
    );
  });

  test('a split of lira cash and dollar cash gives the change of the dollars handed over', async () => {
    // Enough on the order that a million lira leaves dollars to pay.
    const price = Number(product.variants[0].priceUsd);
    const quantity = Math.ceil(25 / price);
    await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId: product.variants[0].id, quantity: quantity - 1 });
    await ringUp();
    await dialog().getByRole('button', { name: 'Split Payment' }).click();
    await dialog().getByRole('group', { name: 'Paid in' }).getByRole('button', { name: 'Lira' }).click();
    await dialog().getByLabel('Amount (LBP)').fill('1,000,000');
    await dialog().getByRole('button', { name: 'Add Split' }).click();
    await dialog().getByTestId('payment-remaining').filter({ hasText: '$' }).waitFor(wait);
    // What remains is the next leg's: no word yet of what the last one must be.
    assert.equal(await dialog().getByText('The last payment must be').count(), 0);
    await dialog().getByRole('group', { name: 'Paid in' }).getByRole('button', { name: 'Dollars' }).click();
    await dialog().getByRole('button', { name: 'Fill Remaining' }).click();
    const remaining = await dialog().getByLabel('Amount (USD)').inputValue();
    await dialog().getByLabel('Amount Tendered').fill('50');
    await dialog().getByRole('button', { name: 'Add Split' }).click();
    const change = (50 - Number(remaining)).toFixed(2);
    await dialog()
      .getByTestId('payment-leg-change')
      .filter({ hasText: `$${change}` })
      .waitFor(wait);
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    const receipt = page.getByRole('dialog', { name: 'Receipt' });
    await receipt.getByText(`$${change}`).first().waitFor(wait);
    await paid();
    const sale = (await sales()).at(-1);
    assert.deepEqual(
      sale.payments.map((p) => [p.method, p.currency, p.amountNative, p.amountTendered ?? null]),
      [
        ['cash', 'LBP', '1000000', null],
        ['cash', 'USD', '50.00', 50],
      ],
    );
    const paper = await caller.query('pos.receipt', { transactionId: sale.id });
    const dollars = paper.paymentSplits.at(-1);
    assert.deepEqual([dollars.tenderedNative, dollars.changeGiven], [50, Number(change)]);
  });

  test('a tender typed the French way is twelve and a half, and a stray comma is refused in English', async () => {
    await ringUp();
    const tendered = dialog().getByLabel('Amount tendered (optional)');
    await tendered.fill('12,50');
    await dialog().getByText('Enter the amount with at most two decimals, like 12.25.').waitFor(wait);
    assert.equal(await dialog().getByTestId('payment-change').count(), 0, 'no change worked out from 1,250');
    assert.ok(await dialog().getByRole('button', { name: 'Complete Payment' }).isDisabled());
    await page.keyboard.press('Escape');
    await reloadInLanguage(page, 'fr');
    try {
      await page.locator('.cart-lines > li').first().waitFor(wait);
      await page.locator('.cart-checkout').click(wait);
      await page.locator('.payment-tender input').fill('20,50');
      const due = Number(product.variants[0].priceUsd);
      // The change of twenty and a half, however the dialog writes its dollars.
      const [whole, cents] = (20.5 - due).toFixed(2).split('.');
      await page
        .getByTestId('payment-change')
        .filter({ hasText: new RegExp(`${whole}[.,]${cents}`) })
        .waitFor(wait);
      await page.locator('.payment-footer .chooser-primary').click();
      await page.locator('.receipt-totals').first().waitFor(wait);
      const sale = (await sales()).at(-1);
      assert.equal(Number(sale.amountTendered), 20.5);
      await page.locator('.till-dialog-actions .is-primary').click();
    } finally {
      await reloadInLanguage(page, 'en');
    }
    await page
      .locator('.cart-lines > li')
      .first()
      .waitFor({ state: 'detached', ...wait });
  });

  test('on account with a part paid now', async () => {
    await caller.mutate('pos.cart.setCustomer', { registerId: 'reg_front', customerId: 'cus_nour' });
    await ringUp();
    await dialog().getByRole('button', { name: 'On Account' }).click();
    await dialog().getByRole('button', { name: 'Yes, part of it was paid' }).click();
    await dialog().getByLabel('Paid now').fill('1');
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    await paid();
    const sale = (await sales()).at(-1);
    assert.equal(sale.customerId, 'cus_nour');
    assert.deepEqual(
      sale.payments.map((p) => [p.method, Number(p.amountUsd)]),
      [
        ['cash', 1],
        ['cod', Number(sale.totalUsd) - 1],
      ],
    );
  });

  test('an account sale for a customer on credit hold goes through once, when a supervisor approves it', async () => {
    const before = (await sales()).length;
    const callsBefore = (await paymentCalls()).length;
    await caller.mutate('pos.cart.setCustomer', { registerId: 'reg_front', customerId: 'cus_fouad' });
    await ringUp();
    await dialog().getByRole('button', { name: 'On Account' }).click();
    await dialog().getByText('Fouad Rizk').waitFor(wait);
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    const approval = page.getByRole('dialog', { name: 'Supervisor Override Required' });
    await approval.getByText('This customer is on credit hold or over their credit limit.').waitFor(wait);
    await approval.getByText('Fouad Rizk is on credit hold: Two invoices overdue.').waitFor(wait);
    assert.equal((await sales()).length, before, 'refused until approved');
    await approval.getByPlaceholder('Enter supervisor PIN').fill(supervisor.pin);
    await approval.getByPlaceholder('Why is this needed?').fill('pays on Friday');
    await approval.getByRole('button', { name: 'Approve Override' }).click();
    await paid();
    assert.equal((await sales()).length, before + 1, 'taken once');
    const sale = (await sales()).at(-1);
    assert.deepEqual([sale.customerId, sale.paymentMethod, sale.creditApprovedBy], ['cus_fouad', 'cod', supervisor.id]);
    const sent = (await paymentCalls()).slice(callsBefore);
    assert.equal(sent.length, 2, 'refused, then approved');
    assert.equal(requestIdOf(sent[0]), requestIdOf(sent[1]), 'the remembered request, sent again');
  });

  test('loyalty points taken off the sale and the card', async () => {
    await caller.mutate('pos.cart.setCustomer', { registerId: 'reg_front', customerId: 'cus_nour' });
    const { pointsBalance } = await caller.query('loyalty.card.getByCustomer', { customerId: 'cus_nour' });
    // Enough on the order that 200 points ($2.00) leave something to pay.
    await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId: product.variants[0].id, quantity: 5 });
    await ringUp();
    const points = dialog().getByRole('spinbutton', { name: 'Redeem Points' });
    await points.fill('200');
    await dialog().getByTestId('payment-loyalty-credit').filter({ hasText: '= $2.00 credit' }).waitFor(wait);
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    await paid();
    const sale = (await sales()).at(-1);
    assert.equal(sale.loyaltyPointsRedeemed, 200);
    assert.equal(Number(sale.amountTendered), Math.round((Number(sale.totalUsd) - 2) * 100) / 100);
    assert.equal((await caller.query('loyalty.card.getByCustomer', { customerId: 'cus_nour' })).pointsBalance, pointsBalance - 200);
  });

  test('a payment taken whose answer was lost is retried with its id and charged once', async () => {
    const before = (await sales()).length;
    const callsBefore = (await paymentCalls()).length;
    await stand.server.control('POST', 'payment', { answersLost: 1 });
    await ringUp();
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    await dialog().getByRole('alert').filter({ hasText: 'The server did not answer in time' }).waitFor(wait);
    assert.equal((await sales()).length, before + 1, 'the stand-in took it');
    await dialog().getByRole('button', { name: 'Complete Payment' }).click();
    await paid();
    assert.equal((await sales()).length, before + 1, 'and took it once');
    const ids = (await paymentCalls()).slice(callsBefore).map(requestIdOf);
    assert.equal(ids.length, 2);
    assert.equal(ids[0], ids[1]);
    assert.equal(ids[0], (await sales()).at(-1).clientRequestId);
  });

  test('a double press sends one payment', async () => {
    const before = (await sales()).length;
    const callsBefore = (await paymentCalls()).length;
    await stand.server.control('POST', 'script', { procedure: 'pos.processPayment', kind: 'mutation', delayMs: 800, times: 1 });
    await ringUp();
    const complete = dialog().getByRole('button', { name: 'Complete Payment' });
    await complete.evaluate((button) => {
      button.click();
      button.click();
    });
    await paid();
    assert.equal((await paymentCalls()).length - callsBefore, 1);
    assert.equal((await sales()).length, before + 1);
  });

  test('the credit override and the loyalty block in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.cart-panel').waitFor(wait);
      await caller.mutate('pos.cart.clear', { registerId: 'reg_front' });
      await caller.mutate('pos.cart.setCustomer', { registerId: 'reg_front', customerId: 'cus_nour' });
      await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId: product.variants[0].id, quantity: 3 });
      await page.reload(wait);
      await page.locator('.cart-lines > li').first().waitFor(wait);
      await page.locator('.cart-checkout').click(wait);
      await page.locator('.payment-loyalty input').waitFor(wait);
      await page.locator('.payment-loyalty input').fill('250');
      await page.getByTestId('payment-loyalty-credit').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-payment-loyalty.png`) });
      await page.keyboard.press('Escape');
      await caller.mutate('pos.cart.setCustomer', { registerId: 'reg_front', customerId: 'cus_fouad' });
      await page.reload(wait);
      await page.locator('.cart-lines > li').first().waitFor(wait);
      await page.locator('.cart-checkout').click(wait);
      await page.locator('.payment-methods button').nth(2).click(wait);
      await page.locator('.payment-footer .chooser-primary').click();
      await page.locator('dialog.chooser input[type="password"]').waitFor(wait);
      await page.locator('dialog.chooser input[type="password"]').fill('58');
      await page.locator('dialog.chooser textarea').fill('pays on Friday');
      await page.screenshot({ path: join(shots, `${language}-payment-credit.png`) });
      await page.locator('.approval-limit').locator('xpath=ancestor::dialog').locator('.chooser-secondary').click();
      await page.keyboard.press('Escape');
    }
    await reloadInLanguage(page, 'en');
  });
});
