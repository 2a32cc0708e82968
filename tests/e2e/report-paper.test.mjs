// The shift report's paper, the X report and the Z report on the virtual
// printer: a busy closed shift (delivery hand-ins, lira counted apart,
// on-account sales, exceptions, commissions), the running figures of an open
// one and a busy day's summary, in English, French and Arabic, each built by
// the page's own report builders, printed through the print hook's report
// job, decoded and its picture compared with a golden one. Only the command call crosses the bridge, as
// in the page. TIVRA_UPDATE_GOLDEN=1 rewrites the golden pictures after a
// deliberate change: look at them before committing.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { expectGolden, keptJobs, loadPrintFlow, startVirtualPrinter, virtualPrinterEnvironment } from './virtual-printer.mjs';

const OPENED = '2026-12-16T06:00:00Z';
const CLOSED = '2026-12-16T15:30:00Z';
const FETCHED = Date.UTC(2026, 11, 16, 15, 31);

const BUSY_SHIFT = {
  status: 'closed',
  businessName: 'Cedar Corner Market',
  registerName: 'Front Till',
  openedBy: 'Lina Saad',
  openedAt: OPENED,
  closedBy: 'Karim Nassar',
  closedAt: CLOSED,
  rates: { atClose: 89500, usedMin: 89000, usedMax: 89500 },
  references: { firstSale: 'S-101', lastSale: 'S-164', firstReturn: 'R-7', lastReturn: null },
  drawer: {
    openingUsd: '115',
    cashSalesUsd: '1240.5',
    codCollectedUsd: '100',
    cashRefundsUsd: '12.75',
    dropsUsd: '500',
    payoutsUsd: '35',
    payInsUsd: '20',
    handInsCodUsd: '60',
    handInsFeesUsd: '5',
    voidedHandInsUsd: '0',
    expectedUsd: '927.75',
    countedUsd: '912.75',
    discrepancyUsd: '-15',
    openingLbp: '900000',
    expectedLbp: '4375000',
    countedLbp: '3475000',
    discrepancyLbp: '-900000',
    noSaleOpens: 2,
  },
  varianceReason: 'Change given twice',
  varianceApprovedBy: 'Maya Haddad',
  sales: {
    totalUsd: '1876.4',
    count: 64,
    discountUsd: '42.1',
    vatUsd: '185.95',
    exciseUsd: '0',
    deliveryFeesUsd: '15',
    itemsSold: '152.375',
    roundingUsd: '0.03',
    priceConversionUsd: '0.01',
  },
  vatRegistered: true,
  netSalesUsd: '1863.65',
  returns: { totalUsd: '12.75', count: 1, vatUsd: '1.26' },
  exchanges: { totalUsd: '0', count: 0 },
  voids: { totalUsd: '8.5', count: 1 },
  waste: null,
  employeeSales: {
    count: 2,
    chargedUsd: '9',
    givenUsd: '3',
    byEmployee: [{ employeeName: 'Rana Khoury', count: 2, chargedUsd: '9', givenUsd: '3' }],
  },
  byOrderType: [],
  payments: [
    { method: 'cash', currency: 'USD', count: 41, amountUsd: '1020.5', amountNative: null },
    { method: 'cash', currency: 'LBP', count: 9, amountUsd: '220', amountNative: '19690000' },
    { method: 'card', currency: 'USD', count: 11, amountUsd: '512.4', amountNative: null },
  ],
  creditsAppliedUsd: '6',
  change: [{ amount: '1345000', currency: 'LBP' }],
  refunds: [{ method: 'cash', count: 1, amountUsd: '12.75' }],
  onAccount: [
    { customerName: 'Hotel Phoenicia', count: 2, amountUsd: '85' },
    { customerName: 'Nadim Frem', count: 1, amountUsd: '12.5' },
  ],
  codPendingUsd: '24',
  byDeliveryApp: [{ name: 'Toters', count: 3, totalUsd: '61.5' }],
  discountsByReason: [],
  cashMovements: [
    { at: '2026-12-16T11:00:00Z', type: 'drop', by: 'Lina Saad', notes: null, currency: 'USD', amountNative: null, amountUsd: '300' },
    { at: '2026-12-16T13:00:00Z', type: 'drop', by: 'Lina Saad', notes: null, currency: 'USD', amountNative: null, amountUsd: '200' },
    { at: '2026-12-16T12:00:00Z', type: 'payout', by: 'Lina Saad', notes: 'Ice', currency: 'USD', amountNative: null, amountUsd: '35' },
    { at: '2026-12-16T07:00:00Z', type: 'pay_in', by: 'Karim Nassar', notes: null, currency: 'USD', amountNative: null, amountUsd: '20' },
  ],
  cashiers: [],
  topItems: [],
  delivery: {
    byStatus: [],
    handIns: [
      { driverName: 'Samir Aoun', deliveries: 3, codUsd: '45', feesKeptUsd: '3', handedInUsd: '42', voidedUsd: '0', voidedDeliveries: 0 },
      { driverName: 'Fadi', deliveries: 1, codUsd: '15', feesKeptUsd: '2', handedInUsd: '13', voidedUsd: '0', voidedDeliveries: 0 },
    ],
  },
  commissions: [{ employeeName: 'Rana Khoury', records: 4, commissionUsd: '7.2', saleUsd: '144', reversedUsd: '0.9' }],
  carriedOver: {
    count: 1,
    totalUsd: '23',
    orders: [{ label: 'Table 4', tableName: 'Table 4', orderType: 'dine_in', itemCount: 3, totalUsd: '23' }],
  },
  arrivedAfterClose: { count: 0, totalUsd: '0', sales: [] },
  offlineConflicts: { count: 1, sales: [{ transactionNumber: 'S-150', alsoSoldAs: 'S-151', totalUsd: '4.5' }] },
  unpaidBills: { count: 1, totalUsd: '18' },
  loyalty: { pointsEarned: 0 },
};

