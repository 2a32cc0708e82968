// The customer cache through the browser bridge against the stand-in: the
// signed-in till crawls the business's customers into its offline database,
// and while the stand-in is out of reach the customer picker still finds
// them by name and by three or more digits of their phone, with what each
// owed at the last sync and how many of the cached customers match.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { signInWithOpenShift, standCaller, takeServerDown } from './flows.mjs';

const wait = { timeout: 15000 };

describe('customers offline', { timeout: 300000 }, () => {
  let stand, page, customers;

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
    await signInWithOpenShift(stand);
  });

  after(() => stopStand(stand));

  test('the signed-in till crawls every customer into its offline database', async () => {
    const expected = await standCustomers();
    customers = expected;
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
  });

  test('the customer picker finds customers by name and by phone digits while the server is out of reach', async () => {
    await takeServerDown(page, stand.server);
    await page.evaluate(() => window.__tivraBus.offer('pos:open-customer-picker'));
    const picker = page.getByRole('dialog', { name: 'Select Customer' });
    await picker.waitFor(wait);
    const search = picker.getByLabel('Name, phone, or email');
    const found = async (typed, name) => {
      await search.fill(typed);
      await picker.locator('.order-choice', { hasText: name }).first().waitFor(wait);
    };
    await found('nour kh', 'Nour Khalil');
    // Georges's phone is stored as +9613456789: typed nationally, with its leading zero.
    await found('03 456 789', 'Georges Mansour');
    await found('+961 71 234', 'Nour Khalil');
    // Offline answers carry what the customer owed when the till last synced.
    await found('fouad', 'Fouad Rizk');
    await picker
      .locator('.order-choice', { hasText: 'Fouad Rizk' })
      .getByText('Owes $180.00 at the last sync · limit $500.00 · Credit on hold')
      .waitFor(wait);
    // Ten are shown of all the cached customers that match.
    const haddads = customers.filter((c) => c.name.toLowerCase().includes('haddad')).length;
    assert.ok(haddads > 10, `${haddads} customers named Haddad`);
    await found('haddad', 'Haddad');
    await picker.getByText(new RegExp(`^10 of ${haddads} on this till, as of `)).waitFor(wait);
    await search.fill('no such person');
    await picker.getByText('No customers found').waitFor(wait);
  });
});
