// Opening a shift on a till whose register has none: after sign-in the
// open-shift panel takes the sale screen's place; a float it cannot read is
// refused in words and nothing is sent; a float of $120 and 4,475,000 LBP
// opens the shift, and the float check finds the $20 the books do not know
// of and records it as moved from the safe. The tour is driven by the
// screens' structure, so it runs in English, French and Arabic; with
// TIVRA_E2E_SHOTS naming a folder, each state is saved there as a picture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import { pairAndSignIn, reloadInLanguage, settleAfterPinSignIn } from './flows.mjs';

const shots = process.env.TIVRA_E2E_SHOTS;
const wait = { timeout: 15000 };

for (const language of ['en', 'fr', 'ar']) {
  describe(`opening a shift, in ${language}`, { timeout: 180000 }, () => {
    let stand;

    async function shot(label) {
      if (!shots) return;
      mkdirSync(shots, { recursive: true });
      await stand.page.screenshot({ path: join(shots, `${language}-${label}.png`) });
    }

    before(async () => {
      stand = await startStand();
      const { page } = stand;
      await page.setViewportSize({ width: 1280, height: 800 });
      // Paired and signed in through the English screens, then in the language of the tour.
      await pairAndSignIn(page);
      // At rest first: the sign-in writes the person's language on this device, which would undo the tour's.
      await settleAfterPinSignIn(page);
      await reloadInLanguage(page, language);
    });
    after(() => stopStand(stand));

    test('the panel replaces the sale screen and refuses a float it cannot read', async () => {
      const { page, server } = stand;
      const fields = page.locator('.shift-card input');
      await fields.first().waitFor(wait);
      assert.equal(await fields.count(), 2, 'dollars and lira: the demo business offers lira');
      assert.equal(await page.evaluate(() => document.documentElement.dir), language === 'ar' ? 'rtl' : 'ltr');
      await shot('open-shift');
      await fields.nth(0).fill('1e9');
      await fields.nth(1).fill('12.50');
      await page.locator('.shift-card button[type=submit]').click();
      await page.locator('.shift-card .shift-error').nth(1).waitFor(wait);
      if (language === 'en') {
        assert.deepEqual(await page.locator('.shift-card .shift-error').allTextContents(), [
          'Type the amount in digits only, such as 150.00.',
          'Lira is counted in whole lira, without decimals.',
        ]);
      }
      await shot('open-shift-refused');
      assert.equal(callsOf(await server.log(), 'pos.shifts.open').length, 0, 'nothing is sent for a refused float');
    });

    test('opening with a float, then recording the difference from the safe', async () => {
      const { page, server } = stand;
      const fields = page.locator('.shift-card input');
      await fields.nth(0).fill('120');
      await fields.nth(1).fill('4,475,000');
      await page.locator('.shift-card button[type=submit]').click();
      const dialog = page.locator('.shift-dialog');
      await dialog.waitFor(wait);
      // The float check answers the opening; the panel gives way as the page learns that the shift is open.
      await page.locator('.shift-card').waitFor({ state: 'detached', ...wait });
      if (language === 'en') {
        assert.deepEqual(await dialog.locator('p').allTextContents(), [
          'The books say \u2068Front Till drawer\u2069 holds \u2068$100.00\u2069, and you counted \u2068$120.00\u2069.',
          'If the \u2068$20.00\u2069 came from \u2068Main safe\u2069, record it as a float moved from \u2068Main safe\u2069 to \u2068Front Till drawer\u2069.',
        ]);
      }
      if (language === 'ar') assert.match(await dialog.locator('p').first().textContent(), /درج الصندوق الأمامي/);
      await shot('float-check');
      await dialog.locator('.shift-dialog-actions button').last().click();
      const recorded = page.locator('.toast-success .toast-title');
      await recorded.waitFor(wait);
      const twenty = { en: /\$20\.00/, fr: /20,00\s\$US/, ar: /٢٠٫٠٠/ }[language];
      assert.match(await recorded.textContent(), new RegExp(`${twenty.source}.*CT-00001`));
      await shot('float-recorded');
      // The page's own calls, not the browser's preflights.
      const log = (await server.log()).filter((entry) => entry.method !== 'OPTIONS');
      assert.deepEqual(
        callsOf(log, 'pos.shifts.open').map((entry) => entry.status),
        [200],
      );
      assert.deepEqual(
        callsOf(log, 'pos.shifts.recordFloat').map((entry) => entry.status),
        [200],
      );
      // The lira float matches the books: its check asks, and no second dialog
      // follows. The lira check may still be on its way when the toast shows.
      const checks = async () =>
        callsOf(
          (await server.log()).filter((entry) => entry.method !== 'OPTIONS'),
          'pos.shifts.floatCheck',
        ).length >= 2;
      await waitFor(checks, 10000, 'dollars and lira are both checked');
      assert.equal(await dialog.count(), 0);
    });
  });
}
