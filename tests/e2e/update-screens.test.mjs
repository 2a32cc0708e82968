// The update as a cashier meets it, through the browser bridge against the
// stand-in and the test's own update server, in English, French and Arabic:
// the About dialog says the till is up to date; a check the person asks for
// is held while it is looked at, finds a version whose signature does not
// hold, and fails; tried again, the download is held part-way with its
// percent, then becomes ready; "Install now" while a sale is open is
// refused with its reason on the top bar; closing the window asks first,
// and a sale open keeps it; a version the server refuses gets the blocking
// screen until a plain answer; with nothing in the way the install ends the
// till. With TIVRA_E2E_SHOTS naming a folder, each phase in each language
// is saved there as a picture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { dataFile, startStand, stopStand, withDeadline } from './harness.mjs';
import { setDeviceLanguage, signInWithOpenShift } from './flows.mjs';
import { signedPackage, startUpdateServer, updateDocument } from './update-server.mjs';

const standIn = fileURLToPath(new URL('../../till/src/safe_update/tests/stand-ins/record-args.sh', import.meta.url));
const shots = process.env.TIVRA_E2E_SHOTS;
const wait = { timeout: 20000 };

const LANGUAGES = { en: 'English', fr: 'Français', ar: 'العربية' };
// The screens' own words, so that each language is checked against its dictionary.
const dictionaries = Object.fromEntries(
  Object.keys(LANGUAGES).map((code) => [
    code,
    JSON.parse(readFileSync(new URL(`../../web/src/platform/i18n/${code}/pos.update.json`, import.meta.url), 'utf8')),
  ]),
);
const keysOf = (tree, prefix = '') =>
  Object.entries(tree).flatMap(([key, value]) => (typeof value === 'object' ? keysOf(value, `${prefix}${key}.`) : [`${prefix}${key}`]));
const KEYS = keysOf(dictionaries.en);
const text = (code, key, values = {}) =>
  key
    .split('.')
    .reduce((tree, part) => tree[part], dictionaries[code])
    .replace(/\{\{(\w+)\}\}/g, (_, name) => values[name]);

