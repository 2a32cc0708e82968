// Two tabs of one till: after the first signed out and another person
// signed in there, the second tab, still showing the first person, signs
// out. It may end only its own session: the newer person stays signed in,
// with their offline PIN record, and the shared storage keeps their session.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { invoke, openPage, requestsSettled, startStand, stopStand, waitFor } from './harness.mjs';
import { demo, dispatchSignOut, pairWithCode, signInWithTile, waitForPath, tillScreen } from './flows.mjs';

const owner = { id: 'usr_owner', name: 'Maya Haddad', pin: '4826' };
const wait = { timeout: 15000 };

async function signInAs(page, person) {
  await signInWithTile(page, person);
  await waitForPath(page, '/sale');
}

const storedUser = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('pos_auth_user') ?? 'null')?.id ?? null);

describe('a stale second tab', { timeout: 180000 }, () => {
  let stand, stale;

  before(async () => {
    stand = await startStand();
    await waitForPath(stand.page, '/pair');
    await pairWithCode(stand.page, demo.boundCode);
    await signInAs(stand.page, demo.cashier);
    stale = await openPage(stand.browser, stand.till.info.url);
    // The address is "/sale" while the tab still asks the server to confirm
    // the stored session; an answer that came after the other tab signed
    // out would send it to sign-in on its own before it could sign out.
    await waitForPath(stale, '/sale');
    await tillScreen(stale).waitFor(wait);
    await requestsSettled(stale);
  });
  after(() => stopStand(stand));

  test('signing out ends neither the newer session of another person nor their offline record', async () => {
    const { page } = stand;
    await dispatchSignOut(page);
    await waitForPath(page, '/login');
    await signInAs(page, owner);
    await waitFor(
      async () => (await invoke(page, 'offline_unlock_status', {})).value?.userId === owner.id,
      15000,
      "the newer person's offline PIN record",
    );
    assert.equal(await storedUser(page), owner.id);

    // The stale tab still shows the first person and signs them out.
    assert.equal(new URL(stale.url()).pathname, '/sale');
    await dispatchSignOut(stale);
    await waitForPath(stale, '/login');

    assert.equal(await storedUser(page), owner.id, 'the shared session was cleared');
    const offline = await invoke(page, 'offline_unlock_status', {});
    assert.equal(offline.value?.userId, owner.id, `the offline record is gone: ${JSON.stringify(offline)}`);
    await page.reload(wait);
    await waitForPath(page, '/sale');
    await tillScreen(page).waitFor(wait);
    assert.equal(await storedUser(page), owner.id);
  });
});
