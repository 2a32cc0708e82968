// The check of the recovery PIN record at every page start: it is signed
// with the terminal's headers like every request of a paired till, so the
// server answers it, and a person the server no longer counts as active
// loses their record on this till at once.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, invoke, startStand, stopStand, waitFor } from './harness.mjs';
import { demo, pairAndSignIn, tillScreen } from './flows.mjs';

const STANDING = 'auth.posTerminalVerifierStanding';

describe('the recovery PIN record check', { timeout: 180000 }, () => {
  let stand;

  before(async () => {
    stand = await startStand();
    await pairAndSignIn(stand.page);
    const kept = await waitFor(
      async () => (await invoke(stand.page, 'recovery_verifier_status', {})).value,
      10000,
      'the recovery record of the PIN sign-in',
    );
    assert.equal(kept.userId, demo.cashier.id);
  });
  after(() => stopStand(stand));

  test('at page start it is answered, and every request of the page carries the terminal', async () => {
    const { page, server } = stand;
    await server.control('DELETE', 'log');
    await page.reload({ timeout: 15000 });
    const [check] = await waitFor(
      async () => {
        const found = callsOf(await server.log(), STANDING).filter((e) => e.method === 'GET');
        return found.length > 0 && found;
      },
      15000,
      'the check at page start',
    );
    assert.equal(check.status, 200, JSON.stringify(check));
    assert.ok(check.headers['x-pos-terminal-id'], 'the check left without the terminal');
    await tillScreen(page).waitFor({ timeout: 10000 });
    const unsigned = (await server.log())
      .filter((e) => e.path.startsWith('/trpc/') && e.method !== 'OPTIONS' && !e.headers['x-pos-terminal-id'])
      .map((e) => `${e.method} ${e.path} ${e.status}`);
    assert.deepEqual(unsigned, []);
  });

  test('a person who left the business on the server loses the record at the next start', async () => {
    const { page, server } = stand;
    await server.control('POST', 'person', { id: demo.cashier.id, active: false });
    try {
      await page.reload({ timeout: 15000 });
      await waitFor(
        async () => {
          const status = await invoke(page, 'recovery_verifier_status', {});
          return status.ok && status.value === null;
        },
        15000,
        'the recovery record to be cleared',
      );
    } finally {
      await server.control('POST', 'person', { id: demo.cashier.id, active: true });
    }
  });
});
