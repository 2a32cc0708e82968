// The register chooser of a till paired without a register: its list goes
// through the query cache (a failure is asked again after a second, a
// refused session is renewed), and whatever it shows, the cashier can sign
// out or unpair the till from there.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, startStand, stopStand } from './harness.mjs';
import { demo, pairWithCode, signInWithTile, waitForPath } from './flows.mjs';

const wait = { timeout: 15000 };

describe('the register chooser', { timeout: 180000 }, () => {
  let stand;

  before(async () => {
    stand = await startStand();
    await waitForPath(stand.page, '/pair');
    await pairWithCode(stand.page, demo.unboundCode);
    await signInWithTile(stand.page, demo.cashier);
    await stand.page.getByText('Front Till').waitFor(wait);
  });
  after(() => stopStand(stand));

  async function reloadWith(procedure, answer) {
    await stand.server.control('DELETE', 'log');
    if (answer) await stand.server.control('POST', 'script', { procedure, ...answer });
    await stand.page.reload(wait);
  }

  const listCalls = async () => callsOf(await stand.server.log(), 'pos.register.list').filter((e) => e.method === 'GET');

  test('a list that failed once is asked again a second later, and shown', async () => {
    const { page, server } = stand;
    try {
      await reloadWith('pos.register.list', { error: { code: 'INTERNAL_SERVER_ERROR', message: 'scripted failure' }, times: 1 });
      await page.getByText('Front Till').waitFor(wait);
      assert.equal(await page.getByText('The registers could not be loaded.').count(), 0);
      const [failed, asked] = await listCalls();
      assert.notEqual(failed?.status, 200, 'the first answer was the scripted failure');
      assert.equal(asked?.status, 200);
      const gap = Date.parse(asked.at) - Date.parse(failed.at);
      assert.ok(gap >= 900, `asked again after ${gap} ms, not after a second`);
    } finally {
      await server.control('DELETE', 'script');
    }
  });

  test('a list refused for the session renews it and is asked again', async () => {
    const { page, server } = stand;
    try {
      await reloadWith('pos.register.list', { error: { code: 'UNAUTHORIZED', message: 'Session expired' }, times: 1 });
      await page.getByText('Front Till').waitFor(wait);
      const log = await server.log();
      const renewals = log.filter((e) => e.method === 'POST' && e.path.startsWith('/trpc/auth.refreshPosToken'));
      assert.equal(renewals.length, 1, 'one renewal after the refusal');
      assert.equal(renewals[0].status, 200);
      const [refused, asked] = await listCalls();
      assert.ok(Date.parse(renewals[0].at) >= Date.parse(refused.at));
      assert.equal(asked?.status, 200);
    } finally {
      await server.control('DELETE', 'script');
    }
  });

  test('with no active register and with a list that cannot be loaded, Sign out and the unpair link are there', async () => {
    const { page, server } = stand;
    const wayOut = async () => {
      await page.getByRole('button', { name: 'Sign out' }).waitFor(wait);
      await page.getByRole('button', { name: 'Unpair this terminal' }).waitFor(wait);
    };
    try {
      await reloadWith('pos.register.list', {
        result: [{ id: 'reg_back', name: 'Back Till', status: 'maintenance', locationName: 'Store' }],
      });
      await page.getByText('No active registers available.').waitFor(wait);
      await wayOut();

      await server.control('DELETE', 'script');
      await reloadWith('pos.register.list', { error: { code: 'INTERNAL_SERVER_ERROR', message: 'scripted failure' } });
      await page.getByText('The registers could not be loaded.').waitFor(wait);
      await page.getByRole('button', { name: 'Try again' }).waitFor(wait);
      await wayOut();

      // The way out works: the cashier is signed out to the till's sign-in.
      await page.getByRole('button', { name: 'Sign out' }).click();
      await waitForPath(page, '/login');
      await page.getByText('Select your account').waitFor(wait);
    } finally {
      await server.control('DELETE', 'script');
    }
  });
});