const OPEN_SHIFT_SUMMARY = {
  registerName: 'Front Till',
  cashierName: 'Karim Nassar',
  openedAt: OPENED,
  transactionCount: 12,
  returnCount: 1,
  totalSalesUsd: '311.4',
  totalReturnsUsd: '12.75',
  roundingUsd: '0.03',
  priceConversionUsd: '0.01',
  salesSettlement: {
    cashUsd: '198.4',
    cardUsd: '89',
    codCollectedUsd: '0',
    codPendingUsd: '24',
    codCancelledUsd: '0',
    onAccountUsd: '0',
    creditsUsd: '0',
    returnsUsd: '12.75',
    salesUsd: '311.4',
  },
  deliveryFeesUsd: '4',
  driverFeesKeptUsd: '2',
  employeeSales: null,
  openingCash: '115',
  drawerCashSalesUsd: '198.4',
  codCollectedUsd: '0',
  cashPayInsUsd: '0',
  cashRefundsUsd: '12.75',
  cashDropsUsd: '0',
  cashPayoutsUsd: '0',
  openingLbp: '900000',
  cashSalesLbp: '2685000',
  cashDropsLbp: '0',
  expectedCash: '300.65',
  expectedLbp: '3585000',
};

// A busy day at one location: tenders in both currencies with change in lira,
// delivery fees, employee sales, categories (one without a name, one with an
// Arabic one) and the best sellers with their SKUs.
const BUSY_DAY = {
  date: '2026-12-16',
  scope: { registerName: null, locationName: 'Main Store' },
  transactionCount: 64,
  returnCount: 1,
  totalSalesUsd: '1876.4',
  totalReturnsUsd: '12.75',
  netSalesUsd: '1863.65',
  averageTransactionUsd: '29.32',
  roundingUsd: '0.03',
  priceConversionUsd: '0.01',
  deliveryFeesUsd: '15',
  driverFeesKeptUsd: '5',
  tenders: [
    { method: 'cash', currency: 'USD', count: 41, amountUsd: '1020.5', amountNative: '1020.5' },
    { method: 'cash', currency: 'LBP', count: 9, amountUsd: '220', amountNative: '19690000' },
    { method: 'card', currency: 'USD', count: 11, amountUsd: '512.4', amountNative: '512.4' },
    { method: 'cod', currency: 'USD', count: 3, amountUsd: '123.5', amountNative: '123.5' },
  ],
  change: [{ amount: '1345000', currency: 'LBP' }],
  employeeSales: { count: 2, chargedUsd: '9', givenUsd: '3' },
  categories: {
    rows: [
      { name: 'Bakery', nameAr: 'المخبوزات', quantity: '88.5', netUsd: '642.1' },
      { name: 'Drinks', nameAr: null, quantity: '120', netUsd: '1180.3' },
      { name: null, nameAr: null, quantity: '3', netUsd: '26.24' },
    ],
    notOnLinesUsd: '15.01',
    netUsd: '1863.65',
  },
  topItems: [
    { productName: 'Espresso', variantSku: 'ESP-1', totalQuantity: '96', totalUsd: '288' },
    { productName: 'Cheese croissant', variantSku: null, totalQuantity: '40.25', totalUsd: '120.75' },
  ],
};

