// The account page and the business profile through the browser bridge
// against the stand-in, as the owner on the paired till: a password the
// policy refuses and the PIN "1234" get their sentences and send nothing; an
// edited profile asks "Unsaved Changes" when left and not after its save; a
// logo of 6 MB is refused before anything is sent, and a small one is
// uploaded and saved. With ACCOUNT_SHOTS naming a folder, both pages are
// photographed in English, French and Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { callsOf, startStand, stopStand } from './harness.mjs';
import { demo, pairAndSignIn, setDeviceLanguage, settleAfterPinSignIn } from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.ACCOUNT_SHOTS ?? null;
// A one-pixel PNG.
const tinyPng = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');

describe('the account page and the business profile', { timeout: 300000 }, () => {
  let stand, page;
  const open = async (path, heading) => {
    await page.goto(`${stand.till.info.origin}${path}`, wait);
    await page.getByRole('heading', { level: 1, name: heading }).waitFor(wait);
  };
  const calls = async (procedure) => callsOf(await stand.server.log(), procedure).length;

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(page, demo.owner);
    await settleAfterPinSignIn(page, demo.owner);
  });

  after(() => stopStand(stand));

  test('a password the policy refuses and the PIN "1234" get their sentences and send nothing', async () => {
    await open('/settings/account', 'Account');
    const password = page.getByRole('region', { name: 'Change password' });
    const attempts = [
      ['short', 'short', 'Password must be at least 10 characters.'],
      ['longenough1!', 'longenough1!', 'Password must contain at least one uppercase letter.'],
      ['Good-Pass-2026', 'Good-Pass-2027', 'Passwords do not match'],
    ];
    for (const [proposed, confirm, sentence] of attempts) {
      await password.getByLabel('Current password').fill('Demo-Owner-2026!');
      await password.getByLabel('New password', { exact: true }).fill(proposed);
      await password.getByLabel('Confirm new password').fill(confirm);
      await password.getByRole('button', { name: 'Change password' }).click();
      await password.getByRole('alert').filter({ hasText: sentence }).waitFor(wait);
    }
    const pin = page.getByRole('region', { name: 'PIN' });
    await pin.getByLabel('Current PIN').fill(demo.owner.pin);
    await pin.getByLabel('New PIN', { exact: true }).fill('1234');
    await pin.getByLabel('Confirm new PIN').fill('1234');
    await pin.getByRole('button', { name: 'Change PIN' }).click();
    await pin.getByRole('alert').filter({ hasText: 'That PIN is too easy to guess.' }).waitFor(wait);
    await pin.getByLabel('New PIN', { exact: true }).fill('12');
    await pin.getByLabel('Confirm new PIN').fill('12');
    await pin.getByRole('button', { name: 'Change PIN' }).click();
    await pin.getByRole('alert').filter({ hasText: 'PIN must be 4 to 6 digits' }).waitFor(wait);
    assert.equal(await calls('auth.changePassword'), 0);
    assert.equal(await calls('auth.changeMyPin'), 0);
  });

  test('an edited profile asks "Unsaved Changes" when left, and not after its save', async () => {
    await open('/settings/general', 'Business profile');
    const name = page.getByLabel('Business Name');
    await name.fill('Demo Market Hamra');
    const leaveForSettings = async () => {
      await page.locator('.frame-person').click();
      await page.getByRole('menuitem', { name: 'Settings' }).click();
    };
    await leaveForSettings();
    const ask = page.getByRole('dialog', { name: 'Unsaved Changes' });
    await ask.getByText('You have unsaved changes. Are you sure you want to leave? Your changes will be lost.').waitFor(wait);
    await ask.getByRole('button', { name: 'Stay' }).click();
    assert.equal(new URL(page.url()).pathname, '/settings/general');
    assert.equal(await name.inputValue(), 'Demo Market Hamra', 'staying keeps what was typed');

    const instagram = page.getByLabel('Instagram');
    await instagram.fill('https://www.instagram.com/demo.market.hamra/?hl=en');
    await instagram.blur();
    assert.equal(await instagram.inputValue(), 'demo.market.hamra');
    await page.getByText('https://www.instagram.com/demo.market.hamra').waitFor(wait);

    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByText('Business profile updated').waitFor(wait);
    const sent = JSON.stringify(callsOf(await stand.server.log(), 'business.updateProfile').map((entry) => entry.input));
    assert.ok(sent.includes('"name":"Demo Market Hamra"'), sent);
    assert.ok(sent.includes('"instagram":"demo.market.hamra"'), sent);
    await leaveForSettings();
    await page.waitForURL((url) => url.pathname !== '/settings/general', wait);
    assert.equal(await ask.count(), 0);
  });

  test('a logo of 6 MB is refused before anything is sent, and a small one is uploaded and saved', async () => {
    await open('/settings/general', 'Business profile');
    const logo = page.getByLabel('Logo', { exact: true });
    await logo.setInputFiles({ name: 'big.png', mimeType: 'image/png', buffer: Buffer.alloc(6 * 1024 * 1024, 1) });
    await page.getByText('File too large. Maximum size is 5MB.').waitFor(wait);
    await logo.setInputFiles({ name: 'logo.gif', mimeType: 'image/gif', buffer: Buffer.from('GIF89a') });
    await page.getByText('Invalid file type. Only JPEG, PNG, and WebP are allowed.').waitFor(wait);
    assert.equal(await calls('media.getUploadUrl'), 0);

    await logo.setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: tinyPng });
    await page.getByRole('img', { name: "The business's logo" }).waitFor(wait);
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByText('Business profile updated').waitFor(wait);
    await open('/settings/general', 'Business profile');
    const shown = page.getByRole('img', { name: "The business's logo" });
    await shown.waitFor(wait);
    await page.waitForFunction(() => document.querySelector('.settings-pages-logo img')?.naturalWidth === 1, null, wait);
    assert.match(await shown.getAttribute('src'), /\/__media\/business\/biz_demo\/profiles\//);
  });

  test('both pages in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await setDeviceLanguage(page, language);
      for (const [path, name] of [
        ['/settings/account', 'account'],
        ['/settings/general', 'business'],
      ]) {
        await page.goto(`${stand.till.info.origin}${path}`, wait);
        await page.waitForFunction((lang) => document.documentElement.lang === lang, language, wait);
        await page.locator('.settings-card.is-titled').nth(2).waitFor(wait);
        await page.screenshot({ path: join(shots, `${language}-${name}.png`) });
        await page.locator('.settings-card.is-titled').last().scrollIntoViewIfNeeded();
        await page.screenshot({ path: join(shots, `${language}-${name}-end.png`) });
      }
    }
  });
});
