// The product's typeface on the till's screens: the bundled IBM Plex Sans
// Arabic faces are fetched from the till and are the ones the browser
// actually draws Latin and Arabic text with (not a system face the
// component library named instead).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { setDeviceLanguage, waitForPath } from './flows.mjs';

const FAMILY = 'IBM Plex Sans Arabic';

// The faces the browser used for the text inside the first element that
// matches `selector`, by family name, as the engine reports them.
async function drawnFamilies(page, selector) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    if (!nodeId) return [];
    const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts.map((font) => font.familyName);
  } finally {
    await cdp.detach().catch(() => {});
  }
}

async function expectDrawnInProductFace(page, selector) {
  await page.waitForFunction(() => document.fonts.status === 'loaded', null, { timeout: 10000 });
  // A face that finished loading is swapped in at the next layout.
  const families = await waitFor(
    async () => {
      const found = await drawnFamilies(page, selector);
      return found.length > 0 && found.every((name) => name === FAMILY) && found;
    },
    10000,
    `the text of ${selector} drawn in ${FAMILY}`,
  ).catch(async (error) => {
    throw new Error(`${error.message}; drawn in ${JSON.stringify(await drawnFamilies(page, selector))}`);
  });
  assert.deepEqual([...new Set(families)], [FAMILY]);
  const declared = await page.evaluate((s) => getComputedStyle(document.querySelector(s)).fontFamily, selector);
  assert.match(declared, /^"IBM Plex Sans Arabic"/);
}

describe('the product typeface', { timeout: 90000 }, () => {
  let stand;
  const fontFiles = [];

  before(async () => {
    stand = await startStand();
    stand.page.on('response', (response) => {
      if (/\.woff2(\?|$)/.test(response.url())) fontFiles.push({ url: response.url(), status: response.status() });
    });
  });
  after(() => stopStand(stand));

  test('Latin text is drawn in the bundled face, fetched from the till', async () => {
    const { page } = stand;
    await waitForPath(page, '/pair');
    await page.getByRole('heading', { name: 'Pair this device' }).waitFor({ timeout: 10000 });
    await expectDrawnInProductFace(page, 'h1');
    await expectDrawnInProductFace(page, 'button[type=submit]');
    const latin = fontFiles.filter((file) => /ibm-plex-sans-arabic-latin-\d+-normal/.test(file.url));
    assert.ok(latin.length > 0, `no Latin face was fetched: ${JSON.stringify(fontFiles)}`);
    for (const file of latin) {
      assert.equal(file.status, 200, file.url);
      assert.equal(new URL(file.url).origin, stand.till.info.origin, 'the faces come from the till itself');
    }
  });

  test('Arabic text is drawn in the bundled face, fetched from the till', async () => {
    const { page } = stand;
    await setDeviceLanguage(page, 'ar');
    await page.reload({ timeout: 15000 });
    await page.waitForFunction(() => document.documentElement.dir === 'rtl', null, { timeout: 10000 });
    await page.locator('h1').waitFor({ timeout: 10000 });
    assert.match(await page.locator('h1').textContent(), /[\u0600-\u06ff]/, 'the heading is not in Arabic');
    await expectDrawnInProductFace(page, 'h1');
    const arabic = fontFiles.filter((file) => /ibm-plex-sans-arabic-arabic-\d+-normal/.test(file.url));
    assert.ok(arabic.length > 0, `no Arabic face was fetched: ${JSON.stringify(fontFiles)}`);
    for (const file of arabic) assert.equal(file.status, 200, file.url);
  });
});
