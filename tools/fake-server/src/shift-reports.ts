// The shift's summary (the close dialog and the X report), the shift report
// and the till reports over the sales and drawer movements the stand-in
// holds: what it took through `pos.processPayment`, what the tills' outboxes
// replayed, the returns the tills recorded and the drawer movements. The
// stand-in takes no deliveries, so those read as none.
import type { CashierPerformance, Currency, DailySummary, ShiftCloseReport, ShiftSummary } from "../../../contract/server.js";
import { cents } from "./catalogue-view.js";
import { toCents, toMinor } from "./money.js";
import type { ReturnRecord } from "./returns-ledger.js";
import type { SaleFacts } from "./sale-facts.js";
import { businessSales, shiftFigures, tenderTotals, type ShiftFigures } from "./shift-figures.js";
import { personName, registerOf, settingsOf, type TillCall } from "./till-context.js";
import type { ShiftRecord } from "./till-state.js";
import { businessDay } from "./warmup-router.js";

const NONE = "0.00";

/** Money of a currency from its smallest unit: dollars to cents, whole lira. */
const native = (currency: Currency, amount: number) => (currency === "USD" ? cents(amount) : String(amount));

/** The counted amount less the expected one, in the currency's smallest unit. */
function difference(counted: string | null, expected: number, currency: Currency): string | null {
  if (counted === null) return null;
  return native(currency, toMinor(currency, counted) - expected);
}

export function figuresOf(ctx: TillCall, shift: ShiftRecord): ShiftFigures {
  const settings = settingsOf(ctx);
  return shiftFigures(ctx.store, shift, { liraApart: settings.offersLira, rate: settings.exchangeRateUsdToLbp });
}

/** Grouped sums of the sales, in the order each group first appears. */
function grouped<K>(sales: readonly SaleFacts[], keyOf: (sale: SaleFacts) => K) {
  const groups = new Map<K, { count: number; cents: number }>();
  for (const sale of sales) {
    const group = groups.get(keyOf(sale)) ?? { count: 0, cents: 0 };
    groups.set(keyOf(sale), { count: group.count + 1, cents: group.cents + sale.totalCents });
  }
  return [...groups];
}

/** The lines sold, summed by what is named, the best sellers first. */
function bestSellers(sales: readonly SaleFacts[], limit: number) {
  const items = new Map<string, { productName: string; variantSku: string; quantity: number; cents: number }>();
  for (const line of sales.flatMap((sale) => sale.lines)) {
    const item = items.get(line.variantSku) ?? { productName: line.productName, variantSku: line.variantSku, quantity: 0, cents: 0 };
    item.quantity += line.quantity;
    item.cents += line.totalCents;
    items.set(line.variantSku, item);
  }
  return [...items.values()].sort((a, b) => b.cents - a.cents).slice(0, limit);
}

/** What the returns took off the sales, refunds and exchanges alike, in cents. */
const returnedCents = (returns: readonly ReturnRecord[]) => returns.reduce((sum, r) => sum + r.refundCents, 0);

/** The returns of the business made on a day, on the registers given (all of them, and those made on none, when null). */
function dayReturns(ctx: TillCall, date: string, registerIds: ReadonlySet<string> | null): ReturnRecord[] {
  return [...ctx.store.till.returns.returns.values()].filter(
    (r) =>
      r.businessId === ctx.session.businessId &&
      businessDay(r.createdAt) === date &&
      (registerIds === null || (r.registerId !== null && registerIds.has(r.registerId))),
  );
}

const changeGiven = (f: Pick<ShiftFigures, "change">) =>
  (["USD", "LBP"] as const)
    .filter((c) => f.change[c] !== 0)
    .map((currency) => ({ amount: native(currency, f.change[currency]), currency }));

const tenderRows = (sales: readonly SaleFacts[]) =>
  tenderTotals(sales).map((t) => ({
    method: t.method,
    currency: t.currency,
    count: t.count,
    amountUsd: cents(t.usdCents),
    amountNative: native(t.currency, t.kept),
  }));

