// The back office's tiles, charts and report paper on their demo page, in the
// till's browser bridge at 1280 by 800: the charting library is not loaded
// before a chart is shown, the compared week is dashed, right to left puts
// the value axis on the right, and the page reads in English, French and
// Arabic. KIT_SHOTS names a folder for the screenshots.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand } from './harness.mjs';
import { demo, pairAndSignIn, reloadInLanguage } from './flows.mjs';

const shots = process.env.KIT_SHOTS ?? null;
const wait = { timeout: 20000 };
const CHART_CHUNK = /\/chart-drawings-[\w-]+\.js$/;

describe('the kit demo page', { timeout: 240000 }, () => {
  let stand;
  const scripts = [];

  before(async () => {
    stand = await startStand();
    stand.page.on('request', (request) => scripts.push(request.url()));
    await stand.page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(stand.page, demo.owner);
  });
  after(() => stopStand(stand));

  test('loads the charting library with the first chart and draws the compared week dashed', async () => {
    const { page } = stand;
    assert.equal(scripts.filter((url) => CHART_CHUNK.test(url)).length, 0, 'the charts were loaded before any was shown');
    await page.goto(`${stand.till.info.origin}/kit-demo/views`, wait);
    const line = page.locator('.recharts-line-curve');
    await line.nth(1).waitFor(wait);
    assert.equal(scripts.filter((url) => CHART_CHUNK.test(url)).length, 1);
    const dashes = await page
      .locator('.kit-tile', { hasText: 'Net sales by day' })
      .locator('.recharts-line-curve')
      .evaluateAll((paths) => paths.map((path) => path.getAttribute('stroke-dasharray')));
    assert.deepEqual(dashes, [null, '6 4']);
    // The value axis is money in the page's own formatting, the days the page's weekdays.
    const trend = page.locator('.kit-tile', { hasText: 'Net sales by day' });
    const ticks = await trend.locator('.recharts-cartesian-axis-tick-value').allTextContents();
    assert.ok(ticks.includes('$0.00') && ticks.includes('Mon'), ticks.join(' '));
    assert.ok(
      ticks.filter((tick) => tick.startsWith('$')).every((tick) => /^\$[\d,]+\.\d\d$/.test(tick)),
      ticks.join(' '),
    );
    assert.equal(await page.getByText('99+').count(), 1);
  });

  test('reads in English, French and Arabic, mirrored in Arabic', async () => {
    const { page } = stand;
    if (shots) mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.recharts-line-curve').nth(1).waitFor(wait);
      await page.locator('.recharts-pie-sector').first().waitFor(wait);
      const side = await page
        .locator('.kit-tile', { has: page.locator('.recharts-line-curve') })
        .locator('.recharts-yAxis .recharts-cartesian-axis-line')
        .getAttribute('orientation');
      assert.equal(side, language === 'ar' ? 'right' : 'left');
      assert.equal(await page.locator('.kit-heat-cell').count(), 7 * 24);
      if (shots) {
        await page.screenshot({ path: join(shots, `${language}-kit-views.png`) });
        await page.locator('.kit-paper-card').scrollIntoViewIfNeeded();
        await page.screenshot({ path: join(shots, `${language}-kit-views-paper.png`) });
      }
    }
  });
});
