// The signed-in frame on a till at the sale page: the top bar's connection
// indicator with the sales still waiting to be sent (online, then with the
// stand-in down), the command palette finding a product and a page, the
// shortcut sheet, and the person menu; then the back office's side
// navigation: the rail's flyouts, the panel's recently viewed pages, the
// list of folding groups, the floating sidebar and the pin menu; the
// palette's Recent till pages. Each screen photographed at the till's size in
// English, French and Arabic (FRAME_SHOTS names the folder).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand } from './harness.mjs';
import {
  pairAndSignIn,
  putUnsentSale,
  reloadInLanguage,
  setDeviceLanguage,
  settleAfterPinSignIn,
  signInWithOpenShift,
  takeServerDown,
  waitForPath,
} from './flows.mjs';

const wait = { timeout: 15000 };
const shots = process.env.FRAME_SHOTS ?? null;

describe('the signed-in frame', { timeout: 240000 }, () => {
  let stand;

  before(async () => {
    stand = await startStand();
    await stand.page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(stand.page);
    await stand.page.locator('.frame-sidebar').waitFor(wait);
  });
  after(() => stopStand(stand));

  const indicator = () => stand.page.getByTestId('connection-indicator');

  test('the top bar says Online, then Offline, with the sales waiting to be sent', async () => {
    const { page, server } = stand;
    await indicator().getByText('Online').waitFor(wait);
    assert.equal(await indicator().locator('.top-bar-queue').count(), 0, 'no badge while nothing is unsent');

    await putUnsentSale(page, 'biz_demo', 'reg_front');
    await putUnsentSale(page, 'biz_demo', 'reg_front');
    // A sale of another business on this till is not this register's to count.
    await putUnsentSale(page, 'biz_elsewhere', 'reg_front');
    await page.reload(wait);
    const badge = indicator().locator('.top-bar-queue');
    await badge.filter({ hasText: /^2$/ }).waitFor(wait);
    assert.equal(await badge.getAttribute('aria-label'), '2 sales waiting to send');

    await takeServerDown(page, server);
    await indicator().getByText('Offline').waitFor(wait);
    assert.equal(await badge.textContent(), '2');
    await indicator().click();
    const panel = page.getByRole('dialog', { name: 'Offline' });
    await panel.getByText('2 sales are on this till and not yet on the server.').waitFor(wait);
    await panel.getByText('They send themselves as soon as the connection is back. Nothing to do.').waitFor(wait);
    await panel.getByRole('button', { name: 'Retry Now' }).waitFor(wait);
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached', ...wait });

    await server.control('POST', 'down', { mode: null });
    await indicator().getByText('Online').waitFor({ timeout: 30000 });
  });

  test('the palette opens on Ctrl+K and finds a product and a page', async () => {
    const { page } = stand;
    await page.keyboard.press('Control+k');
    const input = page.getByPlaceholder('Type a command or search...');
    await input.waitFor(wait);
    await input.fill('milk');
    const products = page.locator('[cmdk-group]', { hasText: 'Products' });
    await products.locator('[cmdk-item]').first().waitFor(wait);
    assert.match(await products.locator('[cmdk-item]').first().textContent(), /milk/i);
    // The server's answers come after everything found here: the commands first.
    // The groups are read in one go once the answers for "lo" are in: until
    // then the list may still hold the answers for "milk", or none.
    await input.fill('lo');
    const inOrder = () => {
      const headings = [...document.querySelectorAll('[cmdk-group-heading]')].map((heading) => heading.textContent);
      const ordered =
        headings[0] === 'Actions' && headings.indexOf('Products') > 0 && ['Products', 'Customers', 'Orders'].includes(headings.at(-1));
      return ordered ? headings : null;
    };
    await page.waitForFunction(inOrder, null, wait).catch(async (error) => {
      const headings = await page.locator('[cmdk-group-heading]').allTextContents();
      assert.fail(`the groups in order, the server's last: ${headings} (${error.message.split('\n')[0]})`);
    });

    await input.fill('/held');
    const page_ = page.locator('[cmdk-item]', { hasText: 'Held Orders' });
    await page_.waitFor(wait);
    assert.equal(await page.locator('[cmdk-group]', { hasText: 'Products' }).count(), 0, 'a "/" searches pages only');
    await page.keyboard.press('Enter');
    await waitForPath(page, '/open-orders');
    await input.waitFor({ state: 'detached', ...wait });
    // Back to the sale page the same way: the till's pages are entries too.
    await page.keyboard.press('Control+k');
    await input.fill('/sale');
    await page.locator('[cmdk-item]', { hasText: 'Sale' }).first().waitFor(wait);
    await page.keyboard.press('Enter');
    await waitForPath(page, '/sale');
    // A settings page is found by one of its rows' names.
    await page.keyboard.press('Control+k');
    await input.fill('/history');
    const settings = page.locator('[cmdk-group]', { hasText: 'Settings' });
    await settings.locator('[cmdk-item]', { hasText: 'Settings › Sync' }).waitFor(wait);
    await settings.locator('[cmdk-item]', { hasText: 'Settings › Sync' }).click();
    await waitForPath(page, '/settings/sync');
    await page.keyboard.press('Control+k');
    await input.fill('/sale');
    await page.locator('[cmdk-item]', { hasText: 'Sale' }).first().waitFor(wait);
    await page.keyboard.press('Enter');
    await waitForPath(page, '/sale');
    // The till pages shown come back under Recent, newest first.
    await page.keyboard.press('Control+k');
    const recent = page.locator('[cmdk-group]', { has: page.locator('[cmdk-group-heading]', { hasText: /^Recent$/ }) });
    await recent.locator('[cmdk-item]').first().waitFor(wait);
    assert.deepEqual(await recent.locator('[cmdk-item]').allTextContents(), ['Sale', 'Held Orders']);
    await page.keyboard.press('Escape');
    await input.waitFor({ state: 'detached', ...wait });
  });

  test('the shortcut sheet opens on its in-page event, filters, and closes on Escape', async () => {
    const { page } = stand;
    // Ctrl+/ is the till layout's key; it raises this event.
    await page.evaluate(() => window.__tivraBus.offer('pos:show-shortcuts'));
    const sheet = page.getByRole('dialog', { name: 'Keyboard Shortcuts' });
    await sheet.waitFor(wait);
    await sheet.getByText('Quick Navigation').waitFor(wait);
    await sheet.getByPlaceholder('Filter shortcuts...').fill('palette');
    await sheet.getByText('Open Command Palette').waitFor(wait);
    assert.equal(await sheet.getByText('Hold Order').count(), 0);
    await page.keyboard.press('Escape');
    await sheet.waitFor({ state: 'detached', ...wait });
  });

  test('the person menu locks the screen', async () => {
    const { page } = stand;
    await page.locator('.frame-person').click();
    await page.getByRole('menuitem', { name: 'Lock' }).click();
    await page.locator('.lock-screen').waitFor(wait);
  });

  test('the frame in English, French and Arabic', { skip: !shots }, async () => {
    const { page } = stand;
    mkdirSync(shots, { recursive: true });
    // Unlocked again by the PIN on the lock screen.
    for (const digit of '3917') await page.locator('.lock-screen').getByRole('button', { name: digit, exact: true }).click();
    await page.locator('.lock-screen').waitFor({ state: 'detached', ...wait });
    for (const language of ['en', 'fr', 'ar']) {
      await setDeviceLanguage(page, language);
      await page.reload(wait);
      await page.locator('.frame-sidebar').waitFor(wait);
      await page.waitForFunction((lang) => document.documentElement.lang === lang, language, wait);
      await page.screenshot({ path: join(shots, `${language}-frame.png`) });
      await page.locator('.frame-person').click();
      await page.locator('.frame-menu').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-person-menu.png`) });
      await page.keyboard.press('Escape');
      await page.keyboard.press('Control+k');
      await page.locator('.palette-input').waitFor(wait);
      await page.locator('.palette-input').fill('mi');
      await page.locator('[cmdk-item]').nth(3).waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-palette.png`) });
      await page.locator('.palette-input').fill('/');
      await page.locator('.palette-parent', { hasText: '›' }).last().waitFor(wait);
      await page.locator('[cmdk-item]').last().scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `${language}-palette-settings.png`) });
      // The till pages opened in this tab, under Recent at the end of the list.
      await page.locator('.palette-input').fill('');
      const recent = page.locator('[cmdk-group]').last();
      await recent.locator('[cmdk-item]').first().waitFor(wait);
      await recent.scrollIntoViewIfNeeded();
      await page.screenshot({ path: join(shots, `${language}-palette-recent.png`) });
      await page.keyboard.press('Escape');
      await page.evaluate(() => window.__tivraBus.offer('pos:show-shortcuts'));
      await page.locator('.sheet').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-sheet.png`) });
      await page.keyboard.press('Escape');
    }
  });
});

describe("the till menu's Held Orders", { timeout: 180000 }, () => {
  let stand, caller;

  before(async () => {
    stand = await startStand();
    caller = await signInWithOpenShift(stand);
    await stand.page.locator('.frame-sidebar').waitFor(wait);
  });
  after(() => stopStand(stand));

  test('counts the orders held at the register besides the one on screen', async () => {
    const { page } = stand;
    const heldOrders = page.locator('.frame-side').getByRole('link', { name: /^Held Orders/ });
    await heldOrders.waitFor(wait);
    assert.equal(await heldOrders.locator('.frame-badge').count(), 0, 'nothing held yet');
    for (const [variantId, count] of [
      ['var_00001_1', '1'],
      ['var_00002_1', '2'],
    ]) {
      await caller.mutate('pos.cart.addItem', { registerId: 'reg_front', variantId });
      await page.reload(wait);
      await page.getByRole('tablist').getByRole('tab', { name: '1 item', exact: false }).first().waitFor(wait);
      await page.evaluate(() => window.__tivraBus.offer('pos:hold-order'));
      await heldOrders.locator('.frame-badge', { hasText: new RegExp(`^${count}$`) }).waitFor(wait);
    }
    assert.match(await heldOrders.locator('.frame-badge').getAttribute('class'), /is-muted/);
  });

  test('the held-order count in English, French and Arabic', { skip: !shots }, async () => {
    const { page } = stand;
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.frame-side .frame-badge').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-held-orders-badge.png`) });
    }
    await reloadInLanguage(page, 'en');
  });
});

