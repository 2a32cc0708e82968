// Receipts printed by the page's own print flow on the till, through the
// browser bridge, on the virtual printer: a dollar sale and a lira-priced
// sale in English, French and Arabic, each job decoded and its picture
// compared with a golden one; the drawer pulse sent after a sale's receipt
// and not after a reprint; a kitchen ticket and a label from the print hook;
// a receipt printer out of paper or unplugged, and the reprint after it. The
// print flow (language, captions, template, builder, printer and drawer
// rules) runs from the page's sources; only the command call crosses the
// bridge, as in the page.
// TIVRA_UPDATE_GOLDEN=1 rewrites the golden pictures after a deliberate change:
// look at them before committing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort, startStand, stopStand, waitFor } from './harness.mjs';
import {
  expectGolden,
  keptJobs,
  loadPrintFlow,
  receiptPrinterSettings,
  startVirtualPrinter,
  virtualPrinterEnvironment,
} from './virtual-printer.mjs';

const DOLLAR_SALE = {
  transactionNumber: 'T-20261216-0042',
  cartId: 'cart_9f3a0017',
  ticketNumber: 17,
  date: '2026-12-16T08:30:00Z',
  cashierName: 'Rana',
  registerName: 'Front counter',
  businessName: 'Cedar Corner Market',
  businessAddressLines: ['Hamra Street 12, Beirut'],
  businessTaxId: '1234567-601',
  items: [
    { productName: 'Arabic coffee 250 g', quantity: 2, unitPriceUsd: 6.5, lineTotalUsd: 13 },
    { productName: 'Halloumi', quantity: 0.45, isWeighted: true, uomAbbreviation: 'kg', unitPriceUsd: 14, lineTotalUsd: 6.3 },
    { productName: 'Mineral water 1.5 L', quantity: 1, unitPriceUsd: 0.7, lineTotalUsd: 0.7 },
  ],
  subtotalUsd: 18.02,
  taxUsd: 1.98,
  totalUsd: 20,
  totalLbp: 1790000,
  exchangeRate: 89500,
  taxLabel: 'VAT',
  taxRatePercent: '11',
  paymentMethod: 'cash',
  paymentSplits: [
    { method: 'cash', currency: 'USD', amountUsd: 20, amountNative: 20, tenderedNative: 50, changeNative: 2685000, changeCurrency: 'LBP' },
  ],
  changeGiven: 30,
};

const LIRA_SALE = {
  transactionNumber: 'T-20261216-0043',
  date: '2026-12-16T08:41:00Z',
  cashierName: 'Rana',
  registerName: 'Front counter',
  businessName: 'Cedar Corner Market',
  priceCurrency: 'LBP',
  items: [
    { productName: 'Kaak bread', quantity: 3, unitPriceUsd: 0.56, unitPriceLbp: 50000, lineTotalUsd: 1.68, lineTotalLbp: 150000 },
    { productName: 'Labneh 500 g', quantity: 1, unitPriceUsd: 3.35, unitPriceLbp: 300000, lineTotalUsd: 3.35, lineTotalLbp: 300000 },
  ],
  totalUsd: 5.03,
  totalLbp: 450000,
  taxUsd: 0.5,
  taxLbp: 44595,
  exchangeRate: 89500,
  paymentMethod: 'cash',
  paymentSplits: [
    {
      method: 'cash',
      currency: 'LBP',
      amountUsd: 5.03,
      amountNative: 450000,
      tenderedNative: 500000,
      changeNative: 50000,
      changeCurrency: 'LBP',
    },
  ],
};

const TEMPLATE = { footerLines: [], sections: [{ key: 'itemSecondaryAmount', enabled: false }] };

