// The back office's frame on a paired till: the owner opens it, moves
// through a workspace by its section tabs (with the shortfall count on its
// tab, "99+" above 99), by Ctrl+K, Ctrl+1…9, the chord "g p" and "[", and
// nine pages seen keep the last eight as recently viewed; a person whose
// only back-office key is the shift history gets in, one with none is sent
// to the sale screen. Screens photographed at 1280×800 in English, French
// and Arabic when BACK_OFFICE_SHOTS names a folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { dispatchSignOut, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn, signInWithTile, waitForPath } from './flows.mjs';

const wait = { timeout: 45000 };
const shots = process.env.BACK_OFFICE_SHOTS ?? null;
const owner = { id: 'usr_owner', name: 'Maya Haddad', pin: '4826' };
const supervisor = { id: 'usr_shifts', name: 'Nadim Karam', pin: '8153' };
const counter = { id: 'usr_counter', name: 'Joelle Azar', pin: '2674' };

async function shoot(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
}

// Opens the path as a fresh load, and waits for the frame to be drawn again.
async function open(page, path) {
  await page.goto(new URL(path, page.url()).href, wait);
  await page.locator('.frame-page').waitFor(wait);
}

// Signs out as the person menu does, once the page hears the request.
async function signOut(page) {
  await waitFor(() => dispatchSignOut(page), wait.timeout, 'the page to take the sign-out');
  await waitForPath(page, '/login');
}

// Opens the path from inside the page, as the palette does, once the frame hears it.
async function go(page, path) {
  await waitFor(
    () => page.evaluate((to) => window.__tivraBus.offer('pos:navigate', { path: to }), path),
    wait.timeout,
    `the frame to take ${path}`,
  );
  await waitForPath(page, path);
}

