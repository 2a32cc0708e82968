// The kitchen step of a paid sale through the browser bridge: a restaurant
// till whose kitchen printer is the virtual printer takes quick cash for an
// espresso; the sale asks the stand-in for the kitchen in the printer's
// language, and the ticket the stand-in answers comes out on the kitchen
// printer, is decoded and told to the cashier. TIVRA_KEEP_JOBS keeps the
// decoded ticket's picture to look at.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callsOf, requestsSettled, startStand, stopStand, waitFor } from './harness.mjs';
import { openShiftOnStand, pairAndSignIn, screenWait, settleAfterPinSignIn } from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = screenWait;

describe('a restaurant sale and its kitchen ticket', { timeout: 300000 }, () => {
  let stand, page, caller, printer, out, espresso;
  const reg = { registerId: 'reg_front' };

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-kitchen-sale-'));
    printer = await startVirtualPrinter(out);
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    // The kitchen has no station's screen: this till's paper is all it gets.
    await stand.server.control('POST', 'kitchen-settings', { hasStation: false });
    caller = await openShiftOnStand(stand.server);
    const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 20, status: 'active', search: 'Espresso' });
    espresso = items.find((p) => p.name === 'Espresso');
    assert.ok(espresso, 'the demo catalogue has an espresso');
    await caller.mutate('pos.cart.addItem', { ...reg, variantId: espresso.variants[0].id, quantity: 2 });
    // The printer settings are read as the page starts: they are written
    // before pairing, and the page started again on them.
    await page.waitForURL((url) => url.pathname === '/pair', wait);
    await page.evaluate((port) => {
      const kitchen = {
        id: 'kitchen',
        name: 'Kitchen',
        connection: { type: 'network', address: `127.0.0.1:${port}` },
        paperWidth: null,
        copies: 1,
        language: 'fr',
      };
      localStorage.setItem('pos_printer', JSON.stringify({ state: { assignments: { kitchen } }, version: 0 }));
    }, printer.port);
    await page.reload(wait);
    await pairAndSignIn(page);
    await settleAfterPinSignIn(page);
  });

  after(async () => {
    await stopStand(stand);
    printer?.stop();
    if (!process.env.TIVRA_KEEP_JOBS) rmSync(out, { recursive: true, force: true });
  });

  test('quick cash asks for the kitchen in the printer language, and the ticket comes out on the kitchen printer', async () => {
    await page.locator('.cart-lines > li').first().waitFor(wait);
    // The cart came without an order type: the page gives it the business's default first, and pays once that is done.
    await waitFor(async () => (await caller.query('pos.cart.get', reg)).orderType === 'takeaway', wait.timeout, 'the default order type');
    await requestsSettled(page);
    await page.keyboard.press('Shift+F10');
    await page.getByText('1 ligne envoyée en cuisine').or(page.getByText('Sent 1 line to the kitchen')).first().waitFor(wait);
    await waitFor(() => keptJobs(out).length >= 1, 15000, 'the virtual printer to keep the kitchen ticket');

    const [payment] = await stand.server.control('GET', 'payments');
    assert.ok(payment, 'the payment was taken');
    const [asked] = callsOf(await stand.server.log(), 'pos.processPayment').filter((entry) => entry.method === 'POST');
    assert.match(JSON.stringify(asked?.input), /"kitchen":\{"kitchenLanguage":"fr"\}/, 'the sale asked for the kitchen in French');

    const jobs = keptJobs(out);
    assert.equal(jobs.length, 1, 'only the kitchen ticket, no receipt');
    const [ticket] = jobs;
    assert.deepEqual(ticket.problems, []);
    assert.equal(ticket.cuts, 1);
    assert.equal(ticket.drawerKicks, 0);
    assert.ok(ticket.heightDots > 0 && ticket.rasterBands > 0, 'the ticket is a picture');
  });
});