describe("the back office's side navigation", { timeout: 240000 }, () => {
  const owner = { id: 'usr_owner', name: 'Maya Haddad', pin: '4826' };
  let stand;

  before(async () => {
    stand = await startStand();
    const { page } = stand;
    await page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(page, owner);
    await settleAfterPinSignIn(page, owner);
    await page.locator('.frame-person').click();
    await page.getByRole('menuitem', { name: 'Switch to Admin' }).click();
    await waitForPath(page, '/home');
  });
  after(() => stopStand(stand));

  const panel = () => stand.page.getByRole('region', { name: 'Admin items' });
  const flyout = () => stand.page.locator('.frame-flyout.is-group');
  // The hover setting is read as the page loads: written here, it holds from the next reload.
  const hoverSetting = (value) =>
    stand.page.evaluate((hover) => {
      const stored = JSON.parse(localStorage.getItem('pos_theme') ?? '{"state":{},"version":1}');
      localStorage.setItem('pos_theme', JSON.stringify({ ...stored, state: { ...stored.state, sidebarHover: hover } }));
    }, value);
  const railIcon = (name) => stand.page.getByRole('list', { name: 'Admin sections' }).getByRole('link', { name, exact: true });

  test("a group's flyout opens on the pointer and on the arrow key, and the pages seen come back under Recently viewed", async () => {
    const { page } = stand;
    await panel().getByText('Recently viewed').waitFor(wait);
    assert.equal(await panel().getByText('Nothing yet').count(), 2, 'no pins and no pages seen yet');

    await railIcon('Commerce').hover();
    await flyout().waitFor(wait);
    assert.equal(await flyout().getByRole('link').first().textContent(), 'Overview');
    await flyout().getByRole('link', { name: 'Orders', exact: true }).click();
    await waitForPath(page, '/orders');
    await flyout().waitFor({ state: 'detached', ...wait });

    await railIcon('Home').click();
    await waitForPath(page, '/home');
    const seen = panel().getByRole('link', { name: /^Orders/ });
    await seen.waitFor(wait);
    assert.match(await seen.textContent(), /just now$/);

    await page.mouse.move(900, 500);
    await railIcon('Commerce').focus();
    await page.keyboard.press('ArrowDown');
    await flyout().waitFor(wait);
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Overview');
    await page.keyboard.press('Escape');
    await flyout().waitFor({ state: 'detached', ...wait });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Commerce');
  });

  test('with the hover setting "expand" the menu is a list of folding groups', async () => {
    const { page } = stand;
    await hoverSetting('expand');
    await page.reload(wait);
    const sidebar = page.locator('.frame-side');
    await sidebar.getByRole('button', { name: 'Collapse Commerce' }).waitFor(wait);
    await sidebar.getByRole('link', { name: 'Orders', exact: true }).click();
    await waitForPath(page, '/orders');
    await sidebar.getByRole('button', { name: 'Collapse Commerce' }).click();
    await sidebar.getByRole('img', { name: 'The page shown is in this group' }).waitFor(wait);
    assert.equal(await sidebar.getByRole('link', { name: 'Orders', exact: true }).count(), 0);
    await page.reload(wait);
    await sidebar.getByRole('button', { name: 'Expand Commerce' }).waitFor(wait);
    await sidebar.getByRole('button', { name: 'Expand Commerce' }).click();
    await sidebar.getByRole('link', { name: 'Orders', exact: true }).waitFor(wait);
  });

  // ---- the floating sidebar and the pin menu ----
  const paletteGo = async (path) => {
    const { page } = stand;
    await page.keyboard.press('Control+k');
    await page.locator('.palette-input').fill(path);
    await page.locator(`[cmdk-item][data-value="page:${path}"]`).click();
    await waitForPath(page, path);
  };
  /** Chooses a command in the palette; with `path`, first goes to that page by the palette. */
  const paletteCommand = async (label, path = null) => {
    const { page } = stand;
    if (path) await paletteGo(path);
    await page.keyboard.press('Control+k');
    await page.locator('.palette-input').fill(`>${label}`);
    await page.locator('[cmdk-item]', { hasText: label }).waitFor(wait);
    await page.keyboard.press('Enter');
    await page.locator('.palette-input').waitFor({ state: 'detached', ...wait });
  };
  const floating = () => stand.page.locator('.frame-sidebar.is-floating');
  /** The pointer moved into the collapsed slot, as a person's would: in, then a little further. */
  const pointInSlot = async () => {
    const { page } = stand;
    const box = await page.locator('.frame-float-slot').boundingBox();
    await page.mouse.move(box.x + box.width / 2, 400);
    await page.mouse.move(box.x + box.width / 2, 420, { steps: 4 });
  };
  const pinMenu = () => stand.page.getByRole('menu', { name: 'Orders' });

  test('collapsed, the sidebar floats open over the page, and a page name there pins by its menu', async () => {
    const { page } = stand;
    await paletteCommand('Collapse Sidebar');
    await page.locator('.frame-float-slot').waitFor(wait);
    assert.equal(await floating().count(), 0);

    await pointInSlot();
    await floating().waitFor(wait);
    const slot = await page.locator('.frame-float-slot').boundingBox();
    assert.ok(slot.width < 60, `the slot keeps its collapsed width (${slot.width}px)`);
    // Opened with every group folded; a folded header unfolds its group rather than leave the page.
    await floating().getByRole('button', { name: 'Expand Store' }).waitFor(wait);
    await floating()
      .getByRole('link', { name: /Commerce$/ })
      .click();
    const orders = floating().locator('.frame-list-items').getByRole('link', { name: 'Orders', exact: true });
    await orders.waitFor(wait);
    await waitForPath(page, '/orders');

    await orders.click({ button: 'right' });
    await pinMenu().getByRole('menuitem', { name: 'Pin to top' }).click();
    const pinned = floating().locator('.frame-panel-title', { hasText: 'Pinned' });
    await pinned.waitFor(wait);
    assert.equal(await floating().count(), 1, 'pinning is not a choice of a page: it stays open');
    // By the keyboard: Shift+F10 on the name, the menu takes the focus, Enter unpins.
    await orders.focus();
    await page.keyboard.press('Shift+F10');
    await pinMenu().getByRole('menuitem', { name: 'Unpin' }).waitFor(wait);
    await page.keyboard.press('Enter');
    await pinned.waitFor({ state: 'detached', ...wait });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Orders');

    // Escape closes it, the focus going to the rail's icon of the group.
    await page.keyboard.press('Escape');
    await floating().waitFor({ state: 'detached', ...wait });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Commerce');
    // Out and back in: it opens again; out, and it closes.
    await page.mouse.move(900, 500);
    await pointInSlot();
    await floating().waitFor(wait);
    await page.mouse.move(900, 500);
    await floating().waitFor({ state: 'detached', ...wait });

    // A page chosen in it closes it.
    await pointInSlot();
    await floating().getByRole('link', { name: 'Home', exact: true }).click();
    await waitForPath(page, '/home');
    await floating().waitFor({ state: 'detached', ...wait });

    await page.mouse.move(900, 500);
    await paletteCommand('Expand Sidebar');
    await page.locator('.frame-float-slot').waitFor({ state: 'detached', ...wait });
  });

  test('the document tabs follow the pages, take the Meta keys and bring the last document back after a restart', async () => {
    const { page } = stand;
    const row = page.getByRole('tablist', { name: 'Open documents' });
    const labels = () => row.getByRole('tab').allTextContents();
    const active = () => row.getByRole('tab', { selected: true }).textContent();
    await row.waitFor(wait);
    assert.equal(await active(), 'Home');
    await page.locator('.chrome-row').getByText('Admin').waitFor(wait);

    await page.getByRole('button', { name: 'New tab' }).click();
    assert.deepEqual(await labels(), ['Home', 'Home']);
    await paletteGo('/orders');
    await row.getByRole('tab', { name: 'Orders', selected: true }).waitFor(wait);
    assert.deepEqual(await labels(), ['Home', 'Orders']);

    await page.keyboard.press('Meta+1');
    await waitForPath(page, '/home');
    await page.keyboard.press('Meta+9');
    await waitForPath(page, '/orders');
    // A restart on Home opens the last document again.
    await page.goto(new URL('/home', page.url()).href, wait);
    await waitForPath(page, '/orders');
    await row.getByRole('tab', { name: 'Orders', selected: true }).waitFor(wait);

    // The palette's page commands work in the back office too; the tab follows.
    await paletteCommand('New Product', '/products');
    await waitForPath(page, '/products/new');
    await row.getByRole('tab', { name: 'Products · New', selected: true }).waitFor(wait);

    await row.getByRole('button', { name: 'Close Products · New' }).click();
    await waitForPath(page, '/home');
    assert.deepEqual(await labels(), ['Home']);
  });

  test('the document tabs in English, French and Arabic', { skip: !shots }, async () => {
    const { page } = stand;
    mkdirSync(shots, { recursive: true });
    const row = page.getByRole('tablist', { name: 'Open documents' });
    await paletteGo('/orders');
    await page.getByRole('button', { name: 'New tab' }).click();
    await paletteGo('/products');
    await page.getByRole('button', { name: 'New tab' }).click();
    await paletteGo('/price-lists');
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.document-tab').nth(2).waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-document-tabs.png`) });
    }
    await reloadInLanguage(page, 'en');
    await row.getByRole('tab').first().waitFor(wait);
    while ((await row.getByRole('tab').count()) > 1) await row.getByRole('tab').last().getByRole('button').click();
    await page.locator('.frame-side a[href="/home"]').first().click();
    await waitForPath(page, '/home');
  });

  test('the floating sidebar and the pin menu in English, French and Arabic', { skip: !shots }, async () => {
    const { page } = stand;
    mkdirSync(shots, { recursive: true });
    await paletteCommand('Collapse Sidebar');
    for (const language of ['en', 'fr', 'ar']) {
      await page.mouse.move(640, 500);
      await reloadInLanguage(page, language);
      await page.locator('.frame-float-slot').waitFor(wait);
      await pointInSlot();
      await floating().waitFor(wait);
      await floating().locator('.frame-list-head .frame-nav-link').first().click();
      await floating().locator('.frame-list-items .frame-nav-link').first().waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-floating-sidebar.png`) });
      await floating().locator('.frame-list-items .frame-nav-link').first().click({ button: 'right' });
      await page.locator('.context-menu').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-pin-menu.png`) });
      await page.keyboard.press('Escape');
      await page.locator('.context-menu').waitFor({ state: 'detached', ...wait });
    }
    await page.mouse.move(640, 500);
    await reloadInLanguage(page, 'en');
    await page.locator('.frame-float-slot').waitFor(wait);
    await paletteCommand('Expand Sidebar');
  });

  test('the back-office menus in English, French and Arabic', { skip: !shots }, async () => {
    const { page } = stand;
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await hoverSetting('group');
      await page.locator('.frame-side a[href="/home"]').first().click();
      await waitForPath(page, '/home');
      await reloadInLanguage(page, language);
      await page.locator('.frame-side .frame-recent').first().waitFor(wait);
      await page.locator('.frame-side .frame-rail-item').nth(2).hover();
      await flyout().waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-admin-flyout.png`) });
      await page.mouse.move(900, 500);
      await flyout().waitFor({ state: 'detached', ...wait });
      await page.screenshot({ path: join(shots, `${language}-admin-recent.png`) });
      await hoverSetting('expand');
      await page.locator('.frame-side .frame-recent[href="/orders"]').click();
      await waitForPath(page, '/orders');
      await page.reload(wait);
      await page.locator('.frame-side .frame-admin-list').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-admin-list.png`) });
      // Commerce folded: the mark says the page shown is in it.
      await page.locator('.frame-side .frame-fold').first().click();
      await page.locator('.frame-side .frame-current-mark').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-admin-list-folded.png`) });
      await page.locator('.frame-side .frame-fold').first().click();
    }
  });
});