describe('the shift report, the X report and the Z report on the virtual printer', { timeout: 300000 }, () => {
  let stand, printer, flow, out, reports;

  // The report format of `language`, as the page's report screens make it, with the page's dictionaries.
  async function formatIn(language) {
    const { i18n } = reports.i18n;
    if (!i18n.hasResourceBundle(language, 'pos')) await i18n.reloadResources([language], ['pos']);
    const t = i18n.getFixedT(language, 'pos');
    return reports.format.reportFormat((key, params) => t(key, params ?? {}), language);
  }

  async function print(payload) {
    const count = keptJobs(out).length;
    const printed = await flow.jobs.printReportJob(
      virtualPrinterEnvironment(stand.page, printer, flow),
      reports.format.reportRecord(payload),
    );
    assert.equal(printed, true);
    await waitFor(() => keptJobs(out).length > count, 15000, 'the virtual printer to keep the report');
    const [job] = keptJobs(out).slice(count);
    assert.deepEqual(job.problems, []);
    assert.equal(job.cuts, 1);
    assert.equal(job.drawerKicks, 0);
    return job;
  }

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-reports-'));
    printer = await startVirtualPrinter(out);
    flow = await loadPrintFlow();
    reports = {
      format: await flow.vite.ssrLoadModule('/src/platform/reports/report-format.ts'),
      i18n: await flow.vite.ssrLoadModule('/src/platform/i18n/index.ts'),
      shift: await flow.vite.ssrLoadModule('/src/domain/till-core/shift-report.ts'),
      till: await flow.vite.ssrLoadModule('/src/domain/till-core/reports.ts'),
    };
    stand = await startStand();
  });

  after(async () => {
    await stopStand(stand);
    await flow?.vite.close();
    printer?.stop();
    if (!process.env.TIVRA_KEEP_JOBS) rmSync(out, { recursive: true, force: true });
  });

  for (const language of ['en', 'fr', 'ar']) {
    test(`a busy closed shift's report on paper in ${language}`, async () => {
      const fmt = await formatIn(language);
      const job = await print(reports.shift.shiftReportPayload(BUSY_SHIFT, 'paper', FETCHED, fmt));
      expectGolden(out, job, `shift-report-${language}`);
    });

    test(`the X report of an open shift in ${language}`, async () => {
      const fmt = await formatIn(language);
      const payload = reports.till.xReportPayload(OPEN_SHIFT_SUMMARY, { businessName: 'Cedar Corner Market', fetchedAt: FETCHED }, fmt);
      expectGolden(out, await print(payload), `x-report-${language}`);
    });

    test(`the Z report of a busy day in ${language}`, async () => {
      const fmt = await formatIn(language);
      const payload = reports.till.zReportPayload(BUSY_DAY, { businessName: 'Cedar Corner Market', fetchedAt: FETCHED }, fmt);
      expectGolden(out, await print(payload), `z-report-${language}`);
    });
  }
});
