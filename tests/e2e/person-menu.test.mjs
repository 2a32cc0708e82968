// The person menu of the till's frame, in Chromium through the bridge,
// against the stand-in: "Logout" with the shift open says the shift stays
// open and signs the cashier out to the sign-in screen; with the server out
// of reach it asks first and offers to lock the till instead, which the same
// cashier then unlocks with the PIN.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand } from './harness.mjs';
import { demo, pressPin, settleAfterPinSignIn, signInWithOpenShift, signInWithTile, takeServerDown, waitForPath } from './flows.mjs';

const wait = { timeout: 20000 };

describe('the person menu', { timeout: 300000 }, () => {
  let stand, page;
  const logout = async () => {
    await page.locator('.frame-person').click();
    await page.getByRole('menuitem', { name: 'Logout' }).click();
  };

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await signInWithOpenShift(stand);
  });
  after(() => stopStand(stand));

  test('Logout with the shift open says it stays open, then signs the cashier out to the sign-in screen', async () => {
    await logout();
    const ask = page.getByRole('dialog', { name: 'Open shift detected' });
    await ask.getByText('Your shift stays open.', { exact: false }).waitFor(wait);
    await ask.getByRole('button', { name: 'Logout Without Closing' }).click();
    await waitForPath(page, '/login');
    await page.getByText('Select your account').waitFor(wait);
    assert.equal(await page.evaluate(() => localStorage.getItem('pos_auth_token')), null);
  });

  test('offline, Logout asks first, and "Lock the till" keeps the cashier for their PIN', async () => {
    await signInWithTile(page, demo.cashier);
    await waitForPath(page, '/sale');
    await settleAfterPinSignIn(page);
    await takeServerDown(page, stand.server);
    await logout();
    await page.getByText('Offline: sign out?').waitFor(wait);
    await page.getByRole('button', { name: 'Lock the till' }).click();
    const lock = page.locator('.lock-screen');
    await lock.waitFor(wait);
    await pressPin(lock, demo.cashier.pin);
    await lock.waitFor({ state: 'detached', ...wait });
    assert.equal(new URL(page.url()).pathname, '/sale');
  });
});
