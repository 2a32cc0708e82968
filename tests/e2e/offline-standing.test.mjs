// The top bar while the stand-in server cannot be reached, on a till at the
// sale page: a till without a number range of its own says in red that it
// cannot complete a sale, with the banner under the bar; once warmed up it
// says, muted, that it sells from its last catalogue. The register's dot is
// grey either way while offline. STANDING_SHOTS names a folder for pictures
// of both in English, French and Arabic at the till's size.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { reloadInLanguage, signInWithOpenShift, takeServerDown } from './flows.mjs';

const wait = { timeout: 20000 };
const shots = process.env.STANDING_SHOTS ?? null;

function sql(page, verb, query) {
  return page.evaluate(
    async ([v, q]) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      return shell.invoke(`plugin:sql|${v}`, { db, query: q, values: [] });
    },
    [verb, query],
  );
}

// The catalogue synced to its end, the receipt context and the number range stored.
async function cachesFilled(page) {
  const [row] = await sql(
    page,
    'select',
    "SELECT (SELECT count(*) FROM cache_meta WHERE entity = 'catalog') AS catalogue, " +
      '(SELECT count(*) FROM cached_receipt_context) AS receipt, (SELECT count(*) FROM number_state) AS numbers',
  );
  return [row.catalogue, row.receipt, row.numbers].every((n) => Number(n) > 0);
}

describe('the top bar offline', { timeout: 300000 }, () => {
  let stand, page;
  const indicator = () => page.getByTestId('connection-indicator');
  const banner = () => page.getByTestId('cannot-sell-banner');
  const dot = () => page.locator('.top-bar-dot');

  async function serverBack() {
    await stand.server.control('POST', 'down', { mode: null });
    await indicator().and(page.locator('.is-ok')).waitFor({ timeout: 30000 });
  }

  // Online, the warm-up asked again and its number range stored.
  async function warmedUp() {
    await page.evaluate(() => window.__tivraBus.tell('offline:warm-up'));
    await waitFor(() => cachesFilled(page), 60000, "the till's offline caches to fill");
  }

  // A till that lost its number range cannot ring a sale offline.
  const forgetNumberRange = () => sql(page, 'execute', 'DELETE FROM number_state');

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await signInWithOpenShift(stand);
    await waitFor(() => cachesFilled(page), 60000, "the till's offline caches to fill");
  });
  after(() => stopStand(stand));

  test('a till that cannot sell offline says so in red, with the banner under the bar', async () => {
    await dot().and(page.locator('.is-open')).waitFor(wait);
    await forgetNumberRange();
    await takeServerDown(page, stand.server);
    const cannotSell = /^Offline — showing the last catalogue this till saw \(.+\)\. Prices may have changed, and a sale cannot be/;
    await banner().getByText(cannotSell).waitFor(wait);
    await indicator().and(page.locator('.is-danger')).waitFor(wait);
    assert.equal(await indicator().locator('.top-bar-indicator-text').textContent(), 'Offline');
    assert.match(await indicator().getAttribute('title'), cannotSell);
    assert.equal(await dot().getAttribute('class'), 'top-bar-dot is-none', 'the dot claims no shift while offline');
    await banner().getByRole('button', { name: 'Retry Now' }).waitFor(wait);
    await serverBack();
    await banner().waitFor({ state: 'detached', ...wait });
    await dot().and(page.locator('.is-open')).waitFor(wait);
  });

  test('a warmed-up till sells from its last catalogue, muted and still', async () => {
    await warmedUp();
    await takeServerDown(page, stand.server);
    await indicator().and(page.locator('.is-muted')).waitFor(wait);
    assert.match(await indicator().locator('.top-bar-indicator-text').textContent(), /^Offline · catalogue .+/);
    assert.equal(await indicator().locator('svg.is-pulsing').count(), 0, 'the icon does not pulse while selling offline');
    assert.equal(await banner().count(), 0);
    assert.equal(await dot().getAttribute('class'), 'top-bar-dot is-none');
    await indicator().click();
    const panel = page.getByRole('dialog', { name: 'Offline' });
    await panel.getByText(/^Offline — selling from the last catalogue this till saw \(.+\)\. Cash and card sales are kept/).waitFor(wait);
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached', ...wait });
    await serverBack();
  });

  test('both standings in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await indicator().and(page.locator('.is-ok')).waitFor(wait);
      await forgetNumberRange();
      await takeServerDown(page, stand.server);
      await banner().waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-offline-cannot-sell.png`) });
      await serverBack();
      await warmedUp();
      await takeServerDown(page, stand.server);
      await indicator().and(page.locator('.is-muted')).waitFor(wait);
      await indicator().click();
      await page.locator('.top-bar-panel').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-offline-selling.png`) });
      await page.keyboard.press('Escape');
      await serverBack();
    }
  });
});
