// A register whose shift a colleague opened: the owner signs in on the front
// till while the cashier's shift is open there. The notice names the
// cashier and the float; "Skip for now" leaves for the back office and the
// notice is back on the till's screens; "Continue on this shift" rings on the
// shared drawer. Driven by the screens' structure, so it runs in English,
// French and Arabic; with TIVRA_E2E_SHOTS naming a folder, each state is
// saved there as a picture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand } from './harness.mjs';
import { demo, openShiftOnStand, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn, waitForPath } from './flows.mjs';

const shots = process.env.TIVRA_E2E_SHOTS;
const wait = { timeout: 15000 };

for (const language of ['en', 'fr', 'ar']) {
  describe(`a colleague's shift on the register, in ${language}`, { timeout: 180000 }, () => {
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
      await openShiftOnStand(stand.server);
      await pairAndSignIn(page, demo.owner);
      await settleAfterPinSignIn(page, demo.owner);
      await reloadInLanguage(page, language);
    });
    after(() => stopStand(stand));

    test('the notice names whose shift it is, and the owner may leave for the back office', async () => {
      const { page } = stand;
      const notice = page.locator('.till-notice');
      await notice.waitFor(wait);
      assert.equal(await page.evaluate(() => document.documentElement.dir), language === 'ar' ? 'rtl' : 'ltr');
      if (language === 'en') {
        assert.equal(await notice.locator('h1').textContent(), "This register's shift is already open");
        assert.match(await notice.locator('p').first().textContent(), /Lina Saad.*since .*float \$100\.00\./);
      } else {
        assert.match(await notice.locator('p').first().textContent(), /Lina Saad/);
      }
      await shot('shift-in-use');
      await notice.locator('a.shift-link').click();
      await waitForPath(page, '/home');
    });

    test('back on the till the notice stands again, and continuing rings on the shared drawer', async () => {
      const { page } = stand;
      await page.goBack();
      await waitForPath(page, '/sale');
      const notice = page.locator('.till-notice');
      await notice.waitFor(wait);
      await notice.locator('button.till-button').click();
      await notice.waitFor({ state: 'detached', ...wait });
      await page.locator('.till-main').waitFor(wait);
      assert.equal(await page.locator('.shift-card').count(), 0, 'no open-shift panel: the shift is open');
      await shot('shift-continued');
    });
  });
}
