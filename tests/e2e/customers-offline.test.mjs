// The customer cache through the browser bridge against the stand-in: the
// signed-in till crawls the business's customers into its offline database.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { openShiftOnStand, pairAndSignIn, settleAfterPinSignIn, standCaller } from './flows.mjs';

describe('customers offline', { timeout: 300000 }, () => {
  let stand, page;

  const select = (query) =>
    page.evaluate(async (q) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      return shell.invoke('plugin:sql|select', { db, query: q, values: [] });
    }, query);

  // Every customer of the business, as the stand-in pages them out.
  async function standCustomers() {
    const caller = await standCaller(stand.server);
    const all = [];
    let cursor;
    do {
      const page = await caller.query('customer.offline.page', cursor === undefined ? { limit: 500 } : { limit: 500, cursor });
      all.push(...page.items);
      cursor = page.nextCursor ?? undefined;
    } while (cursor !== undefined);
    return all;
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    await openShiftOnStand(stand.server);
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
  });

  after(() => stopStand(stand));

  test('the signed-in till crawls every customer into its offline database', async () => {
    const expected = await standCustomers();
    await waitFor(
      async () => {
        const [meta] = await select("SELECT synced_at, row_count FROM cache_meta WHERE entity = 'customers'");
        return meta && meta.synced_at > 0 && meta.row_count === expected.length;
      },
      30000,
      'the customer cache to be filled',
    );
    const rows = await select('SELECT id, phone_digits FROM cached_customers ORDER BY id');
    assert.deepEqual(
      rows.map((row) => row.id),
      expected.map((c) => c.id).sort(),
    );
    const nour = rows.find((row) => row.id === 'cus_nour');
    assert.equal(nour.phone_digits, '96171234567');
    // The till's contentless trigram table was filled by the rows' triggers.
    const hits = await select(
      'SELECT c.id FROM cached_customers_search s JOIN cached_customers c ON c.rid = s.rowid WHERE cached_customers_search MATCH \'phone_digits : "3456789"\'',
    );
    assert.deepEqual(
      hits.map((row) => row.id),
      ['cus_georges'],
    );
  });
});