export function shiftSummary(ctx: TillCall, shift: ShiftRecord): ShiftSummary {
  const settings = settingsOf(ctx);
  const f = figuresOf(ctx, shift);
  const returned = cents(returnedCents(f.returns));
  const lira =
    f.liraAtRateCents === null
      ? {
          cashSalesLbp: String(f.salesTake.LBP),
          cashPayInsLbp: String(f.payIns.LBP),
          cashRefundsLbp: String(f.cashRefunds.LBP),
          cashDropsLbp: String(f.drops.LBP),
          cashPayoutsLbp: String(f.payouts.LBP),
        }
      : { liraAtRateUsd: cents(f.liraAtRateCents) };
  return {
    shiftId: shift.id,
    registerName: registerOf(ctx, shift.registerId).name,
    cashierName: personName(ctx, shift.cashierId),
    openedAt: shift.openedAt,
    countMode: settings.offersLira ? "per_currency" : "converted",
    exchangeRateUsdToLbp: settings.exchangeRateUsdToLbp,
    transactionCount: f.sales.length,
    returnCount: f.returns.length,
    totalSalesUsd: cents(f.totalCents),
    totalReturnsUsd: returned,
    roundingUsd: cents(f.roundingCents),
    priceConversionUsd: NONE,
    cashPaymentsUsd: cents(f.byMethod.cash),
    cardPaymentsUsd: cents(f.byMethod.card),
    salesSettlement: {
      cashUsd: cents(f.byMethod.cash),
      cardUsd: cents(f.byMethod.card),
      codCollectedUsd: NONE,
      codPendingUsd: NONE,
      codCancelledUsd: NONE,
      onAccountUsd: cents(f.byMethod.cod),
      creditsUsd: cents(f.creditCents),
      returnsUsd: returned,
      salesUsd: cents(f.totalCents),
    },
    deliveryFeesUsd: cents(f.deliveryFeeCents),
    openingCash: shift.openingCash,
    drawerCashSalesUsd: cents(f.salesTake.USD),
    cashRefundsUsd: cents(f.cashRefunds.USD),
    cashDropsUsd: cents(f.drops.USD),
    cashPayoutsUsd: cents(f.payouts.USD),
    cashPayInsUsd: cents(f.payIns.USD),
    expectedCash: cents(f.expected.USD),
    openingLbp: shift.openingLbp,
    expectedLbp: String(f.expected.LBP),
    ...lira,
    closedAt: shift.closedAt,
    closingCash: shift.closingCash,
    closingLbp: shift.closingLbp,
    discrepancy: difference(shift.closingCash, f.expected.USD, "USD"),
    discrepancyLbp: difference(shift.closingLbp, f.expected.LBP, "LBP"),
    // No deliveries and no employee sales here: none collected, none pending, no hand-ins.
    codCollectedUsd: NONE,
    codPendingUsd: NONE,
    driverFeesKeptUsd: NONE,
    employeeSales: { count: 0, chargedUsd: NONE, givenUsd: NONE },
  };
}

function cashMovements(ctx: TillCall, f: ShiftFigures): ShiftCloseReport["cashMovements"] {
  return f.movements.flatMap((event) => {
    if (event.type === "no_sale") return [];
    const currency: Currency = event.amountLbp === undefined ? "USD" : "LBP";
    return [
      {
        at: event.at,
        type: event.type,
        by: personName(ctx, event.userId) || null,
        notes: event.notes || null,
        currency,
        amountNative: event.amountLbp === undefined ? event.amount.toFixed(2) : String(event.amountLbp),
        amountUsd: event.amount.toFixed(2),
      },
    ];
  });
}