describe("the back office's frame", { timeout: 300000 }, () => {
  let stand;

  before(async () => {
    stand = await startStand();
    const { page, server } = stand;
    await server.control('POST', 'modules', { modules: ['pos-core', 'basic-inv', 'reporting', 'restaurant', 'delivery', 'accounting'] });
    await page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(page, owner);
    await settleAfterPinSignIn(page, owner);
    await page.locator('.frame-person').click();
    await page.getByRole('menuitem', { name: 'Switch to Admin' }).click();
    await waitForPath(page, '/home');
  });
  after(() => stopStand(stand));

  const tabs = () => stand.page.getByRole('tablist', { name: 'Section pages' });

  test('a workspace hub and its section tabs, the active tab marked and the shortfall count on its tab', async () => {
    const { page, server } = stand;
    await open(page, '/stock');
    await page.locator('.kit-hub').getByRole('heading', { name: 'Stock' }).waitFor(wait);
    await page.getByText('What is on your shelves').waitFor(wait);
    // Locations need the advanced inventory module, which is off: dimmed, no link.
    const locations = page.locator('.kit-hub-card', { hasText: 'Locations' });
    assert.equal(await locations.getAttribute('aria-disabled'), 'true');
    await shoot(page, 'hub-en');

    await page.locator('.kit-hub-card a', { hasText: 'Shortfalls' }).click();
    await waitForPath(page, '/inventory/shortfalls');
    await tabs()
      .getByRole('tab', { name: /Shortfalls/, selected: true })
      .waitFor(wait);
    await tabs()
      .getByRole('tab', { name: /Shortfalls/ })
      .getByText('4', { exact: true })
      .waitFor(wait);

    // The arrow keys move between the tabs; the page's area has the keyboard after each change of page.
    await tabs().getByRole('tab', { selected: true }).focus();
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Inventory');
    await page.keyboard.press('Enter');
    await waitForPath(page, '/inventory');
    await page.waitForFunction(() => document.activeElement?.classList.contains('frame-page'), null, wait);

    await server.control('POST', 'back-office-counts', { openShortfalls: 120 });
    await open(page, '/inventory');
    await tabs().getByText('99+', { exact: true }).waitFor(wait);
    await shoot(page, 'tabs-en');
  });

  test('a workspace with several clusters lists them in a menu, with the posting failures on their tab', async () => {
    const { page } = stand;
    await open(page, '/accounting/journal-entries');
    await tabs().getByRole('tab', { name: 'Journal entries', selected: true }).waitFor(wait);
    await tabs()
      .getByRole('tab', { name: /Journal reconciliation/ })
      .getByText('1', { exact: true })
      .waitFor(wait);
    await page.getByRole('button', { name: 'All sections' }).click();
    const menu = page.getByRole('menu');
    await menu.getByRole('group', { name: 'Tax' }).waitFor(wait);
    await menu.getByRole('menuitem', { name: 'Chart of accounts' }).click();
    await waitForPath(page, '/accounting/chart-of-accounts');
    await tabs().getByRole('tab', { name: 'Chart of accounts', selected: true }).waitFor(wait);
  });

  test('Ctrl+K, Ctrl+1…9, "g p" and "[" each do their part', async () => {
    const { page } = stand;
    await open(page, '/home');
    await page.locator('.frame-page').click({ position: { x: 5, y: 5 } });

    await page.keyboard.press('Control+2');
    await waitForPath(page, '/commerce');
    await page.keyboard.press('Control+1');
    await waitForPath(page, '/home');

    await page.keyboard.press('g');
    await page.locator('.frame-chord-pending').getByText('g …').waitFor(wait);
    await page.keyboard.press('p');
    await waitForPath(page, '/products');
    await page.locator('.frame-chord-pending').waitFor({ state: 'detached', ...wait });

    const collapsed = () => page.evaluate(() => JSON.parse(localStorage.getItem('pos_sidebar') ?? '{}').state?.collapsed ?? false);
    const before = await collapsed();
    await page.keyboard.press('[');
    await page.waitForFunction((was) => JSON.parse(localStorage.getItem('pos_sidebar') ?? '{}').state?.collapsed === !was, before, wait);
    await page.keyboard.press('[');
    await page.waitForFunction((was) => JSON.parse(localStorage.getItem('pos_sidebar') ?? '{}').state?.collapsed === was, before, wait);

    await page.keyboard.press('Control+k');
    const input = page.getByPlaceholder('Type a command or search...');
    await input.waitFor(wait);
    // Typed in the palette, "[" and "g" are text.
    await input.pressSequentially('[g');
    assert.equal(await input.inputValue(), '[g');
    assert.equal(await collapsed(), before);
    await page.keyboard.press('Escape');
    await input.waitFor({ state: 'detached', ...wait });

    await page.keyboard.press('Control+/');
    await page.getByRole('dialog', { name: 'Keyboard Shortcuts' }).getByText('Go to the till').waitFor(wait);
    await shoot(page, 'shortcuts-en');
    await page.keyboard.press('Escape');
  });

  test('nine pages seen keep the last eight as recently viewed, newest first', async () => {
    const { page } = stand;
    await page.evaluate(() => localStorage.removeItem('pos_recently_viewed'));
    await open(page, '/home');
    const seen = [
      '/orders',
      '/products',
      '/inventory',
      '/registers',
      '/suppliers',
      '/discounts',
      '/dashboard',
      '/inventory/shortfalls',
      '/menus',
    ];
    for (const path of seen) {
      await go(page, path);
      // The same page again keeps one entry.
      if (path === '/orders') await go(page, '/orders');
    }
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem('pos_recently_viewed') ?? '{}').state?.entries?.[0]?.path === '/menus',
    );
    const stored = await page.evaluate(() =>
      JSON.parse(localStorage.getItem('pos_recently_viewed')).state.entries.map((entry) => entry.path),
    );
    assert.deepEqual(stored, seen.slice(1).reverse());
    await page.getByRole('button', { name: 'Recently viewed' }).click();
    const menu = page.getByRole('menu', { name: 'Recently viewed' });
    assert.equal(await menu.getByRole('menuitem').count(), 8);
    assert.equal(await menu.getByRole('menuitem').first().textContent(), 'Online menus');
    await shoot(page, 'recent-en');
    await page.keyboard.press('Escape');
  });

  test('the frame in French and Arabic', async () => {
    if (!shots) return;
    const { page } = stand;
    for (const language of ['fr', 'ar']) {
      await open(page, '/accounting/journal-entries');
      await reloadInLanguage(page, language);
      await page.getByRole('tablist', { name: language === 'fr' ? 'Pages de la section' : 'صفحات القسم' }).waitFor(wait);
      await shoot(page, `tabs-${language}`);
      await open(page, '/stock');
      await page.locator('.kit-hub-card').first().waitFor(wait);
      await shoot(page, `hub-${language}`);
    }
    await reloadInLanguage(page, 'en');
  });

  test('a person whose only back-office key is the shift history gets in; one with none goes to the sale screen', async () => {
    const { page } = stand;
    await signOut(page);
    await signInWithTile(page, supervisor);
    await settleAfterPinSignIn(page, supervisor);
    await open(page, '/shift-history');
    await page.getByRole('heading', { name: 'Shift history' }).waitFor(wait);
    await waitForPath(page, '/shift-history');
    // One page of the Store workspace is theirs: no bar of section tabs.
    assert.equal(await page.locator('.section-tabs').count(), 0);

    await signOut(page);
    await signInWithTile(page, counter);
    await settleAfterPinSignIn(page, counter);
    await open(page, '/home');
    await waitForPath(page, '/sale');
  });
});
