// The settings area on a till: the rail shows only what the catalogue's
// gates allow a cashier, and the owner more; "/settings" lands on Account;
// an Arabic query with a final haa finds what one with a taa marbuta does;
// the old printers tab lands on This device; Preferences keeps the sale
// screen's choices on the till, and its row height and sidebar style reach
// the rail and the rows; Notifications saves the person's choices;
// Support tells the app's version. Each page photographed at the till's
// size in English, French and Arabic (SETTINGS_SHOTS names the folder).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand } from './harness.mjs';
import { demo, dispatchSignOut, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn, signInWithTile, waitForPath } from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.SETTINGS_SHOTS ?? null;

describe('the settings area', { timeout: 300000 }, () => {
  let stand, page;
  const open = async (path) => {
    await page.goto(`${stand.till.info.origin}${path}`, wait);
  };
  const rail = () => page.locator('.settings-rail-pane');
  const railItems = () => rail().locator('.settings-rail-item').allTextContents();
  const search = () => rail().locator('.settings-search input');

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
  });
  after(() => stopStand(stand));

  test('a cashier lands on Account and sees no page of the back office', async () => {
    await open('/settings');
    await waitForPath(page, '/settings/account');
    await rail().getByRole('link', { name: 'Support' }).waitFor(wait);
    assert.deepEqual(await railItems(), ['Account', 'Preferences', 'This device', 'Sync', 'Support']);
    assert.equal(await rail().getByRole('link', { name: 'Account' }).getAttribute('aria-current'), 'page');
    // A page the cashier may not see sends them back to the first one they may.
    await open('/settings/users');
    await waitForPath(page, '/settings/account');
  });

  test('the old printers tab lands on This device, and Back to app returns to the sale', async () => {
    await open('/settings/general?tab=printers');
    await waitForPath(page, '/settings/device');
    await rail().getByRole('link', { name: 'Back to app' }).click();
    await waitForPath(page, '/sale');
  });

  test('the search finds pages by their rows, and says when nothing matches', async () => {
    await open('/settings/preferences');
    await search().fill('unsent');
    await page.waitForFunction(() => document.querySelectorAll('.settings-rail-pane .settings-rail-item').length === 1);
    assert.deepEqual(await railItems(), ['Sync']);
    await search().fill('x'.repeat(500));
    await rail().getByText('Nothing matches that.').waitFor(wait);
    assert.equal((await search().inputValue()).length, 200);
    await search().fill('');
    assert.equal((await railItems()).length, 5);
  });

  test('in Arabic a final haa finds what a final taa marbuta finds', async () => {
    await open('/settings/preferences');
    await reloadInLanguage(page, 'ar');
    await rail().getByRole('link', { name: 'المزامنة' }).waitFor(wait);
    const found = async (query) => {
      await search().fill(query);
      await page.waitForFunction(() => document.querySelectorAll('.settings-rail-pane .settings-rail-item').length < 5);
      return railItems();
    };
    const withTaa = await found('المزامنة');
    assert.deepEqual(withTaa, ['المزامنة']);
    assert.deepEqual(await found('المزامنه'), withTaa);
    assert.deepEqual(await found('المُزامَنه'), withTaa);
    await search().fill('');
    await reloadInLanguage(page, 'en');
  });

  test('Preferences keeps the sale screen on this till and filters the shortcuts', async () => {
    await open('/settings/preferences');
    const main = page.locator('.settings-main');
    await main.getByRole('heading', { name: 'Preferences', level: 1 }).waitFor(wait);
    const theme = main.getByRole('group', { name: 'Theme' });
    await theme.getByRole('button', { name: 'System' }).click();
    assert.equal(await theme.getByRole('button', { name: 'System' }).getAttribute('aria-pressed'), 'true');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('pos_theme')).state.theme), 'system');
    await main.getByText('Kept on this till.').first().waitFor(wait);
    await main.getByRole('group', { name: 'Pinned products layout' }).getByRole('button', { name: 'Compact rows' }).click();
    await main.getByRole('group', { name: 'Cart lines' }).getByRole('button', { name: 'Compact' }).click();
    const stored = await page.evaluate(() => ({
      layout: JSON.parse(localStorage.getItem('pos:sale:catalogueLayout')),
      density: localStorage.getItem('pos:sale:cartDensity'),
    }));
    assert.deepEqual(stored, { layout: { catalogue: 'full', pinned: 'compact' }, density: 'compact' });
    const sizes = main.getByRole('group', { name: 'Display size' });
    await sizes.getByRole('button', { name: '100%' }).waitFor(wait);
    await main.getByLabel('Filter shortcuts').fill('g then');
    await main.getByLabel('Filter shortcuts').fill('sale');
    await main.getByText('Press the first key, then the second key within 1.5 seconds').waitFor(wait);
  });

  test('the row height and sidebar style chosen in Preferences reach the rail and the rows', async () => {
    await open('/settings/preferences');
    const main = page.locator('.settings-main');
    const heights = () =>
      page.evaluate(() => ({
        rail: document.querySelector('.settings-rail-pane .settings-rail-item').getBoundingClientRect().height,
        row: document.querySelector('.settings-main .settings-row').getBoundingClientRect().height,
      }));
    const rowHeight = main.getByRole('group', { name: 'Table row height' });
    await rowHeight.getByRole('button', { name: 'Normal' }).click();
    const normal = await heights();
    for (const [choice, shorter] of [
      ['Compact', true],
      ['Relaxed', false],
    ]) {
      await rowHeight.getByRole('button', { name: choice }).click();
      await page.waitForFunction((value) => document.documentElement.dataset.rowHeight === value, choice.toLowerCase(), wait);
      const now = await heights();
      for (const part of ['rail', 'row']) {
        assert.equal(now[part] < normal[part], shorter, `${choice}: the ${part} is ${now[part]}px against ${normal[part]}px`);
        assert.notEqual(now[part], normal[part], `${choice}: the ${part} keeps its height`);
      }
    }
    await rowHeight.getByRole('button', { name: 'Normal' }).click();

    const railBackground = () => rail().evaluate((pane) => getComputedStyle(pane).backgroundColor);
    const sidebarStyle = main.getByRole('group', { name: 'Sidebar style' });
    await sidebarStyle.getByRole('button', { name: 'Flat' }).click();
    const flat = await railBackground();
    await sidebarStyle.getByRole('button', { name: 'Bordered' }).click();
    await page.waitForFunction(() => document.documentElement.dataset.sidebarStyle === 'bordered', null, wait);
    assert.notEqual(await railBackground(), flat, 'a bordered rail has a background of its own');
    await sidebarStyle.getByRole('button', { name: 'Flat' }).click();
  });

  test('Support tells the version', async () => {
    await open('/settings/support');
    const version = page.locator('.settings-row', { hasText: 'App version' });
    await version
      .locator('.settings-row-value')
      .filter({ hasText: /^\d+\.\d+\.\d+$/ })
      .waitFor(wait);
  });

  test('the owner sees the back office pages too, and saves their email choices', async () => {
    await dispatchSignOut(page);
    await signInWithTile(page, demo.owner);
    await page.waitForURL((url) => url.pathname !== '/login', { timeout: 45000 });
    await settleAfterPinSignIn(page, demo.owner);
    await open('/settings/notifications');
    await rail().getByRole('link', { name: 'People' }).waitFor(wait);
    const items = await railItems();
    for (const name of ['General', 'Notifications', 'People', 'Roles']) assert.ok(items.includes(name), name);
    const promotions = page.getByRole('switch', { name: 'Promotions' });
    const before = await promotions.isChecked();
    await promotions.setChecked(!before);
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByText('User preferences updated').waitFor(wait);
    await page.reload(wait);
    await page.getByRole('switch', { name: 'Promotions' }).waitFor(wait);
    assert.equal(await page.getByRole('switch', { name: 'Promotions' }).isChecked(), !before);
  });

  test('the settings in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      for (const path of ['/settings/preferences', '/settings/notifications', '/settings/support']) {
        await open(path);
        await reloadInLanguage(page, language);
        await page.locator('.settings-main h1').waitFor(wait);
        await page.locator('.settings-main .settings-row').first().waitFor(wait);
        await page.screenshot({ path: join(shots, `${language}-${path.split('/').pop()}.png`) });
      }
      await page.setViewportSize({ width: 900, height: 800 });
      await page.locator('.settings-sheet-button').click();
      await page.locator('.settings-sheet').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-sheet.png`) });
      await page.keyboard.press('Escape');
      await page.setViewportSize({ width: 1280, height: 800 });
    }
    await reloadInLanguage(page, 'en');
  });
});
