// The transactions of the till through the browser bridge against the
// stand-in: a sale voided with a reason from its detail shows voided in the
// detail and in the history the back office reads; its receipt reprinted from the
// detail reaches the virtual printer; and with the server out of reach the
// till's list shows only the sales this till rang offline, under the banner.
// With TRANSACTIONS_SHOTS naming a folder, the list, the detail and the void
// dialog are photographed in English, French and Arabic at
// 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import {
  demo,
  dispatchSignOut,
  offlineSql,
  reloadInLanguage,
  settleAfterPinSignIn,
  signInWithOpenShift,
  signInWithTile,
  standCaller,
  takeServerDown,
  waitForPath,
} from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = { timeout: 15000 };
const shots = process.env.TRANSACTIONS_SHOTS ?? null;
const reg = { registerId: 'reg_front' };

describe('transactions and voids', { timeout: 300000 }, () => {
  let stand, page, caller, printer, out, espresso, sale, second;

  const detail = () => page.getByRole('dialog', { name: 'Transaction' });
  const row = (number) => page.locator(`[data-number="${number}"]`);

  async function ring() {
    await caller.mutate('pos.cart.addItem', { ...reg, variantId: espresso.variants[0].id, quantity: 2 });
    return stand.server.control('POST', 'sale', { ...reg, tenderedUsd: 20 });
  }

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-transactions-'));
    printer = await startVirtualPrinter(out);
    stand = await startStand({ env: { TIVRA_DEMO_PRINTER: `127.0.0.1:${printer.port}` } });
    page = stand.page;
    caller = await signInWithOpenShift(stand);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', search: 'Espresso' });
    espresso = items.find((p) => p.name === 'Espresso');
    sale = await ring();
    second = await ring();
  });

  after(async () => {
    await stopStand(stand);
    await printer?.stop();
    if (out && !process.env.TIVRA_KEEP_JOBS) rmSync(out, { recursive: true, force: true });
  });

  test("the shift's sales list; the detail reprints the receipt on the receipt printer", async () => {
    await page.goto(new URL('/transactions', page.url()).href);
    await page.getByRole('heading', { name: 'Transaction History' }).waitFor(wait);
    await page.getByText('2 transactions').waitFor(wait);
    await row(sale.transactionNumber).click();
    await detail().locator(`[data-transaction="${sale.transactionNumber}"]`).waitFor(wait);
    await detail().getByText('Espresso').first().waitFor(wait);
    const before = keptJobs(out).length;
    await detail().getByRole('button', { name: 'Print Receipt' }).click();
    await waitFor(() => keptJobs(out).length > before, 15000, 'the reprint on the virtual printer');
    const [job] = keptJobs(out).slice(before);
    assert.deepEqual(job.problems, []);
    assert.equal(job.drawerKicks, 0);
  });

  test('a void needs a reason of three characters and a supervisor; the sale then reads voided in the detail and the history', async () => {
    await detail().getByRole('button', { name: 'Void Transaction' }).click();
    const dialog = page.getByRole('dialog', { name: 'Void Transaction' });
    const confirm = dialog.getByRole('button', { name: 'Void Transaction' });
    await dialog.getByRole('textbox').fill('ab');
    assert.equal(await confirm.isDisabled(), true);
    await dialog.getByRole('textbox').fill('wrong table');
    await confirm.dblclick();
    // The cashier may not void alone: the supervisor's PIN and reason.
    const supervisor = page.getByRole('dialog').filter({ hasText: "Voiding a sale needs a supervisor's approval." });
    await supervisor.waitFor(wait);
    await supervisor.locator('input').first().fill('582914');
    await supervisor.locator('textarea').fill('checked with the guest');
    await supervisor.locator('textarea').press('Enter');
    await page.getByText('Transaction has been voided successfully.').waitFor(wait);
    await detail().locator('.tx-status.is-voided').first().waitFor(wait);
    await detail().getByText('Reason: wrong table').waitFor(wait);
    const { sales } = await stand.server.control('GET', 'sales');
    assert.equal(sales.find((s) => s.id === sale.transactionId).status, 'voided');
    if (shots) {
      mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: join(shots, 'en-detail-voided.png') });
    }
    await detail().getByRole('button', { name: 'Close' }).last().click();
    await row(sale.transactionNumber).locator('.tx-status.is-voided').waitFor(wait);
  });

  test('the history lists the voided sale and counts it', async () => {
    // The demo cashier has no back office: the history is read as its owner reads it.
    const owner = await standCaller(stand.server, demo.owner);
    const { transactions } = await owner.query('pos.transactions.list', { status: 'voided', limit: 20, offset: 0 });
    assert.deepEqual(
      transactions.map((t) => t.transactionNumber),
      [sale.transactionNumber],
    );
    const stats = await owner.query('pos.transactions.stats', {});
    assert.equal(stats.voidedCount, 1);
  });

  test('with the server out of reach the list shows only the sales rung offline, under the banner', async () => {
    await page.goto(new URL('/transactions', page.url()).href);
    await row(sale.transactionNumber).waitFor(wait);
    const shiftId = (await stand.server.control('GET', 'sales')).sales[0].shiftId;
    const number = 'POS-20261218-300001';
    const payload = JSON.stringify({
      clientRequestId: 'e2e-offline-sale-1',
      businessId: 'biz_demo',
      shiftId,
      rungAt: Date.now(),
      transactionNumber: number,
      quoted: { totalUsd: '4.50' },
      tender: { paymentMethod: 'cash', payments: [{ method: 'cash', currency: 'USD' }] },
      printedReceipt: {
        transactionNumber: number,
        date: new Date().toISOString(),
        items: [{ productName: 'Espresso', quantity: 1, unitPriceUsd: 4.5, lineTotalUsd: 4.5 }],
        totalUsd: 4.5,
        paymentMethod: 'cash',
      },
    });
    await offlineSql(
      page,
      'execute',
      'INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, ' +
        'next_attempt_at, last_error, payload) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)',
      ['e2e-offline-sale-1', 'biz_demo', 'reg_front', 'sale', 1, Date.now(), 'blocked', 0, Date.now() + 3_600_000, null, payload],
    );
    await takeServerDown(page, stand.server);
    await page.getByText('No connection: showing only the sales this till rang offline.').waitFor({ timeout: 30000 });
    await row(number).waitFor(wait);
    await row(number).getByText('Unsent').waitFor(wait);
    assert.equal(await row(sale.transactionNumber).count(), 0);
    await row(number).click();
    const offline = page.getByRole('dialog', { name: number });
    await offline.getByText('Not in the books yet.', { exact: false }).waitFor(wait);
    const before = keptJobs(out).length;
    await offline.getByRole('button', { name: 'Reprint receipt' }).click();
    await waitFor(() => keptJobs(out).length > before, 15000, 'the kept receipt on the virtual printer');
    if (shots) await page.screenshot({ path: join(shots, 'en-offline.png') });
    await offline.getByRole('button', { name: 'Close' }).last().click();
    await stand.server.control('POST', 'down', { mode: null });
    await page.getByText('No connection: showing only the sales this till rang offline.').waitFor({ state: 'detached', timeout: 45000 });
    // The made-up sale would hold the sign-out back as an unsent sale of this till.
    await offlineSql(page, 'execute', 'DELETE FROM outbox WHERE client_request_id = $1', ['e2e-offline-sale-1']);
  });

  test('pictures of the list, the detail and the void dialog in three languages', { skip: !shots }, async () => {
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.goto(new URL('/transactions', page.url()).href);
      await page.locator('.tx-row').first().waitFor({ timeout: 30000 });
      await page.screenshot({ path: join(shots, `${language}-list.png`) });
      await page
        .locator('.tx-row[data-number^="TX-"]')
        .filter({ hasNot: page.locator('.is-voided') })
        .first()
        .click();
      await page.locator('.tx-detail').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-detail.png`) });
      await page.locator('.chooser-footer .is-destructive').click();
      await page.locator('dialog textarea').last().waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-void.png`) });
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');
    }
    await reloadInLanguage(page, 'en');
  });

  test('the owner voids a sale from the back-office history, with no supervisor, and the history counts both voids', async () => {
    await waitFor(() => dispatchSignOut(page), 15000, 'the page to take the sign-out');
    // The cashier's shift stays open for the owner.
    await page.getByRole('button', { name: 'Logout Without Closing' }).click(wait);
    await waitForPath(page, '/login');
    await signInWithTile(page, demo.owner);
    await settleAfterPinSignIn(page, demo.owner);
    await page.goto(new URL('/transaction-history', page.url()).href);
    await row(sale.transactionNumber).locator('.tx-status.is-voided').waitFor({ timeout: 45000 });
    await row(second.transactionNumber).getByRole('button', { name: 'Void' }).click();
    const dialog = page.getByRole('dialog', { name: 'Void Transaction' });
    await dialog.getByRole('textbox').fill('rang twice');
    await dialog.getByRole('textbox').press('Enter');
    await page.getByText('Transaction has been voided successfully.').waitFor(wait);
    await row(second.transactionNumber).locator('.tx-status.is-voided').waitFor(wait);
    await page.locator('.tx-stat', { hasText: 'Voided' }).getByText('2', { exact: true }).waitFor(wait);
    await row(second.transactionNumber).getByRole('button', { name: 'Open' }).click();
    await detail().getByText('Reason: rang twice').waitFor(wait);
    // The owner sees what the line cost: 2 espressos at $1.75 with 11% VAT included, each costing $1.09,
    // leave $3.15 net of VAT and $0.97 of margin, 30.8% of it.
    await detail().getByRole('button', { name: 'View line' }).click();
    const sheet = page.getByRole('dialog', { name: /^Espresso/ });
    await sheet.getByText('Cost and margin').waitFor(wait);
    assert.match(await sheet.locator('.tx-detail-row', { hasText: 'Margin' }).innerText(), /\$0\.97\s*\(30\.8%\)/);
    await sheet.getByRole('button', { name: 'Close' }).first().click();
    await detail().getByRole('button', { name: 'Close' }).last().click();
    if (!shots) return;
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.goto(new URL('/transaction-history', page.url()).href);
      await page.locator('.tx-stats').waitFor({ timeout: 45000 });
      await row(sale.transactionNumber).waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-history.png`) });
    }
    await reloadInLanguage(page, 'en');
  });
});