export function shiftCloseReport(ctx: TillCall, shift: ShiftRecord): ShiftCloseReport {
  const business = ctx.store.business(shift.businessId);
  const rate = settingsOf(ctx).exchangeRateUsdToLbp;
  const closed = shift.status === "closed";
  const f = figuresOf(ctx, shift);
  const rates = f.sales.map((sale) => sale.rate);
  const customerName = (id: string) => ctx.store.till.customers.get(id)?.name ?? "";
  const lateTotal = f.late.reduce((sum, sale) => sum + sale.facts.totalCents, 0);
  // A cancelled exchange handed its credit back: it is a refund now.
  const exchanges = f.returns.filter((r) => r.type === "exchange" && r.exchange !== "cancelled");
  return {
    status: closed ? "closed" : "open",
    businessName: business?.name ?? "",
    registerName: registerOf(ctx, shift.registerId).name,
    openedBy: personName(ctx, shift.cashierId),
    openedAt: shift.openedAt,
    closedBy: shift.closedBy ? personName(ctx, shift.closedBy) : null,
    closedAt: shift.closedAt,
    rates: {
      atClose: closed ? rate : null,
      usedMin: rates.length ? Math.min(...rates) : null,
      usedMax: rates.length ? Math.max(...rates) : null,
    },
    references: {
      firstSale: f.sales[0]?.transactionNumber ?? null,
      lastSale: f.sales.at(-1)?.transactionNumber ?? null,
      firstReturn: f.returns[0]?.returnNumber ?? null,
      lastReturn: f.returns.at(-1)?.returnNumber ?? null,
    },
    drawer: {
      openingUsd: shift.openingCash,
      cashSalesUsd: cents(f.salesTake.USD),
      codCollectedUsd: NONE,
      cashRefundsUsd: cents(f.cashRefunds.USD),
      dropsUsd: cents(f.drops.USD),
      payoutsUsd: cents(f.payouts.USD),
      payInsUsd: cents(f.payIns.USD),
      liraAtRateUsd: f.liraAtRateCents === null ? null : cents(f.liraAtRateCents),
      expectedUsd: cents(f.expected.USD),
      countedUsd: shift.closingCash,
      discrepancyUsd: difference(shift.closingCash, f.expected.USD, "USD"),
      openingLbp: shift.openingLbp,
      expectedLbp: String(f.expected.LBP),
      countedLbp: shift.closingLbp,
      discrepancyLbp: difference(shift.closingLbp, f.expected.LBP, "LBP"),
      noSaleOpens: f.noSaleOpens,
    },
    varianceReason: shift.varianceReason,
    varianceApprovedBy: shift.varianceApprovedBy ? personName(ctx, shift.varianceApprovedBy) : null,
    sales: {
      totalUsd: cents(f.totalCents),
      count: f.sales.length,
      discountUsd: cents(f.discountCents),
      vatUsd: cents(f.taxCents),
      exciseUsd: NONE,
      deliveryFeesUsd: cents(f.deliveryFeeCents),
      itemsSold: f.itemsSold,
      roundingUsd: cents(f.roundingCents),
      priceConversionUsd: NONE,
    },
    vatRegistered: true,
    netSalesUsd: cents(f.totalCents - returnedCents(f.returns)),
    returns: {
      totalUsd: cents(returnedCents(f.returns)),
      count: f.returns.length,
      vatUsd: cents(f.returns.reduce((sum, r) => sum + toCents(r.receipt.taxUsd), 0)),
    },
    exchanges: { totalUsd: cents(returnedCents(exchanges)), count: exchanges.length },
    voids: { totalUsd: NONE, count: 0 },
    waste: null,
    employeeSales: { count: 0, chargedUsd: NONE, givenUsd: NONE, byEmployee: [] },
    byOrderType: grouped(f.sales, (sale) => sale.orderType ?? "counter").map(([orderType, g]) => ({
      orderType,
      count: g.count,
      totalUsd: cents(g.cents),
    })),
    payments: tenderRows(f.sales),
    creditsAppliedUsd: cents(f.creditCents),
    change: changeGiven(f),
    refunds: [...f.refunds].map(([method, row]) => ({ method, count: row.count, amountUsd: cents(row.cents) })),
    onAccount: [...f.onAccount].map(([id, account]) => ({
      customerName: customerName(id),
      count: account.count,
      amountUsd: cents(account.cents),
    })),
    codPendingUsd: NONE,
    byDeliveryApp: [],
    discountsByReason: [],
    cashMovements: cashMovements(ctx, f),
    cashiers: grouped(f.sales, (sale) => sale.cashierId).map(([id, g]) => ({
      name: personName(ctx, id),
      saleCount: g.count,
      totalUsd: cents(g.cents),
    })),
    topItems: bestSellers(f.sales, 10).map((item) => ({ name: item.productName, quantity: item.quantity, totalUsd: cents(item.cents) })),
    delivery: { byStatus: [], handIns: [] },
    commissions: [],
    carriedOver: { count: 0, totalUsd: NONE, orders: [] },
    arrivedAfterClose: {
      count: f.late.length,
      totalUsd: cents(lateTotal),
      sales: f.late.map((sale) => ({
        transactionNumber: sale.facts.transactionNumber,
        reason: sale.reason ?? "",
        approvedBy: sale.approvedBy ? personName(ctx, sale.approvedBy) : null,
        totalUsd: cents(sale.facts.totalCents),
      })),
    },
    offlineConflicts: { count: 0, sales: [] },
    unpaidBills: { count: 0, totalUsd: NONE },
    loyalty: { pointsEarned: 0 },
  };
}

