// The update as a cashier meets it, through the browser bridge against the
// stand-in and the test's own update server: a check the person asks for in
// the About dialog finds a newer version, which downloads with its percent
// and becomes ready; "Install now" while a sale is open is refused with its
// reason on the top bar; closing the window asks first, and a sale open
// keeps it; a version the server refuses gets the blocking
// screen until a plain answer; with nothing in the way the install ends the
// till. UPDATE_SHOTS names a folder for a picture of each step.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { dataFile, startStand, stopStand, withDeadline } from './harness.mjs';
import { openShiftOnStand, pairAndSignIn, settleAfterPinSignIn } from './flows.mjs';
import { signedPackage, startUpdateServer, updateDocument } from './update-server.mjs';

const standIn = fileURLToPath(new URL('../../till/src/safe_update/tests/stand-ins/record-args.sh', import.meta.url));
const wait = { timeout: 20000 };

describe('the update screens', { timeout: 300000 }, () => {
  let stand, page, caller, updates, files, offerNewer, dir;

  const shot = async (name) => {
    if (process.env.UPDATE_SHOTS) await page.screenshot({ path: join(process.env.UPDATE_SHOTS, `${name}.png`) });
  };
  const openAbout = () => page.evaluate(() => window.dispatchEvent(new Event('tivra:open-about')));
  const about = () => page.getByRole('dialog', { name: 'Tivra' });
  const updateButton = () => page.getByRole('button', { name: 'Update details' });

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'tivra-update-screens-'));
    // Long enough, and sent slowly enough, to be seen downloading.
    const pkg = signedPackage(dir, standIn, 1_500_000);
    files = { '/pos/0.4.10/tivra-setup.sh': pkg.bytes };
    updates = await startUpdateServer(files, { paceMs: 120 });
    const base = `http://127.0.0.1:${updates.address().port}/pos`;
    files['/pos/latest/update.json'] = updateDocument('0.4.9', `${base}/0.4.10/tivra-setup.sh`, pkg.signature);
    offerNewer = () => (files['/pos/latest/update.json'] = updateDocument('0.4.10', `${base}/0.4.10/tivra-setup.sh`, pkg.signature));
    stand = await startStand({ env: { TIVRA_RELEASES_URL: base, TIVRA_UPDATER_PUBKEY: pkg.publicKey } });
    const recovery = dataFile(stand.home, 'recovery');
    mkdirSync(recovery, { recursive: true });
    copyFileSync(standIn, join(recovery, 'tivra-recovery'));
    chmodSync(join(recovery, 'tivra-recovery'), 0o755);
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server);
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
  });

  after(async () => {
    await stopStand(stand);
    updates?.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test('a check asked for in the About dialog finds a version, downloads it with its percent, and it is ready', async () => {
    await openAbout();
    await about().getByText("You're on the latest version").waitFor(wait);
    await about()
      .getByText(/^Last checked /)
      .waitFor(wait);
    offerNewer();
    await about().getByRole('button', { name: 'Check for updates' }).click();
    await about()
      .getByRole('img', { name: /^Downloading Tivra 0\.4\.10, \d+%$/ })
      .waitFor(wait);
    await about().getByText('You can keep selling while it downloads.').waitFor(wait);
    await shot('downloading-en');
    await about().getByText('Update ready').waitFor({ timeout: 60000 });
    await about().getByText('Faster receipts').waitFor(wait);
    await shot('ready-en');
    await page.keyboard.press('Escape');
    await about().waitFor({ state: 'detached', ...wait });
    // The top bar asks too.
    assert.equal(await updateButton().textContent(), 'Update ready');
  });

  test('"Install now" with a sale open is refused, and the top bar says what to do', async () => {
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', category: 'Pantry' });
    const product = items.find((p) => p.variants.length === 1 && p.variants[0].availableStock > 5);
    await page.getByRole('searchbox', { name: 'Search or scan a product' }).fill(product.name);
    await page.locator(`button.product-tile[data-product-id="${product.id}"]`).first().click(wait);
    await page.locator('.cart-lines > li:not(.cart-line-pending)').first().waitFor(wait);
    await page.locator('.update-top-bar').getByRole('button', { name: 'Install now' }).click();
    await page.getByText('Update ready · Finish or park the open sale').waitFor(wait);
    await updateButton().click();
    await page.getByRole('dialog', { name: 'Update details' }).getByText('Before installing:').waitFor(wait);
    await shot('blocked-en');
    await page.keyboard.press('Escape');
  });

  test('closing the window while the update is ready asks first, in each language, and a sale keeps the till open', async () => {
    // The page's own close stands for the person's: the bridge raises the close request from it.
    const requestClose = () => page.evaluate(() => window.__TIVRA__.invoke('plugin:window|close', {}));
    // The dialog fades in: its picture is taken once it has (the ring's pulse never ends).
    const drawn = () =>
      page.evaluate(() =>
        Promise.all(
          document
            .getAnimations()
            .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
            .map((animation) => animation.finished),
        ),
      );
    const chooseLanguage = async (language) => {
      await page.getByRole('button', { name: /^(Language|Langue|اللغة)$/ }).click();
      await page.getByRole('menuitem', { name: language }).click();
    };
    for (const [language, code, title] of [
      ['English', 'en', 'Install the update before closing?'],
      ['Français', 'fr', 'Installer la mise à jour avant de fermer ?'],
      ['العربية', 'ar', 'تثبيت التحديث قبل الإغلاق؟'],
    ]) {
      if (code !== 'en') await chooseLanguage(language);
      const question = page.getByRole('dialog', { name: title });
      // The page speaks the language before the close is asked for.
      await page
        .getByText(code === 'en' ? 'Update ready' : code === 'fr' ? 'Mise à jour prête' : 'التحديث جاهز')
        .first()
        .waitFor(wait);
      await requestClose();
      await question.waitFor(wait);
      await drawn();
      await shot(`close-${code}`);
      // Dismissed, the next close asks again.
      await page.keyboard.press('Escape');
      await question.waitFor({ state: 'detached', ...wait });
    }
    await chooseLanguage('English');
    await updateButton().waitFor(wait);
    await requestClose();
    const question = page.getByRole('dialog', { name: 'Install the update before closing?' });
    await question.getByRole('button', { name: 'Install and close' }).click(wait);
    await question.getByRole('alert').getByText('Finish or park the open sale').waitFor(wait);
    await drawn();
    await shot('close-blocked-en');
    assert.equal(stand.till.process.exitCode, null, 'the till ended although a sale is open');
    await page.keyboard.press('Escape');
    await question.waitFor({ state: 'detached', ...wait });
  });

  test('a version the server refuses gets the blocking screen, which a plain answer clears', async () => {
    await stand.server.control('POST', 'update', { refuse: true });
    // The page's next call to the server (the shift's poll, at the latest) meets the refusal.
    const blocking = page.getByRole('dialog', { name: 'This till needs an update' });
    await blocking.waitFor({ timeout: 60000 });
    assert.equal(await blocking.getByRole('button', { name: 'Close' }).count(), 0);
    await blocking.getByRole('button', { name: 'Install now' }).waitFor(wait);
    await shot('refused-en');
    await stand.server.control('POST', 'update', { refuse: false });
    // The page asks the server again by itself; the next plain answer lifts the screen.
    await blocking.waitFor({ state: 'detached', timeout: 60000 });
  });

  test('in French and Arabic the ready update speaks the language, with the version left to right', async () => {
    for (const [language, ready] of [
      ['Français', 'Mise à jour prête'],
      ['العربية', 'التحديث جاهز'],
    ]) {
      await page.getByRole('button', { name: /^(Language|Langue|اللغة)$/ }).click();
      await page.getByRole('menuitem', { name: language }).click();
      await updateButton()
        .or(page.getByRole('button', { name: /^(Détails de la mise à jour|تفاصيل التحديث)$/ }))
        .first()
        .waitFor(wait);
      await page.getByText(ready, { exact: false }).first().waitFor(wait);
      await page.locator('.update-top-bar-button').click();
      const detail = page.locator('.update-pop-over .update-panel-detail').first();
      await detail.waitFor(wait);
      const version = language === 'Français' ? 'Tivra 0.4.10 est prêt.' : '\u2068Tivra\u2069 \u20680.4.10\u2069 جاهز.';
      assert.ok((await detail.textContent()).startsWith(version), await detail.textContent());
      await shot(`ready-${language === 'Français' ? 'fr' : 'ar'}`);
      await page.keyboard.press('Escape');
    }
    await page.getByRole('button', { name: /^(Language|Langue|اللغة)$/ }).click();
    await page.getByRole('menuitem', { name: 'English' }).click();
    await updateButton().waitFor(wait);
  });

  test('with the sale parked away and nothing else in the way, "Install now" ends the till for the installer', async () => {
    // The sale is cleared through the stand-in, as the cart's own Void would.
    await caller.mutate('pos.cart.clear', { registerId: 'reg_front' });
    await page.reload();
    await page.locator('.update-top-bar').getByRole('button', { name: 'Install now' }).click(wait);
    const ended = await withDeadline(stand.till.exited, 20000, 'the till to end');
    assert.deepEqual(ended, { code: 0, signal: null });
  });
});
