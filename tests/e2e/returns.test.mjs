// Returns at the till through the browser bridge against the stand-in: one
// of three orange juices bought for 10.00 comes back three times (F5, then
// "New Return") and refunds 3.33, 3.34 and 3.33, on screen and on the
// receipt the virtual printer decodes; an exchange leaves its credit for the
// next sale, which spends it, or becomes a refund; a refund above the
// cashier's limit waits for a supervisor; a voided sale is refused in words. The sales
// are rung through the stand-in. With RETURNS_SHOTS naming a folder, each
// step and the return's paper are saved there in English, French and Arabic
// at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { openPayment, openShiftOnStand, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn, waitForPath } from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = { timeout: 15000 };
const shots = process.env.RETURNS_SHOTS ?? null;
const reg = { registerId: 'reg_front' };

describe('returns at the till', { timeout: 300000 }, () => {
  let stand, page, caller, printer, out, juice;
  const card = () => page.locator('.returns-card');
  const button = (name) => card().getByRole('button', { name, exact: true });

  /** Rings the juices (a fixed discount off the line, when given) and takes cash for them; answers the sale's number. */
  async function sell(quantity, discountUsd) {
    const cart = await caller.mutate('pos.cart.addItem', { ...reg, variantId: juice.id, quantity });
    if (discountUsd) {
      const line = cart.items[0];
      await caller.mutate('discount.applyLineDiscount', {
        ...reg,
        variantId: juice.id,
        itemId: line.itemId,
        type: 'fixed',
        value: discountUsd,
      });
    }
    const sale = await stand.server.control('POST', 'sale', { ...reg });
    return sale.transactionNumber;
  }

  async function find(number) {
    await page.getByPlaceholder('INV-000123 or transaction number...').fill(number);
    await button('Search').click();
    await card().getByText('Transaction Found').waitFor(wait);
  }

  /** Takes one juice back as a refund and answers the amount the last step shows. */
  async function returnOne(number) {
    await find(number);
    await button('Start Return').click();
    await card().getByRole('checkbox', { name: 'Fresh orange juice' }).check();
    const fewer = card().getByRole('button', { name: 'One fewer Fresh orange juice' });
    while (await fewer.isVisible()) {
      if ((await card().locator('.returns-stepper bdi').textContent()).startsWith('1 ')) break;
      await fewer.click();
    }
    await button('Continue').click();
    // Two presses in one moment record one return.
    await button('Process Return').dblclick();
    await card().getByText('Return Processed').waitFor(wait);
    return (await page.getByTestId('returns-complete-amount').textContent()).trim();
  }

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-returns-'));
    printer = await startVirtualPrinter(out);
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', search: 'orange juice' });
    juice = items.find((p) => p.name === 'Fresh orange juice').variants[0];
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
    // The virtual printer takes the till's receipts.
    await page.evaluate((address) => {
      const at = { id: 'vp', name: 'Virtual', connection: { type: 'network', address }, paperWidth: null, copies: 1, language: null };
      localStorage.setItem(
        'pos_printer',
        JSON.stringify({ state: { assignments: { receipt: at }, openCashDrawerOnReceipt: true }, version: 0 }),
      );
    }, `127.0.0.1:${printer.port}`);
    await page.reload(wait);
    await page.getByRole('searchbox', { name: 'Search or scan a product' }).waitFor(wait);
  });

  after(async () => {
    await stopStand(stand);
    await printer?.stop();
    rmSync(out, { recursive: true, force: true });
  });

  test('one of three juices bought for 10.00, returned three times, refunds 3.33, 3.34 and 3.33 on screen and on paper', async () => {
    const number = await sell(3, 0.5);
    await page.keyboard.press('F5');
    await waitForPath(page, '/returns');
    const refunds = [];
    for (let i = 0; i < 3; i++) {
      const before = keptJobs(out).filter((job) => job.heightDots > 0).length;
      refunds.push(await returnOne(number));
      await waitFor(() => keptJobs(out).filter((job) => job.heightDots > 0).length > before, 15000, "the return's receipt on paper");
      const paper = keptJobs(out)
        .filter((job) => job.heightDots > 0)
        .at(-1);
      assert.deepEqual(paper.problems, []);
      assert.equal(paper.cuts, 1);
      if (shots) copyFileSync(join(out, `job-${String(paper.job).padStart(4, '0')}.png`), join(shots, `return-${i + 1}-paper.png`));
      await button('New Return').click();
    }
    assert.deepEqual(
      refunds.map((text) => /\$(\d+\.\d\d)/.exec(text)?.[1]),
      ['3.33', '3.34', '3.33'],
    );
    // What the paper printed: each return's own receipt, fetched once, with its refund.
    const { items } = await caller.query('pos.returns.lookupOrder', { transactionNumber: number });
    assert.deepEqual(
      items.map((item) => item.returnedQuantity),
      [3],
      'three returns of one, none twice',
    );
    const receipts = callsOf(await stand.server.log(), 'pos.receipt').filter(
      (entry) => entry.method === 'GET' && JSON.stringify(entry.input).includes('ret_'),
    );
    assert.equal(receipts.length, 3, 'one receipt fetched for each return, none twice');
    await find(number);
    await card().getByText('All items in this transaction have already been returned.').waitFor(wait);
    assert.ok(await button('Start Return').isDisabled());
  });

  test('an exchange leaves its credit for the next sale, which spends it', async () => {
    const number = await sell(2);
    await page.evaluate((n) => {
      window.history.pushState({}, '', `/returns?sale=${encodeURIComponent(n)}`);
      window.dispatchEvent(new PopStateEvent('popstate'));
    }, number);
    await card().getByText('Transaction Found').waitFor(wait);
    await button('Start Return').click();
    await card().getByRole('checkbox', { name: 'Fresh orange juice' }).check();
    await card().getByRole('button', { name: 'One fewer Fresh orange juice' }).click();
    await button('Continue').click();
    await button('Exchange').click();
    await button('Process Return & Exchange').click();
    await card().getByText('Items have been returned to inventory. Select the replacement items on the sale screen.').waitFor(wait);
    const exchange = await caller.query('pos.returns.getPending', reg);
    assert.equal(exchange.refundAmountUsd, '3.50');
    await button('Continue to Exchange Sale').click();
    await waitForPath(page, '/sale');
    await page.getByText(exchange.returnNumber, { exact: false }).first().waitFor(wait);
    await caller.mutate('pos.cart.addItem', { ...reg, variantId: juice.id, quantity: 2 });
    await page.reload(wait);
    await page.locator('.cart-lines > li').first().waitFor(wait);
    const dialog = await openPayment(page);
    await dialog.getByText(`Exchange Credit (${exchange.returnNumber})`).waitFor(wait);
    if (shots) await page.screenshot({ path: join(shots, 'en-5-exchange-payment.png') });
    await dialog.getByRole('button', { name: /^Pay / }).click();
    await page.getByRole('dialog', { name: 'Receipt' }).getByRole('button', { name: 'New Sale' }).click();
    assert.equal(await caller.query('pos.returns.getPending', reg), null, 'the credit is spent');
    const payment = callsOf(await stand.server.log(), 'pos.processPayment').at(-1);
    assert.match(JSON.stringify(payment.input), new RegExp(`"exchangeReturnId":"${exchange.id}"`));
  });

  test("a refund above the cashier's limit goes through once a supervisor approves it", async () => {
    const cart = await caller.mutate('pos.cart.addItem', { ...reg, variantId: juice.id, quantity: 20 });
    assert.equal(cart.totalUsd, '70.00');
    const { transactionNumber } = await stand.server.control('POST', 'sale', { ...reg });
    await page.keyboard.press('F5');
    await waitForPath(page, '/returns');
    await find(transactionNumber);
    await button('Start Return').click();
    await card().getByRole('checkbox', { name: 'Fresh orange juice' }).check();
    await button('Continue').click();
    await button('Process Return').click();
    const approval = page.getByRole('dialog', { name: 'Supervisor Override Required' });
    await approval.getByText('A refund of $70.00 exceeds your limit of $50.00.').waitFor(wait);
    await approval.getByText(/Return of \$70\.00/).waitFor(wait);
    if (shots) await page.screenshot({ path: join(shots, 'en-6-supervisor.png') });
    await approval.getByLabel('Supervisor PIN').fill('582914');
    await approval.getByLabel('Reason for Override').fill('whole crate spoiled');
    await approval.getByRole('button', { name: 'Approve Override' }).dblclick();
    await card().getByText('Return Processed').waitFor(wait);
    assert.match(await page.getByTestId('returns-complete-amount').textContent(), /\$70\.00/);
    const approved = callsOf(await stand.server.log(), 'pos.returns.createWithOverride').filter((entry) => entry.method === 'POST');
    assert.equal(approved.length, 1, 'one approval sent for two presses');
    await button('New Return').click();
  });

  test('an exchange turned into a refund shows what to hand back', async () => {
    const number = await sell(1);
    await find(number);
    await button('Start Return').click();
    await card().getByRole('checkbox', { name: 'Fresh orange juice' }).check();
    await button('Continue').click();
    await button('Exchange').click();
    await button('Process Return & Exchange').click();
    await button('Cancel Exchange and Refund Instead').click();
    await card().getByText('Cash in USD').waitFor(wait);
    assert.equal(await caller.query('pos.returns.getPending', reg), null);
    await button('New Return').click();
  });

  test('a voided sale is refused in words', async () => {
    await page.keyboard.press('F5');
    await waitForPath(page, '/returns');
    const voided = {
      transaction: {
        id: 'txn_void',
        type: 'sale',
        status: 'voided',
        createdAt: '2026-12-17T10:00:00.000Z',
        paymentMethod: 'cash',
        orderType: null,
        totalUsd: '7.00',
        totalLbp: '626500',
        exchangeRateUsdToLbp: 89500,
        roundingUsd: '0.00',
      },
      items: [],
      serials: [],
      legalNumber: null,
    };
    await stand.server.control('POST', 'script', { procedure: 'pos.returns.lookupOrder', result: voided, times: 1 });
    await page.getByPlaceholder('INV-000123 or transaction number...').fill('TX-000099');
    await button('Search').click();
    await card().getByText('Only completed transactions can be returned.').waitFor(wait);
    assert.equal(await button('Start Return').count(), 0);
  });

  test('each step in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    const shot = (name) => page.screenshot({ path: join(shots, name) });
    for (const language of ['en', 'fr', 'ar']) {
      const number = await sell(3, 0.5);
      await page.evaluate((n) => {
        window.history.pushState({}, '', `/returns?sale=${encodeURIComponent(n)}`);
        window.dispatchEvent(new PopStateEvent('popstate'));
      }, number);
      await reloadInLanguage(page, language);
      await page.locator('.returns-found').waitFor(wait);
      await shot(`${language}-1-find.png`);
      await page.locator('.returns-found .returns-button').click();
      await page.locator('.returns-lines input[type=checkbox]').first().check();
      await shot(`${language}-2-select.png`);
      await page.locator('.returns-actions .returns-button').last().click();
      await page.locator('.returns-kinds button').nth(1).click();
      await page.locator('.returns-field textarea').fill('Wrong size');
      await shot(`${language}-3-confirm.png`);
      await page.locator('.returns-kinds button').first().click();
      await page.locator('.returns-actions .returns-button').last().click();
      await page.locator('.returns-hand-back').waitFor(wait);
      await shot(`${language}-4-complete.png`);
    }
  });
});
