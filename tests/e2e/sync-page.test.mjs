// The settings page "Sync" through the browser bridge against the stand-in:
// a sale the server refused for good shows "Needs attention" and goes back
// in the queue with Retry; a sale whose shift closed before it reached the
// server is carried into that shift with a supervisor's PIN and is then
// listed as synced. The rows are put into the till's outbox through its SQL
// bridge, as the offline sale writes them. With SYNC_SHOTS naming a folder,
// the page and a row's details are photographed in English, French and
// Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { demo, pairAndSignIn, setDeviceLanguage, settleAfterPinSignIn, standCaller } from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.SYNC_SHOTS ?? null;
const supervisor = { pin: '582914' };
const business = 'biz_demo';
const register = 'reg_front';

// One queued sale of two of `variant` in `shiftId`, as the offline sale
// writes it, quoted at the demo's espresso price unless `totalUsd` says
// otherwise (the server then books a different total).
function queuedSale(id, number, shiftId, variant, rungAt, totalUsd = '3.50') {
  return {
    clientRequestId: id,
    businessId: business,
    registerId: register,
    cashierId: demo.cashier.id,
    shiftId,
    rungAt,
    customerId: null,
    deliveryFeeUsd: 0,
    transactionNumber: number,
    receiptSnapshot: { business: { name: demo.business }, parties: { cashierName: demo.cashier.name } },
    lines: [{ variantId: variant.id, quantity: 2, packConfigId: null, note: null, quotedUnitPriceUsd: Number(totalUsd) / 2 }],
    tender: { paymentMethod: 'cash' },
    quoted: {
      subtotalUsd: totalUsd,
      discountTotalUsd: '0.00',
      deliveryFeeUsd: '0.00',
      totalUsd,
      totalLbp: String(Math.round(Number(totalUsd) * 89500)),
      exchangeRateUsdToLbp: 89500,
    },
    printedReceipt: {
      transactionNumber: number,
      provisional: true,
      date: new Date(rungAt).toISOString(),
      items: [],
      totalUsd: Number(totalUsd),
    },
  };
}

// `nextAttemptAt` in the future keeps a pending row out of the runner's way.
function putOutboxRow(page, sale, status, lastError, nextAttemptAt = 0) {
  return page.evaluate(
    async ([row, rowStatus, error, next]) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      await shell.invoke('plugin:sql|execute', {
        db,
        query:
          'INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, ' +
          'next_attempt_at, last_error, payload) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)',
        values: [
          row.clientRequestId,
          row.businessId,
          row.registerId,
          'sale',
          2,
          row.rungAt,
          rowStatus,
          1,
          next,
          error,
          JSON.stringify(row),
        ],
      });
    },
    [sale, status, lastError, nextAttemptAt],
  );
}

function outboxStatus(page, id) {
  return page.evaluate(async (clientRequestId) => {
    const shell = window.__TIVRA__;
    const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
    const rows = await shell.invoke('plugin:sql|select', {
      db,
      query: 'SELECT status FROM outbox WHERE client_request_id = $1',
      values: [clientRequestId],
    });
    return rows[0]?.status ?? null;
  }, id);
}

describe('the sync page', { timeout: 300000 }, () => {
  let stand, page, shiftId, variant;
  const openSync = async () => {
    await page.goto(`${stand.till.info.origin}/settings/sync`, wait);
    await page.locator('.sync-page h1').waitFor(wait);
  };
  const unsent = () => page.getByRole('region', { name: 'Not yet synced' });
  const synced = () => page.getByRole('region', { name: 'Synced in the last 30 days' });

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    const caller = await standCaller(stand.server);
    shiftId = (await caller.mutate('pos.shifts.open', { registerId: register, cashierId: demo.cashier.id, openingCash: 100 })).id;
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', search: 'Espresso' });
    variant = items.find((p) => p.name === 'Espresso').variants[0];
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
  });

  after(() => stopStand(stand));

  test('a sale the server refused shows "Needs attention" and goes back in the queue with Retry', async () => {
    const sale = queuedSale('0b9d1c6e-refused', 'POS-20261216-300001', shiftId, variant, Date.now() - 60_000);
    await putOutboxRow(page, sale, 'blocked', 'Invalid input: this product is not sold any more');
    await openSync();
    const row = unsent().getByRole('button', { name: /PRV-20261216-300001/ });
    await row.getByText('Needs attention').waitFor(wait);
    await page.getByText('1 sale needs attention.', { exact: false }).waitFor(wait);
    await row.click();
    const dialog = page.getByRole('dialog', { name: 'PRV-20261216-300001' });
    await dialog.getByText('Invalid input: this product is not sold any more').first().waitFor(wait);
    assert.equal(await dialog.getByRole('button', { name: 'Carry over' }).count(), 0);
    await dialog.getByRole('button', { name: 'Retry' }).click();
    await waitFor(async () => (await outboxStatus(page, sale.clientRequestId)) !== 'blocked', 10000, 'the row to be put back in the queue');
  });

  test('a sale whose shift closed is carried into it with a supervisor, and is then synced', async () => {
    const sale = queuedSale('5f0e7a21-carried', 'POS-20261216-300002', shiftId, variant, Date.now() - 30_000, '4.00');
    await putOutboxRow(page, sale, 'blocked', 'The shift this sale was rung in has closed. A supervisor can carry it over.');
    await openSync();
    await unsent()
      .getByRole('button', { name: /PRV-20261216-300002/ })
      .click();
    const dialog = page.getByRole('dialog', { name: 'PRV-20261216-300002' });
    await dialog.getByText('A supervisor can carry it over.', { exact: false }).first().waitFor(wait);
    await dialog.getByRole('button', { name: 'Carry over' }).click();
    await page.getByText('Carrying a sale into a closed shift needs a supervisor.').waitFor(wait);
    await page.getByPlaceholder('Enter supervisor PIN').fill(supervisor.pin);
    await page.getByPlaceholder('Why is this needed?').fill('rung while the line was down');
    await page.getByRole('button', { name: 'Approve Override' }).click();
    await page.getByText('Carried into its shift.').waitFor(wait);
    await synced()
      .getByRole('button', { name: /PRV-20261216-300002/ })
      .waitFor(wait);
    assert.equal(await outboxStatus(page, sale.clientRequestId), null);
  });

  test('the page and a row in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    const waiting = queuedSale('9a77c3d0-waiting', 'POS-20261216-300003', shiftId, variant, Date.now() - 10_000);
    await putOutboxRow(page, waiting, 'pending', 'Failed to fetch', Date.now() + 3_600_000);
    const refused = queuedSale('c4e2f8b1-refused', 'POS-20261216-300004', shiftId, variant, Date.now() - 5_000);
    await putOutboxRow(page, refused, 'blocked', 'Invalid input: this product is not sold any more');
    for (const language of ['en', 'fr', 'ar']) {
      await setDeviceLanguage(page, language);
      await openSync();
      await page.waitForFunction((lang) => document.documentElement.lang === lang, language, wait);
      await page.locator('.sync-row').nth(3).waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-sync.png`) });
      await page.locator('.sync-row', { hasText: 'PRV-20261216-300002' }).click();
      await page.locator('dialog.chooser').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-sync-detail.png`) });
      await page.keyboard.press('Escape');
    }
  });
});
