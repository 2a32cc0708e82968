// The open-order strip through the browser bridge against the stand-in: two
// takeaway orders set aside and a third on screen each get a tab whose name
// tells it from the others, also after the page starts again.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand } from './harness.mjs';
import { screenWait, signInWithOpenShift } from './flows.mjs';

const wait = screenWait;
const reg = { registerId: 'reg_front' };

describe('the open-order strip', { timeout: 300000 }, () => {
  let stand, page, caller, product;

  before(async () => {
    stand = await startStand();
    page = stand.page;
    caller = await signInWithOpenShift(stand);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Pantry' });
    product = items.find((p) => p.variants.length === 1 && p.productType !== 'weighted' && !p.hasModifiers);
    assert.ok(product, 'the demo has a single-variant pantry good');
  });

  after(() => stopStand(stand));

  test('held takeaway orders read apart: Takeaway, Takeaway 2, Takeaway 3', async () => {
    for (let order = 0; order < 3; order++) {
      await caller.mutate('pos.cart.addItem', { ...reg, variantId: product.variants[0].id, quantity: order + 1 });
      await caller.mutate('pos.cart.setIdentity', { ...reg, orderType: 'takeaway' });
      if (order < 2) assert.equal((await caller.mutate('pos.cart.setAside', reg)).setAside, true);
    }
    await page.reload(wait);
    const tabs = page.getByRole('tablist').getByRole('tab');
    await tabs.nth(2).waitFor(wait);
    const names = (await tabs.evaluateAll((shown) => shown.map((tab) => tab.getAttribute('aria-label')))).map((label) =>
      label.split(',')[0].replace(/[\u2068\u2069]/g, ''),
    );
    assert.deepEqual(names, ['Takeaway', 'Takeaway 2', 'Takeaway 3']);
  });
});
