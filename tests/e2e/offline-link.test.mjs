// The offline link through the browser bridge, with the stand-in out of
// reach: a call the server must price is refused on the till in the
// cashier's language, and a line rung on the till is kept in the offline
// database, so it is still on the sale screen after the page reloads.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import {
  demo,
  openShiftOnStand,
  pairAndSignIn,
  pressPin,
  reloadInLanguage,
  settleAfterPinSignIn,
  signInWithTile,
  takeServerDown,
} from './flows.mjs';

const wait = { timeout: 20000 };
const shots = process.env.LINK_SHOTS ?? null;
const french = JSON.parse(readFileSync(new URL('../../web/src/platform/i18n/fr/pos.offline.json', import.meta.url), 'utf8'));

describe('the offline link', { timeout: 300000 }, () => {
  let stand, page, caller, product;
  const scanField = () => page.locator('[data-scan-field]');
  const lines = () => page.locator('.cart-lines > li:not(.cart-line-pending)');

  function select(query) {
    return page.evaluate(async (q) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      return shell.invoke('plugin:sql|select', { db, query: q, values: [] });
    }, query);
  }

  async function speak(language) {
    await reloadInLanguage(page, language);
  }

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await openShiftOnStand(stand.server);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Dairy & Eggs' });
    product = items.find((p) => p.variants.length === 1 && p.variants[0].barcode && p.productType !== 'weighted');
    assert.ok(product, 'no single-variant demo product with a barcode');
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
    // What a sale is made from offline, stored while the server answers.
    await waitFor(
      async () => {
        const [row] = await select(
          'SELECT (SELECT count(*) FROM cached_products) AS products, ' +
            '(SELECT count(*) FROM cached_snapshot_core) + (SELECT count(*) FROM cached_sale_snapshot) AS snapshots',
        );
        return Number(row.products) > 0 && Number(row.snapshots) > 0;
      },
      60000,
      "the till's catalogue and sale snapshot",
    );
  });

  after(() => stopStand(stand));

  test('offline, a bundle is refused in the cashier’s language, and a line rung on the till survives a reload', async () => {
    await speak('fr');
    await scanField().waitFor(wait);
    // The deals are listed while the server answers; the tap comes once it is gone.
    await page.getByRole('button', { name: 'Offres' }).click(wait);
    // The stand-in names its deals in English.
    const snackBox = page.locator('button.product-tile', { hasText: 'Snack box' });
    await snackBox.waitFor(wait);
    await takeServerDown(page, stand.server);
    await stand.server.control('DELETE', 'log');

    await snackBox.click(wait);
    await page.getByText(french.offlineRefusal.refuseAddbundle).waitFor(wait);
    await page.getByRole('button', { name: 'Offres' }).click(wait);

    await scanField().fill(product.variants[0].barcode);
    await scanField().press('Enter');
    await lines().first().waitFor(wait);
    assert.equal(await lines().count(), 1);
    const [stored] = await select(
      "SELECT count(*) AS n FROM local_carts WHERE json_extract(payload, '$.dirty') = 1 AND json_array_length(payload, '$.lines') = 1",
    );
    assert.equal(Number(stored.n), 1, 'the line is in the offline database');
    const asked = (await stand.server.log()).filter((entry) => (entry.procedures ?? []).some((name) => name.startsWith('pos.cart.')));
    assert.deepEqual(asked, [], 'no cart call reached the stand-in');

    await speak('en');
    const lock = page.getByText('Screen is locked');
    const signIn = page.getByText('Select your account');
    await scanField().or(lock).or(signIn).first().waitFor(wait);
    if (await signIn.isVisible()) await signInWithTile(page, demo.cashier);
    if (await lock.isVisible()) {
      await pressPin(page, demo.cashier.pin);
      await lock.waitFor({ state: 'detached', ...wait });
    }
    await lines().first().waitFor(wait);
    assert.equal(await lines().count(), 1);
  });

  test('the refusal as the cashier sees it, in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    const dealsChip = { en: 'Deals', fr: 'Offres', ar: 'العروض' };
    for (const language of ['en', 'fr', 'ar']) {
      await stand.server.control('POST', 'down', { mode: null });
      await speak(language);
      await scanField().waitFor(wait);
      await page.locator('.chip', { hasText: dealsChip[language] }).click(wait);
      const snackBox = page.locator('button.product-tile', { hasText: 'Snack box' });
      await snackBox.waitFor(wait);
      await takeServerDown(page, stand.server);
      await snackBox.click(wait);
      await page.waitForTimeout(400);
      await page.screenshot({ path: join(shots, `${language}-bundle-refused.png`) });
    }
  });
});