/** Which registers a day's summary covers: one, those of a location, or the whole business. */
export interface DailyScope {
  registerName: string | null;
  locationName: string | null;
  registerIds: ReadonlySet<string> | null;
}

function categoryRows(ctx: TillCall, sales: readonly SaleFacts[]): DailySummary["categories"] {
  const catalogue = ctx.store.till.catalogue();
  const rows = new Map<string | null, { name: string | null; nameAr: string | null; quantity: number; cents: number }>();
  for (const line of sales.flatMap((sale) => sale.lines)) {
    const key = catalogue.byId.get(line.productId)?.categoryKey ?? null;
    const category = catalogue.categories.find((c) => c.key === key);
    const row = rows.get(key) ?? { name: category?.en ?? null, nameAr: category?.ar ?? null, quantity: 0, cents: 0 };
    row.quantity += line.quantity;
    row.cents += line.totalCents;
    rows.set(key, row);
  }
  const total = sales.reduce((sum, sale) => sum + sale.totalCents, 0);
  const onLines = [...rows.values()].reduce((sum, row) => sum + row.cents, 0);
  return {
    rows: [...rows.values()].map((row) => ({
      name: row.name,
      nameAr: row.nameAr,
      quantity: String(row.quantity),
      netUsd: cents(row.cents),
    })),
    notOnLinesUsd: cents(total - onLines),
    netUsd: cents(total),
  };
}

export function dailySummary(ctx: TillCall, date: string, scope: DailyScope): DailySummary {
  const sales = businessSales(ctx.store, ctx.session.businessId)
    .filter((sale) => businessDay(sale.facts.at) === date && (scope.registerIds === null || scope.registerIds.has(sale.registerId)))
    .map((sale) => sale.facts);
  const total = sales.reduce((sum, sale) => sum + sale.totalCents, 0);
  const returns = dayReturns(ctx, date, scope.registerIds);
  const change = { USD: 0, LBP: 0 };
  for (const given of sales.flatMap((sale) => sale.tender.change)) change[given.currency] += given.amount;
  return {
    date,
    scope: { registerName: scope.registerName, locationName: scope.locationName },
    transactionCount: sales.length,
    returnCount: returns.length,
    totalSalesUsd: cents(total),
    totalReturnsUsd: cents(returnedCents(returns)),
    netSalesUsd: cents(total - returnedCents(returns)),
    averageTransactionUsd: cents(sales.length ? Math.round(total / sales.length) : 0),
    roundingUsd: cents(sales.reduce((sum, sale) => sum + sale.roundingCents, 0)),
    priceConversionUsd: NONE,
    deliveryFeesUsd: cents(sales.reduce((sum, sale) => sum + sale.deliveryFeeCents, 0)),
    driverFeesKeptUsd: NONE,
    tenders: tenderRows(sales),
    change: changeGiven({ change }),
    employeeSales: null,
    categories: categoryRows(ctx, sales),
    topItems: bestSellers(sales, 10).map((item) => ({
      productName: item.productName,
      variantSku: item.variantSku,
      totalQuantity: String(item.quantity),
      totalUsd: cents(item.cents),
    })),
  };
}

export function cashierPerformance(ctx: TillCall, cashierId: string, fromDate?: string, toDate?: string): CashierPerformance {
  const within = (at: Date) => {
    const day = businessDay(at);
    return (!fromDate || day >= fromDate) && (!toDate || day <= toDate);
  };
  const sales = businessSales(ctx.store, ctx.session.businessId)
    .map((sale) => sale.facts)
    .filter((sale) => sale.cashierId === cashierId && within(sale.at));
  const returns = [...ctx.store.till.returns.returns.values()].filter(
    (r) => r.businessId === ctx.session.businessId && r.cashierId === cashierId && within(r.createdAt),
  );
  const total = sales.reduce((sum, sale) => sum + sale.totalCents, 0);
  return {
    cashierName: personName(ctx, cashierId),
    totalSalesUsd: cents(total),
    transactionCount: sales.length,
    averageTransactionUsd: cents(sales.length ? Math.round(total / sales.length) : 0),
    returnCount: returns.length,
  };
}
