// The outbox runner through the browser bridge against the stand-in. A sale
// rung while the server was out of reach is put into the till's offline
// database as the outbox keeps it; when the stand-in comes back the runner
// sends it, the sync history holds it with the server's answer, the outbox is
// empty and the top bar's count goes. A refusal for good blocks its row and
// keeps it; an answer lost after the server booked the sale is retried and
// answered with that booking, never a second sale; a row too large for the
// server or past its bounds blocks at once, and the rows behind it still go.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { offlineSql, openShiftOnStand, pairAndSignIn, settleAfterPinSignIn, takeServerDown } from './flows.mjs';

const wait = { timeout: 15000 };

describe('the outbox runner', { timeout: 300000 }, () => {
  let stand, page, shiftId, product;
  const indicator = () => page.getByTestId('connection-indicator');
  const replayed = () => stand.server.control('GET', 'replayed');

  const sql = (kind, query, values) => offlineSql(page, kind, query, values);
  const outboxRow = async (id) =>
    (await sql('select', 'SELECT status, attempts, last_error FROM outbox WHERE client_request_id = $1', [id]))[0] ?? null;
  const historyRow = async (id) =>
    (
      await sql('select', 'SELECT server_transaction_id, discrepancies, server_result FROM sync_history WHERE client_request_id = $1', [id])
    )[0] ?? null;

  // A sale of one item as the offline sale queues it, quoted at the stand-in's own price (`fields` changes it).
  async function queueSale(id, fields = {}) {
    const rungAt = fields.rungAt ?? Date.now();
    const priceUsd = product.variants[0].priceUsd;
    const cents = Math.round(Number(priceUsd) * 100);
    const totalUsd = (cents / 100).toFixed(2);
    const sale = {
      clientRequestId: id,
      businessId: 'biz_demo',
      registerId: 'reg_front',
      cashierId: 'usr_cashier',
      shiftId,
      rungAt,
      customerId: null,
      deliveryFeeUsd: 0,
      transactionNumber: `POS-20261216-${id.slice(-5)}`,
      receiptSnapshot: {},
      lines: [{ variantId: product.variants[0].id, quantity: 1, packConfigId: null, note: null, quotedUnitPriceUsd: Number(priceUsd) }],
      tender: { paymentMethod: 'cash' },
      quoted: {
        subtotalUsd: totalUsd,
        discountTotalUsd: '0.00',
        deliveryFeeUsd: '0.00',
        totalUsd,
        totalLbp: String(cents * 895),
        exchangeRateUsdToLbp: 89500,
      },
      printedReceipt: {},
      ...fields,
    };
    await sql(
      'execute',
      'INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, ' +
        'next_attempt_at, last_error, payload) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)',
      [id, 'biz_demo', 'reg_front', 'sale', 2, rungAt, 'pending', 0, 0, null, JSON.stringify(sale)],
    );
  }

  // The stand-in goes away, a sale is queued, the top bar counts it, and the stand-in comes back with `faults`.
  async function sellWhileDown(id, faults) {
    await takeServerDown(page, stand.server);
    await queueSale(id);
    // Written behind the store's back, so the top bar sees it at its next read (every 30 s).
    await indicator().locator('.top-bar-queue').filter({ hasText: /^1$/ }).waitFor({ timeout: 40000 });
    if (faults) await stand.server.control('POST', 'replay', faults);
    await stand.server.control('POST', 'down', { mode: null });
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    const caller = await openShiftOnStand(stand.server);
    shiftId = (await caller.query('pos.shifts.getCurrent', { registerId: 'reg_front' })).id;
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Dairy & Eggs' });
    product = items.find((p) => p.variants.length === 1 && Number(p.variants[0].priceUsd) < 20);
    assert.ok(product, 'a demo product under $20');
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
  });

  after(() => stopStand(stand));

  test('sends a queued sale when the stand-in is back: the history holds the answer, the outbox is empty', async () => {
    const id = 'crq-e2e-00001';
    await sellWhileDown(id);

    await waitFor(async () => (await outboxRow(id)) === null, 30000, 'the runner to send the queued sale');
    const history = await historyRow(id);
    const answer = JSON.parse(history.server_result);
    assert.match(answer.id, /^txn_r/);
    assert.equal(history.server_transaction_id, answer.id);
    assert.deepEqual(JSON.parse(history.discrepancies), [], 'the stand-in booked what the till charged');
    assert.deepEqual((await replayed()).salesByRequest, { [id]: 1 });
    await indicator()
      .locator('.top-bar-queue')
      .waitFor({ state: 'detached', ...wait });
  });

  test('a refusal for good blocks the row and keeps it on the till', async () => {
    const id = 'crq-e2e-00002';
    await sellWhileDown(id, { refuse: { code: 'BAD_REQUEST', message: 'The sale names a product this server does not sell.' } });

    await waitFor(async () => (await outboxRow(id))?.status === 'blocked', 30000, 'the row to be blocked');
    assert.deepEqual(await outboxRow(id), {
      status: 'blocked',
      attempts: 1,
      last_error: 'The sale names a product this server does not sell.',
    });
    assert.equal(await historyRow(id), null);
    assert.equal((await replayed()).salesByRequest[id], undefined);
    await sql('execute', 'DELETE FROM outbox WHERE client_request_id = $1', [id]);
  });

  test('an answer lost after the booking is sent again and answered with that booking, never a second sale', async () => {
    const id = 'crq-e2e-00003';
    await sellWhileDown(id, { answersLost: 1 });

    await waitFor(async () => (await outboxRow(id))?.attempts === 1, 30000, 'the lost answer to cost one attempt');
    assert.deepEqual((await replayed()).salesByRequest[id], 1, 'the stand-in booked it before the answer was lost');
    // The runner's follow-up, 20 s after a run that retried, sends it again.
    await waitFor(async () => (await outboxRow(id)) === null, 40000, 'the follow-up run to send it again');
    const booked = (await replayed()).sales.find((sale) => sale.clientRequestId === id);
    assert.equal(JSON.parse((await historyRow(id)).server_result).id, booked.answer.id);
    assert.equal((await replayed()).salesByRequest[id], 1);
  });

  // A row the server will never take must cost one attempt and block, not
  // pass for a dead link that ends every batch before the rows behind it.
  test('a row larger than the server reads and one past its bounds are blocked at once in words, and the sale behind them is sent', async () => {
    const [huge, many, plain] = ['crq-e2e-00004', 'crq-e2e-00005', 'crq-e2e-00006'];
    const rungAt = Date.now();
    const line = { variantId: product.variants[0].id, quantity: 1, packConfigId: null, note: null, quotedUnitPriceUsd: 1 };
    await takeServerDown(page, stand.server);
    await queueSale(huge, { rungAt, receiptSnapshot: { logo: 'x'.repeat(1024 * 1024 + 1) } });
    await queueSale(many, { rungAt: rungAt + 1, lines: Array(501).fill(line) });
    await queueSale(plain, { rungAt: rungAt + 2 });
    await indicator().locator('.top-bar-queue').filter({ hasText: /^3$/ }).waitFor({ timeout: 40000 });
    await stand.server.control('POST', 'down', { mode: null });

    await waitFor(async () => (await outboxRow(plain)) === null, 30000, 'the sale behind the refused rows to be sent');
    assert.deepEqual(await outboxRow(huge), {
      status: 'blocked',
      attempts: 1,
      last_error: 'The request is larger than the server takes in one go.',
    });
    assert.deepEqual(await outboxRow(many), {
      status: 'blocked',
      attempts: 1,
      last_error: 'The server takes at most 500 lines in one sale.',
    });
    const booked = (await replayed()).salesByRequest;
    assert.deepEqual([booked[huge], booked[many], booked[plain]], [undefined, undefined, 1]);
    await sql('execute', 'DELETE FROM outbox WHERE client_request_id IN ($1, $2)', [huge, many]);
  });
});