describe('receipts on the virtual printer', { timeout: 300000 }, () => {
  let stand, printer, flow, out;

  const environment = (change = {}) => virtualPrinterEnvironment(stand.page, printer, flow, change);

  // Prints and answers the new jobs' summaries once the printer has kept them.
  async function print(record, options) {
    const before = keptJobs(out).length;
    const printed = await flow.jobs.printReceiptJob(environment(), record, null, null, TEMPLATE, options);
    assert.equal(printed, true);
    const expected = before + (options.openDrawer ? 2 : 1);
    await waitFor(() => keptJobs(out).length >= expected, 15000, 'the virtual printer to keep the job');
    return keptJobs(out).slice(before);
  }

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-receipts-'));
    printer = await startVirtualPrinter(out);
    flow = await loadPrintFlow();
    stand = await startStand();
  });

  after(async () => {
    await stopStand(stand);
    await flow?.vite.close();
    await printer?.stop();
    if (!process.env.TIVRA_KEEP_JOBS) rmSync(out, { recursive: true, force: true });
  });

  for (const language of ['en', 'fr', 'ar']) {
    test(`a dollar sale's receipt in ${language}, with the drawer pulse after it`, async () => {
      const [receipt, drawer] = await print({ ...DOLLAR_SALE, language }, { openDrawer: true });
      assert.equal(receipt.drawerKicks, 0);
      assert.equal(receipt.cuts, 1);
      assert.deepEqual(receipt.problems, []);
      assert.equal(drawer.drawerKicks, 1);
      expectGolden(out, receipt, `receipt-dollar-${language}`);
    });

    test(`a lira-priced sale's receipt in ${language}, reprinted without the drawer`, async () => {
      const jobs = await print({ ...LIRA_SALE, language }, { openDrawer: false });
      assert.equal(jobs.length, 1);
      assert.equal(jobs[0].drawerKicks, 0);
      assert.deepEqual(jobs[0].problems, []);
      expectGolden(out, jobs[0], `receipt-lira-${language}`);
    });
  }

  test("a kitchen ticket and a label come out on the kitchen and label printers, cut once, the label's code as a barcode", async () => {
    const at = (role) => ({
      id: role,
      name: role,
      connection: { type: 'network', address: `127.0.0.1:${printer.port}` },
      paperWidth: null,
      copies: null,
      language: null,
    });
    const env = environment({
      printers: () => ({
        assignments: { kitchen: at('kitchen'), label: at('label') },
        openCashDrawerOnReceipt: false,
        isPrintStation: false,
      }),
      notifyError: (key, error) => assert.fail(`${key}: ${error}`),
    });
    const before = keptJobs(out).length;
    const ticket = {
      orderReference: 'Table 4',
      orderType: 'Dine In',
      firedAt: '16 Dec 2026, 10:30',
      note: 'Allergy: sesame',
      items: [
        { name: 'Chicken shawarma', quantity: 2, modifiers: ['No garlic', 'Extra pickles'], note: 'Well done' },
        { name: 'فتوش', quantity: 1, category: 'Salads' },
        { name: 'Mezze deal', quantity: 1, dealGroups: [{ category: 'Dips', lines: ['Hummus', 'Moutabal'] }] },
      ],
    };
    assert.equal(await flow.jobs.printKitchenTicketJob(env, ticket), true);
    const label = { name: "Za'atar 250 g", code: '6221234567890', price: '$4.50' };
    assert.equal(await flow.jobs.printLabelJob(env, label), 'printed');
    await waitFor(() => keptJobs(out).length >= before + 2, 15000, 'the virtual printer to keep both jobs');
    const [kitchen, printed] = keptJobs(out).slice(before);
    for (const job of [kitchen, printed]) {
      assert.deepEqual(job.problems, []);
      assert.equal(job.cuts, 1);
      assert.equal(job.drawerKicks, 0);
    }
    assert.deepEqual(
      printed.barcodes.map((barcode) => barcode.data),
      [`{B${label.code}`],
    );
  });

  // A printer out of paper took the job and said so after it: part of it may be
  // on paper, so the page is not printed as well. One that is unplugged took
  // nothing: the page prints instead. Either way the sale's receipt can be
  // printed again later, without the drawer.
  const faults = [
    {
      what: 'out of paper',
      start: async () => {
        const folder = mkdtempSync(join(tmpdir(), 'tivra-paper-out-'));
        const paperOut = await startVirtualPrinter(folder, { status: 'paper-out' });
        return {
          address: `127.0.0.1:${paperOut.port}`,
          stop: async () => {
            await paperOut.stop();
            rmSync(folder, { recursive: true, force: true });
          },
        };
      },
      reason: /^The printer stopped partway through this job.*paper/,
      pages: 0,
    },
    {
      what: 'unplugged',
      start: async () => ({ address: `127.0.0.1:${await freePort()}`, stop: async () => {} }),
      reason: /^(Connection failed|Network error|Max retries exceeded|IO error)/,
      pages: 1,
    },
  ];
  for (const fault of faults) {
    test(`a receipt printer ${fault.what} says why, and the reprint comes out later`, async () => {
      const broken = await fault.start();
      const seen = { failures: [], pages: 0, commands: [] };
      const env = environment({
        printers: () => receiptPrinterSettings(broken.address),
        run: async (name, args) => {
          seen.commands.push(name);
          return environment().run(name, args);
        },
        notifyFailure: (error) => seen.failures.push(error),
        printPage: async () => void seen.pages++,
      });
      try {
        const before = keptJobs(out).length;
        await flow.jobs.printReceiptJob(env, { ...DOLLAR_SALE, language: 'en' }, null, null, TEMPLATE, { openDrawer: true });
        assert.equal(seen.failures.length, 1);
        assert.match(seen.failures[0], fault.reason);
        assert.equal(seen.pages, fault.pages);
        assert.deepEqual(seen.commands, ['print_receipt'], 'no drawer after a receipt that did not print');
        assert.equal(keptJobs(out).length, before);
      } finally {
        await broken.stop();
      }
      const [reprint] = await print({ ...DOLLAR_SALE, language: 'en' }, { openDrawer: false });
      assert.equal(reprint.drawerKicks, 0);
      expectGolden(out, reprint, 'receipt-dollar-en');
    });
  }
});
