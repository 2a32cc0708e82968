// A sale rung while the stand-in server cannot be reached, through the
// browser bridge: the cashier scans, pays and gets the receipt with its
// provisional number from the register's band; the till's outbox holds the
// sale once. Paying the same basket again after the answer was lost answers
// the first sale and queues nothing new. The receipt the sale printed is
// then put on paper by the virtual printer and decoded (TIVRA_KEEP_JOBS
// keeps the picture to look at). Two more sales later, the sync page lists
// the three as waiting; the stand-in comes back, the runner sends them, and
// the page moves each to the synced list, the stand-in holding it once.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { openShiftOnStand, pairAndSignIn, settleAfterPinSignIn, takeServerDown } from './flows.mjs';
import { loadPrintFlow, startVirtualPrinter, virtualPrinterEnvironment } from './virtual-printer.mjs';

const wait = { timeout: 20000 };

function select(page, query, values = []) {
  return page.evaluate(
    async ([q, v]) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      return shell.invoke('plugin:sql|select', { db, query: q, values: v });
    },
    [query, values],
  );
}

function execute(page, query, values = []) {
  return page.evaluate(
    async ([q, v]) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      return shell.invoke('plugin:sql|execute', { db, query: q, values: v });
    },
    [query, values],
  );
}

describe(
  'a sale rung offline',
  {
    timeout: 300000,
  },
  () => {
    let stand, page, product, drink;
    const scanField = () => page.getByRole('searchbox', { name: 'Search or scan a product' });
    const receiptDialog = () => page.getByRole('dialog', { name: 'Receipt' });
    const queuedSales = async () =>
      (
        await select(page, "SELECT client_request_id AS id, rung_at AS rungAt, payload FROM outbox WHERE kind = 'sale' ORDER BY rung_at")
      ).map((row) => ({ ...row, sale: JSON.parse(row.payload) }));

    let paidBasket = null;

    // Scans the product (unless the basket has lines), pays in cash and answers the number the receipt shows.
    async function ringAndPay({ scan = true, products = [product] } = {}) {
      await scanField().waitFor(wait);
      for (const [at, item] of (scan ? products : []).entries()) {
        await scanField().fill(item.variants[0].barcode);
        await scanField().press('Enter');
        await page.locator('.cart-lines > li:not(.cart-line-pending)').nth(at).waitFor(wait);
      }
      await page.locator('.cart-lines > li:not(.cart-line-pending)').first().waitFor(wait);
      await page.getByRole('button', { name: 'Checkout' }).click(wait);
      const dialog = page.getByRole('dialog', { name: 'Payment' });
      await dialog.waitFor(wait);
      paidBasket = (await select(page, 'SELECT payload FROM local_carts'))[0]?.payload ?? null;
      await dialog.getByRole('button', { name: 'Complete Payment' }).click(wait);
      const number = receiptDialog()
        .getByText(/^#PRV-\d{8}-\d{5,}$/)
        .first();
      await number.waitFor(wait);
      return (await number.innerText()).slice(1);
    }

    async function newSale() {
      await receiptDialog().getByRole('button', { name: 'New Sale' }).click(wait);
      await receiptDialog().waitFor({ state: 'detached', ...wait });
    }

    before(async () => {
      stand = await startStand();
      page = stand.page;
      await page.setViewportSize({ width: 1280, height: 800 });
      const caller = await openShiftOnStand(stand.server);
      const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Dairy & Eggs' });
      product = items.find((p) => p.variants.length === 1 && p.variants[0].barcode && Number(p.variants[0].priceUsd) < 20);
      assert.ok(product, 'a demo product with a barcode under $20');
      const drinks = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Beverages' });
      drink = drinks.items.find((p) => p.variants.length === 1 && p.variants[0].barcode);
      assert.ok(drink, 'a demo drink with a barcode');
      await pairAndSignIn(page);
      await settleAfterPinSignIn(page);
      await waitFor(
        async () => {
          const [row] = await select(
            page,
            'SELECT (SELECT count(*) FROM cached_products) AS products, (SELECT count(*) FROM cached_receipt_context) AS receipt, ' +
              '(SELECT count(*) FROM number_state) AS numbers, (SELECT count(*) FROM cached_printer_config) AS printers',
          );
          return [row.products, row.receipt, row.numbers, row.printers].every((n) => Number(n) > 0);
        },
        60000,
        "the till's offline caches to fill",
      );
      await takeServerDown(page, stand.server);
    });

    after(() => stopStand(stand));

    test('prints its provisional receipt from the band and queues it once', async () => {
      const [state] = await select(page, 'SELECT band, next_seq AS nextSeq, day FROM number_state ORDER BY day DESC LIMIT 1');
      const printed = await ringAndPay();
      const queued = await queuedSales();
      assert.equal(queued.length, 1);
      const { sale } = queued[0];
      assert.equal(printed, sale.transactionNumber.replace(/^POS-/, 'PRV-'));
      const sequence = Number(sale.transactionNumber.split('-')[2]);
      assert.ok(sequence >= state.band * 100000 && sequence <= state.band * 100000 + 99999, `${sequence} is in band ${state.band}`);
      assert.equal(sale.lines[0].variantId, product.variants[0].id);
      assert.equal(sale.printedReceipt.provisional, true);
      const left = await select(page, 'SELECT payload FROM local_carts');
      assert.deepEqual(
        left.flatMap((row) => JSON.parse(row.payload).lines),
        [],
        'the paid basket is gone',
      );
      await newSale();
    });

    test('paying the same basket again after a lost answer answers the first sale and queues nothing new', async () => {
      const [first] = await queuedSales();
      const { sale } = first;
      // The basket as it stood when its payment was taken, the answer lost on the way back.
      assert.ok(paidBasket, 'the basket was kept before it was paid');
      const basket = { ...JSON.parse(paidBasket), tenderClientRequestId: first.id, updatedAt: Date.now() };
      await execute(
        page,
        'INSERT INTO local_carts (business_id, register_id, cashier_id, cart_id, exchange_rate_locked, updated_at, payload) ' +
          'VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (business_id, register_id, cashier_id) DO UPDATE SET ' +
          'cart_id = excluded.cart_id, updated_at = excluded.updated_at, payload = excluded.payload',
        [
          basket.businessId,
          basket.registerId,
          basket.cashierId,
          basket.cartId,
          basket.exchangeRateUsdToLbp,
          basket.updatedAt,
          JSON.stringify(basket),
        ],
      );
      await page.reload();
      const printed = await ringAndPay({ scan: false });
      assert.equal(printed, sale.transactionNumber.replace(/^POS-/, 'PRV-'));
      const queued = await queuedSales();
      assert.equal(queued.length, 1);
      assert.equal(queued[0].rungAt, first.rungAt);
      await newSale();
    });

    test('the receipt the sale printed comes out on paper with its provisional number', async () => {
      const out = mkdtempSync(join(tmpdir(), 'tivra-offline-receipt-'));
      const printer = await startVirtualPrinter(out);
      const flow = await loadPrintFlow();
      try {
        const [{ sale }] = await queuedSales();
        const environment = virtualPrinterEnvironment(page, printer, flow);
        const printed = await flow.jobs.printReceiptJob(environment, sale.printedReceipt, null, null, null, { openDrawer: true });
        assert.equal(printed, true);
        const jobs = () =>
          readdirSync(out)
            .filter((name) => /^job-\d+\.json$/.test(name))
            .sort();
        await waitFor(() => jobs().length >= 2, 15000, 'the receipt and the drawer pulse');
        const [receipt, drawer] = jobs().map((name) => JSON.parse(readFileSync(join(out, name), 'utf8')));
        assert.deepEqual(receipt.problems, []);
        assert.equal(receipt.cuts, 1);
        assert.equal(drawer.drawerKicks, 1);
      } finally {
        await flow.vite.close();
        printer.stop();
        if (!process.env.TIVRA_KEEP_JOBS) rmSync(out, { recursive: true, force: true });
      }
    });

    test('the sales wait on the sync page, and when the stand-in is back each is sent once and listed as synced', async () => {
      for (let more = 0; more < 2; more++) {
        await ringAndPay();
        await newSale();
      }
      const queued = await queuedSales();
      assert.equal(queued.length, 3);
      const numbers = queued.map(({ sale }) => sale.transactionNumber.replace(/^POS-/, 'PRV-'));
      assert.equal(new Set(numbers).size, 3, 'three numbers, none repeated');

      await page.goto(`${stand.till.info.origin}/settings/sync`, wait);
      const unsent = page.getByRole('region', { name: 'Not yet synced' });
      const synced = page.getByRole('region', { name: 'Synced in the last 30 days' });
      for (const number of numbers) await unsent.getByRole('button', { name: number }).getByText('Waiting', { exact: true }).waitFor(wait);

      await stand.server.control('POST', 'down', { mode: null });
      // The page reads its rows again as the runner moves each into the history.
      for (const number of numbers)
        await synced.getByRole('button', { name: number }).getByText('Synced', { exact: true }).waitFor({ timeout: 60000 });
      await unsent.getByText('Nothing waiting').waitFor(wait);

      assert.deepEqual(await queuedSales(), []);
      const history = await select(
        page,
        "SELECT client_request_id AS id, server_transaction_id AS txn, discrepancies, server_result AS answer FROM sync_history WHERE kind = 'sale'",
      );
      assert.deepEqual(history.map((row) => row.id).sort(), queued.map((row) => row.id).sort());
      for (const row of history) {
        assert.equal(JSON.parse(row.answer).id, row.txn, 'the history keeps the booking the server answered');
        assert.deepEqual(JSON.parse(row.discrepancies), [], 'the server booked what the till charged');
      }
      const { salesByRequest } = await stand.server.control('GET', 'replayed');
      assert.deepEqual(
        queued.map((row) => salesByRequest[row.id]),
        [1, 1, 1],
        'the stand-in holds each sale once',
      );
    });

    // Dairy is exempt and drinks are at the standard rate, keyed in lower
    // case as the snapshot keys them: the basket is paid, and only the drink
    // carries VAT.
    test('a basket that mixes an exempt and a standard-rated product is paid, with the VAT of the standard one only', async () => {
      await takeServerDown(page, stand.server);
      await page.goto(`${stand.till.info.origin}/sale`, wait);
      const printed = await ringAndPay({ products: [product, drink] });
      const queued = await queuedSales();
      assert.equal(queued.length, 1);
      const { sale } = queued[0];
      assert.equal(printed, sale.transactionNumber.replace(/^POS-/, 'PRV-'));
      const price = Number(drink.variants[0].priceUsd);
      const vat = Math.round((price - Math.round((price / 1.11) * 100) / 100) * 100) / 100;
      assert.equal(sale.printedReceipt.taxUsd, vat, `the VAT of a $${price} drink`);
      assert.equal(sale.printedReceipt.totalUsd, Math.round((price + Number(product.variants[0].priceUsd)) * 100) / 100);
      await newSale();
    });
  },
);
