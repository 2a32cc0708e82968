// The kitchen step of a paid sale through the browser bridge: a restaurant
// till whose kitchen printer is the virtual printer takes quick cash for an
// espresso; the sale asks the stand-in for the kitchen in the printer's
// language, and the ticket the stand-in answers comes out on the kitchen
// printer, is decoded and told to the cashier. The sale's detail then prints
// that ticket again, as does the detail of a sale rung offline with the
// ticket its till numbered locally. TIVRA_KEEP_JOBS keeps the decoded
// tickets' pictures to look at; with TRANSACTIONS_SHOTS naming a folder, the
// detail with its kitchen button is photographed in English, French and
// Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callsOf, requestsSettled, startStand, stopStand, waitFor } from './harness.mjs';
import { openShiftOnStand, pairAndSignIn, reloadInLanguage, screenWait, settleAfterPinSignIn } from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = screenWait;
const shots = process.env.TRANSACTIONS_SHOTS ?? null;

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

  const detail = () => page.getByRole('dialog', { name: 'Transaction' });

  async function reprintFromDetail(transactionNumber) {
    await page.goto(new URL('/transactions', page.url()).href);
    await page.locator(`[data-number="${transactionNumber}"]`).click(wait);
    await detail().locator(`[data-transaction="${transactionNumber}"]`).waitFor(wait);
    const before = keptJobs(out).length;
    await detail().getByRole('button', { name: 'Print kitchen ticket' }).click();
    await page.getByText('Kitchen ticket printed again').first().waitFor(wait);
    await waitFor(() => keptJobs(out).length > before, 15000, 'the reprinted kitchen ticket on the virtual printer');
    const jobs = keptJobs(out).slice(before);
    assert.equal(jobs.length, 1, 'one kitchen ticket, no receipt');
    assert.deepEqual(jobs[0].problems, []);
    assert.equal(jobs[0].drawerKicks, 0);
    return jobs[0];
  }

  test("the sale's detail prints its kitchen ticket again on the kitchen printer, and says so", async () => {
    const [payment] = await stand.server.control('GET', 'payments');
    const first = keptJobs(out)[0];
    const again = await reprintFromDetail(payment.transactionNumber);
    // The reprint's note makes the paper longer than the ticket the sale printed.
    assert.ok(again.heightDots > first.heightDots, 'the reprint carries its note');
    await detail().getByRole('button', { name: 'Close' }).last().click();
  });

  test('a sale rung offline prints again the ticket its till numbered locally', async () => {
    const [payment] = await stand.server.control('GET', 'payments');
    const kitchenTicket = {
      kdsOrderIds: [],
      linesFired: 1,
      firedItems: [{ productName: 'Espresso', quantity: 1, category: null, categorySortOrder: null, specialInstructions: 'sans sucre' }],
      ticketNumber: null,
      ticketLanguage: 'fr',
      sentToKitchenDisplay: false,
      firedOffline: true,
      localTicketNumber: 8,
      reference: { tableName: null, label: null },
      orderType: 'takeaway',
      deliveryApp: null,
    };
    const replayed = await caller.mutate('pos.replayQueuedSale', {
      clientRequestId: 'e2e-kitchen-offline-1',
      rungAt: new Date().toISOString(),
      transactionNumber: 'POS-20261218-400001',
      receiptSnapshot: {},
      shiftId: payment.shiftId,
      paymentMethod: 'cash',
      kitchenTicket,
      basket: { deliveryFeeUsd: 0, lines: [{ variantId: espresso.variants[0].id, quantity: 1 }] },
    });
    await reprintFromDetail(replayed.transactionNumber);
    if (!shots) return;
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.goto(new URL('/transactions', page.url()).href);
      await page.locator(`[data-number="${replayed.transactionNumber}"]`).click({ timeout: 30000 });
      await page.locator('.tx-detail').waitFor(wait);
      await page.screenshot({ path: join(shots, `${language}-detail-kitchen.png`) });
      await page.keyboard.press('Escape');
    }
    await reloadInLanguage(page, 'en');
  });
});