describe('the update screens', { timeout: 600000 }, () => {
  let stand, page, caller, updates, files, pkg, packageUrl, dir;
  let language = 'en';

  const openAbout = () => page.evaluate(() => window.__tivraBus.tell('about:open'));
  const about = () => page.getByRole('dialog', { name: 'Tivra' });
  const updateButton = () => page.getByRole('button', { name: 'Update details' });
  const popOver = () => page.locator('.update-pop-over');
  // Dialogs fade in: a picture is taken once they have (the ring's turn and pulse never end).
  const drawn = () =>
    page.evaluate(() =>
      Promise.all(
        document
          .getAnimations()
          .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
          // One that is cancelled meanwhile (a transition taken over by the next) is done too.
          .map((animation) => animation.finished.catch(() => undefined)),
      ),
    );
  const shot = async (name, code = language) => {
    if (!shots) return;
    mkdirSync(shots, { recursive: true });
    await drawn();
    await page.screenshot({ path: join(shots, `update-${code}-${name}.png`) });
  };
  const offer = (version, signature = pkg.signature) => (files['/pos/latest/update.json'] = updateDocument(version, packageUrl, signature));

  // The person's own choice in the top bar's menu; the page keeps what it holds in memory.
  const useLanguage = async (code) => {
    if (code === language) return;
    await page.getByRole('button', { name: /^(Language|Langue|اللغة)$/ }).click();
    await page.getByRole('menuitem', { name: LANGUAGES[code] }).click();
    await page.waitForFunction((lang) => document.documentElement.lang === lang, code, wait);
    language = code;
  };
  // Every language once, starting with the one the page speaks, so that no switch is wasted.
  const tour = () => [language, ...Object.keys(LANGUAGES).filter((code) => code !== language)];
  // A dictionary key left untranslated shows as itself.
  const assertTranslated = async (where) => {
    const shown = await where.textContent();
    assert.deepEqual(
      KEYS.filter((key) => shown.includes(key)),
      [],
    );
  };

  /** Looks at the About dialog in each language: it says `says(code)` and is saved as `name`. */
  const aboutInEachLanguage = async (name, says) => {
    for (const code of tour()) {
      await useLanguage(code);
      await openAbout();
      for (const words of says(code)) await about().getByText(words, { exact: true }).first().waitFor(wait);
      await assertTranslated(about());
      await shot(name);
      await page.keyboard.press('Escape');
      await about().waitFor({ state: 'detached', ...wait });
    }
  };

  /** Presses the About dialog's button `key` and closes the dialog once the held answer `held` has begun. */
  const pressInAbout = async (key, held) => {
    await openAbout();
    await about()
      .getByRole('button', { name: text(language, key) })
      .click();
    await withDeadline(held.reached, 20000, 'the till to reach the update server');
    await page.keyboard.press('Escape');
    await about().waitFor({ state: 'detached', ...wait });
  };

  /** The same through the top bar's pop-over. */
  const popOverInEachLanguage = async (name, says) => {
    for (const code of tour()) {
      await useLanguage(code);
      await page.locator('.update-top-bar-button').click();
      for (const words of says(code)) await popOver().getByText(words, { exact: true }).first().waitFor(wait);
      await assertTranslated(popOver());
      await shot(name);
      await page.keyboard.press('Escape');
      await popOver().waitFor({ state: 'detached', ...wait });
    }
  };

  before(async () => {
    dir = mkdtempSync(join(tmpdir(), 'tivra-update-screens-'));
    // Long enough, and sent slowly enough, to be seen downloading.
    pkg = signedPackage(dir, standIn, 1_500_000);
    files = { '/pos/0.4.10/tivra-setup.sh': pkg.bytes };
    updates = await startUpdateServer(files, { paceMs: 120 });
    const base = `http://127.0.0.1:${updates.address().port}/pos`;
    packageUrl = `${base}/0.4.10/tivra-setup.sh`;
    offer('0.4.9');
    stand = await startStand({ env: { TIVRA_RELEASES_URL: base, TIVRA_UPDATER_PUBKEY: pkg.publicKey } });
    const recovery = dataFile(stand.home, 'recovery');
    mkdirSync(recovery, { recursive: true });
    copyFileSync(standIn, join(recovery, 'tivra-recovery'));
    chmodSync(join(recovery, 'tivra-recovery'), 0o755);
    page = stand.page;
    caller = await signInWithOpenShift(stand);
  });

  after(async () => {
    await stopStand(stand);
    updates?.close();
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  test("the page's own check at load finds nothing newer, and the About dialog says so", async () => {
    await openAbout();
    await about().getByText("You're on the latest version").waitFor(wait);
    await about()
      .getByText(/^Last checked /)
      .waitFor(wait);
    await page.keyboard.press('Escape');
    await about().waitFor({ state: 'detached', ...wait });
    await aboutInEachLanguage('up-to-date', (code) => [text(code, 'updates.state.idleChecked')]);
  });

  test('a check asked for is seen checking, and a download whose signature does not hold fails', async () => {
    // Signed by a key this till does not trust.
    mkdirSync(join(dir, 'other'));
    offer('0.4.10', signedPackage(join(dir, 'other'), standIn).signature);
    const check = updates.hold('/pos/latest/update.json');
    await pressInAbout('updates.checkNow', check);
    await aboutInEachLanguage('checking', (code) => [text(code, 'updates.state.checking')]);
    check.release();
    await aboutInEachLanguage('failed', (code) => [
      text(code, 'updates.state.unchanged', { version: '0.4.9' }),
      text(code, 'updates.failure.signature_invalid'),
    ]);
  });

  test('tried again, the download shows its percent, and the update is ready', async () => {
    offer('0.4.10');
    // Held at 40 percent while it is looked at.
    const download = updates.hold('/pos/0.4.10/tivra-setup.sh', Math.ceil(pkg.bytes.length * 0.4));
    await pressInAbout('updates.checkAgain', download);
    await useLanguage('en');
    await page.getByRole('img', { name: 'Downloading Tivra 0.4.10, 40%' }).first().waitFor(wait);
    await popOverInEachLanguage('downloading', (code) => [
      text(code, 'updates.state.downloading', { version: '0.4.10' }),
      text(code, 'updates.detail.downloading'),
    ]);
    download.release();
    // The version keeps its order between its isolates in Arabic: the dictionary's words hold them.
    await popOverInEachLanguage('ready', (code) => [
      text(code, 'updates.state.ready'),
      text(code, 'updates.detail.ready', { version: '0.4.10' }),
      'Faster receipts',
    ]);
    await useLanguage('en');
    // The top bar asks too.
    assert.equal(await updateButton().textContent(), 'Update ready');
  });

  test('"Install now" with a sale open is refused, and the top bar says what to do', async () => {
    await useLanguage('en');
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', category: 'Pantry' });
    const product = items.find((p) => p.variants.length === 1 && p.variants[0].availableStock > 5);
    await page.getByRole('searchbox', { name: 'Search or scan a product' }).fill(product.name);
    await page.locator(`button.product-tile[data-product-id="${product.id}"]`).first().click(wait);
    await page.locator('.cart-lines > li:not(.cart-line-pending)').first().waitFor(wait);
    await page.locator('.update-top-bar').getByRole('button', { name: 'Install now' }).click();
    await page.getByText('Update ready · Finish or park the open sale').waitFor(wait);
    await updateButton().click();
    await page.getByRole('dialog', { name: 'Update details' }).getByText('Before installing:').waitFor(wait);
    await shot('blocked');
    await page.keyboard.press('Escape');
  });

  test('closing the window while the update is ready asks first, in each language, and a sale keeps the till open', async () => {
    // The page's own close stands for the person's: the bridge raises the close request from it.
    const requestClose = () => page.evaluate(() => window.__TIVRA__.invoke('plugin:window|close', {}));
    for (const code of tour()) {
      await useLanguage(code);
      const question = page.getByRole('dialog', { name: text(code, 'updates.closeTitle') });
      // The page speaks the language before the close is asked for.
      await page.getByText(text(code, 'updates.state.ready')).first().waitFor(wait);
      await requestClose();
      await question.waitFor(wait);
      await question.getByText(text(code, 'updates.closeBody', { version: '0.4.10' })).waitFor(wait);
      await assertTranslated(question);
      await shot('close');
      // Dismissed, the next close asks again.
      await page.keyboard.press('Escape');
      await question.waitFor({ state: 'detached', ...wait });
    }
    await useLanguage('en');
    await updateButton().waitFor(wait);
    await requestClose();
    const question = page.getByRole('dialog', { name: 'Install the update before closing?' });
    await question.getByRole('button', { name: 'Install and close' }).click(wait);
    await question.getByRole('alert').getByText('Finish or park the open sale').waitFor(wait);
    await shot('close-blocked');
    assert.equal(stand.till.process.exitCode, null, 'the till ended although a sale is open');
    await page.keyboard.press('Escape');
    await question.waitFor({ state: 'detached', ...wait });
  });

  test('a version the server refuses gets the blocking screen, which a plain answer clears', async () => {
    // As the server does: the refusal names the version it asks for.
    const refuse = (refused) =>
      stand.server.control('POST', 'update', { refuse: refused, header: refused ? 'minimum=0.4.10; from=2026-12-20T09:00:00Z' : null });
    const blocking = (code) => page.getByRole('dialog', { name: text(code, 'update.requiredTitle') });
    const looksRight = async (code) => {
      assert.equal(
        await blocking(code)
          .getByRole('button', { name: text(code, 'update.close') })
          .count(),
        0,
      );
      await blocking(code)
        .getByRole('button', { name: text(code, 'updates.installNow') })
        .waitFor(wait);
      await assertTranslated(blocking(code));
      await shot('refused', code);
    };
    await useLanguage('en');
    await refuse(true);
    // The page's next call to the server (the shift's poll, at the latest) meets the refusal.
    await blocking('en').waitFor({ timeout: 60000 });
    await looksRight('en');
    await refuse(false);
    // The page asks the server again by itself; the next plain answer lifts the screen.
    await blocking('en').waitFor({ state: 'detached', timeout: 60000 });
    // A till loaded while refused cannot restore who was signed in, so it speaks the device's language.
    for (const code of ['fr', 'ar']) {
      await setDeviceLanguage(page, code);
      await refuse(true);
      await page.reload(wait);
      await blocking(code).waitFor(wait);
      await looksRight(code);
      await setDeviceLanguage(page, 'en');
      await refuse(false);
      await page.reload(wait);
      await updateButton().waitFor(wait);
    }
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
