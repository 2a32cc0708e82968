// The page's server client and connectivity monitor on a signed-in till that
// waits at the register chooser (paired without a register): the first
// queries leave batched as one GET, a 207 fails only the failed call, and
// stopping the fake server shows the connection banner after two failed
// probes until two answers come back.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { callsOf, requestsSettled, startFakeServer, startStand, stopStand, waitFor } from './harness.mjs';
import { watchServerRequests, demo, pairWithCode, signInWithTile, waitForPath } from './flows.mjs';

const banner = 'Cannot connect to API server. Retrying...';

// The GET requests of the log that carried more than one query.
function batchedGets(log) {
  return log.filter((entry) => entry.method === 'GET' && (entry.procedures ?? []).length > 1);
}

describe('the server client and the connectivity monitor', { timeout: 180000 }, () => {
  let port, server, home, till, browser, page;

  before(async () => {
    ({ port, server, home, till, browser, page } = await startStand());
    await waitForPath(page, '/pair');
    await pairWithCode(page, demo.unboundCode);
    await signInWithTile(page, demo.cashier);
    await page.getByText('Select Register').waitFor({ timeout: 15000 });
  });

  after(() => stopStand({ server, home, till, browser }));

  test('queries asked in the same tick leave as one GET', async () => {
    // The page before the reload may still be asking: what it asks after the
    // log is cleared would be counted as the reloaded page's.
    await requestsSettled(page);
    await server.control('DELETE', 'log');
    await page.reload({ timeout: 15000 });
    await page.getByText('Select Register').waitFor({ timeout: 15000 });
    const batches = await waitFor(
      async () => {
        const found = batchedGets(await server.log()).filter((entry) => entry.procedures.length >= 3);
        return found.length > 0 && found;
      },
      10000,
      'a GET carrying three queries',
    );
    const [batch] = batches;
    assert.equal(batch.path, `/trpc/${batch.procedures.join(',')}`);
    assert.equal(batch.status, 200);
    // None of them went out on its own as well.
    const log = await server.log();
    for (const name of batch.procedures) {
      assert.equal(callsOf(log, name).filter((e) => e.method === 'GET').length, 1, name);
    }
  });

  test('a 207 fails only the failed call of the batch', async () => {
    // Fail the first query of the batch the page sent on its last start; the
    // others in it must still reach the screen.
    // The register chooser's calls go out together, so its batch is the one
    // whose grouping a reload repeats.
    const gets = batchedGets(await server.log());
    const earlier = gets.find((b) => b.procedures.includes('pos.register.list') && b.procedures.length > 1) ?? gets[0];
    assert.ok(earlier, 'no batched GET to fail a call of');
    const failing = earlier.procedures.find((name) => name !== 'pos.register.list') ?? earlier.procedures[0];
    await server.control('DELETE', 'log');
    await server.control('POST', 'script', {
      procedure: failing,
      error: { code: 'INTERNAL_SERVER_ERROR', message: 'scripted failure' },
      times: 1,
    });
    await page.reload({ timeout: 15000 });
    await waitFor(
      async () => (await server.log()).some((e) => e.status === 207 && e.procedures.includes(failing)),
      10000,
      `a 207 answer for a batch with ${failing}`,
    );
    // The calls answered beside it in that batch reach the screen without
    // being asked again: the failed call did not fail its neighbours. Which
    // calls share a batch depends on when the page asks, so the neighbours
    // are read from the batch itself.
    const failed = (await server.log()).find((e) => e.status === 207 && e.procedures.includes(failing));
    for (const neighbour of failed.procedures.filter((name) => name !== failing)) {
      const asked = callsOf(await server.log(), neighbour).filter((e) => e.method === 'GET');
      assert.equal(asked.length, 1, `${neighbour}: ${JSON.stringify(asked.map((e) => [e.path, e.status]))}`);
    }
    await page.getByText('Front Till').waitFor({ timeout: 15000 });
    assert.ok(await page.getByText('Second Till').isVisible());
  });

  test('a stopped server shows the banner after two failed probes, and two answers take it away', async () => {
    const probes = watchServerRequests(page, server.url);
    await server.stop();
    await page.getByText(banner).waitFor({ timeout: 25000 });
    // The browser may tell of a failure a moment after the page took it in.
    await waitFor(() => probes.failed >= 2 || probes.otherFailed > 0, 1000, 'two failures before the banner').catch(() =>
      assert.fail(`the banner came after ${probes.failed} failed probe(s)`),
    );

    server = await startFakeServer(port);
    const answeredBefore = probes.answered;
    await page.getByText(banner).waitFor({ state: 'detached', timeout: 25000 });
    // The browser may tell of the answer a moment after the page read it.
    await waitFor(() => probes.answered - answeredBefore >= 2, 1000, 'two answers before the banner left').catch(() =>
      assert.fail(`the banner left after ${probes.answered - answeredBefore} answer(s)`),
    );
  });
});
