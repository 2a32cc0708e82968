// An outage that outlasts the access token, through the browser bridge
// against the stand-in. The stand-in issues tokens of a few seconds and the
// page's clock runs behind the stand-in's, so the page renews each token
// shortly before the stand-in lets it lapse: the renewal due while the
// stand-in is away fails, the token lapses, and the first refusals after the
// stand-in comes back must renew the session once and sync the sale rung in
// the meantime, whose row on the sync page then tells of no error.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { demo, offlineSql, pairAndSignIn, settleAfterPinSignIn, standCaller, takeServerDown } from './flows.mjs';

const wait = { timeout: 15000 };
const TOKEN_SECONDS = 20;
// The page renews a minute before expiry by its own clock: 50 s behind, it
// renews 10 s before the stand-in's expiry, time enough on a busy machine.
const PAGE_CLOCK_BEHIND_MS = 50_000;
const UNREACHABLE = 'The server could not be reached.';

describe('an outage longer than the access token', { timeout: 240000 }, () => {
  let stand, page, shiftId, variant;

  const sql = (kind, query, values) => offlineSql(page, kind, query, values);

  // A sale the runner tried once before the outage was noticed, as the outbox keeps it.
  async function queueSale(id) {
    const rungAt = Date.now();
    const priceUsd = Number(variant.priceUsd);
    const totalUsd = priceUsd.toFixed(2);
    const sale = {
      clientRequestId: id,
      businessId: 'biz_demo',
      registerId: 'reg_front',
      cashierId: demo.cashier.id,
      shiftId,
      rungAt,
      customerId: null,
      deliveryFeeUsd: 0,
      transactionNumber: `POS-20261217-${id.slice(-5)}`,
      receiptSnapshot: {},
      lines: [{ variantId: variant.id, quantity: 1, packConfigId: null, note: null, quotedUnitPriceUsd: priceUsd }],
      tender: { paymentMethod: 'cash' },
      quoted: {
        subtotalUsd: totalUsd,
        discountTotalUsd: '0.00',
        deliveryFeeUsd: '0.00',
        totalUsd,
        totalLbp: String(Math.round(priceUsd * 89500)),
        exchangeRateUsdToLbp: 89500,
      },
      printedReceipt: {},
    };
    await sql(
      'execute',
      'INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, ' +
        'next_attempt_at, last_error, payload) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)',
      [id, 'biz_demo', 'reg_front', 'sale', 2, rungAt, 'pending', 1, 0, UNREACHABLE, JSON.stringify(sale)],
    );
  }

  const heldTokenExpiry = async () =>
    page.evaluate(() => {
      const token = localStorage.getItem('pos_auth_token') ?? '';
      const payload = JSON.parse(atob(token.split('.')[1].replace(/-/g, '+').replace(/_/g, '/')));
      return payload.exp * 1000;
    });

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.addInitScript((behind) => {
      const realNow = Date.now;
      Date.now = () => realNow() - behind;
    }, PAGE_CLOCK_BEHIND_MS);
    await page.reload(wait);
    await stand.server.control('POST', 'tokens', { accessTokenSeconds: TOKEN_SECONDS });
    const caller = await standCaller(stand.server);
    shiftId = (await caller.mutate('pos.shifts.open', { registerId: 'reg_front', cashierId: demo.cashier.id, openingCash: 100 })).id;
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', search: 'Espresso' });
    variant = items.find((p) => p.name === 'Espresso').variants[0];
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
  });

  after(() => stopStand(stand));

  test('the first refusals after the outage renew the session once, and the sale rung during it syncs', async () => {
    await takeServerDown(page, stand.server);
    const id = `c0ffee00-outage-${String(Date.now() % 100000).padStart(5, '0')}`;
    await queueSale(id);
    // Past the expiry of the token held when the stand-in went away, and so
    // past the renewal the page tried before it.
    const expiry = await heldTokenExpiry();
    await waitFor(async () => Date.now() > expiry + 2000 && (await heldTokenExpiry()) === expiry, 45000, 'the held token to lapse');

    await stand.server.control('POST', 'tokens', { accessTokenSeconds: 900 });
    await stand.server.control('DELETE', 'log');
    await stand.server.control('POST', 'down', { mode: null });

    const replayed = await waitFor(
      async () => (await stand.server.control('GET', 'replayed')).sales.find((sale) => sale.clientRequestId === id),
      45000,
      'the sale rung during the outage to reach the server',
    ).catch(async (error) => {
      const log = await stand.server.log();
      const seen = log.map((e) => `${e.method} ${e.procedures.join(',') || e.path} ${e.status}`).slice(-30);
      throw new Error(`${error.message}\n${seen.join('\n')}`);
    });
    assert.ok(replayed);
    const log = await stand.server.log();
    const refused = log.filter((e) => e.status === 401 || (e.path.startsWith('/trpc/') && e.status === 207));
    assert.ok(refused.length > 0, 'some call was refused with the lapsed token');
    // The browser may ask leave first (a preflight); the renewals are the POSTs.
    const renewals = callsOf(log, 'auth.refreshPosToken').filter((e) => e.method === 'POST');
    assert.deepEqual(
      renewals.map((e) => e.status),
      [200],
      'one renewal after the refusals',
    );

    await page.goto(`${stand.till.info.origin}/settings/sync`, wait);
    const row = page.getByRole('region', { name: 'Synced in the last 30 days' }).locator('.sync-row', { hasText: id.slice(-5) });
    await row.waitFor(wait);
    const text = await row.innerText();
    for (const error of [UNREACHABLE, 'Sign in to continue.']) assert.ok(!text.includes(error), `the synced row says "${error}": ${text}`);
  });
});
