// The shift report and the till reports over what the stand-in holds of a
// shift: its floats, its closing count and who approved it. The stand-in
// rings no sales of its own, so sales, payments and drawer movements read
// as none and the expected cash is the float.
import type { CashierPerformance, DailySummary, ShiftCloseReport } from "../../../contract/server.js";
import { cents } from "./catalogue-view.js";
import { personName, registerOf, settingsOf, type TillCall } from "./till-context.js";
import type { ShiftRecord } from "./till-state.js";

const NONE = "0.00";

/** The counted amount less the expected one: cents for dollars, whole lira. */
function difference(counted: string | null, expected: string, currency: "USD" | "LBP"): string | null {
  if (counted === null) return null;
  if (currency === "LBP") return String(Math.round(Number(counted)) - Math.round(Number(expected)));
  return cents(Math.round(Number(counted) * 100) - Math.round(Number(expected) * 100));
}

export function shiftCloseReport(ctx: TillCall, shift: ShiftRecord): ShiftCloseReport {
  const business = ctx.store.business(shift.businessId);
  const rate = settingsOf(ctx).exchangeRateUsdToLbp;
  const closed = shift.status === "closed";
  return {
    status: closed ? "closed" : "open",
    businessName: business?.name ?? "",
    registerName: registerOf(ctx, shift.registerId).name,
    openedBy: personName(ctx, shift.cashierId),
    openedAt: shift.openedAt,
    closedBy: shift.closedBy ? personName(ctx, shift.closedBy) : null,
    closedAt: shift.closedAt,
    rates: { atClose: closed ? rate : null, usedMin: null, usedMax: null },
    references: { firstSale: null, lastSale: null, firstReturn: null, lastReturn: null },
    drawer: {
      openingUsd: shift.openingCash,
      cashSalesUsd: NONE,
      codCollectedUsd: NONE,
      cashRefundsUsd: NONE,
      dropsUsd: NONE,
      payoutsUsd: NONE,
      payInsUsd: NONE,
      expectedUsd: shift.openingCash,
      countedUsd: shift.closingCash,
      discrepancyUsd: difference(shift.closingCash, shift.openingCash, "USD"),
      openingLbp: shift.openingLbp,
      expectedLbp: shift.openingLbp,
      countedLbp: shift.closingLbp,
      discrepancyLbp: difference(shift.closingLbp, shift.openingLbp, "LBP"),
      noSaleOpens: 0,
    },
    varianceReason: shift.varianceReason,
    varianceApprovedBy: shift.varianceApprovedBy ? personName(ctx, shift.varianceApprovedBy) : null,
    sales: {
      totalUsd: NONE,
      count: 0,
      discountUsd: NONE,
      vatUsd: NONE,
      exciseUsd: NONE,
      deliveryFeesUsd: NONE,
      itemsSold: 0,
      roundingUsd: NONE,
      priceConversionUsd: NONE,
    },
    vatRegistered: true,
    netSalesUsd: NONE,
    returns: { totalUsd: NONE, count: 0, vatUsd: NONE },
    exchanges: { totalUsd: NONE, count: 0 },
    voids: { totalUsd: NONE, count: 0 },
    waste: null,
    employeeSales: { count: 0, chargedUsd: NONE, givenUsd: NONE, byEmployee: [] },
    byOrderType: [],
    payments: [],
    creditsAppliedUsd: NONE,
    change: [],
    refunds: [],
    onAccount: [],
    codPendingUsd: NONE,
    byDeliveryApp: [],
    discountsByReason: [],
    cashMovements: [],
    cashiers: [],
    topItems: [],
    delivery: { byStatus: [], handIns: [] },
    commissions: [],
    carriedOver: { count: 0, totalUsd: NONE, orders: [] },
    arrivedAfterClose: { count: 0, totalUsd: NONE, sales: [] },
    offlineConflicts: { count: 0, sales: [] },
    unpaidBills: { count: 0, totalUsd: NONE },
    loyalty: { pointsEarned: 0 },
  };
}

export interface DailyScope {
  registerName: string | null;
  locationName: string | null;
}

export function dailySummary(date: string, scope: DailyScope): DailySummary {
  return {
    date,
    scope,
    transactionCount: 0,
    returnCount: 0,
    totalSalesUsd: NONE,
    totalReturnsUsd: NONE,
    netSalesUsd: NONE,
    averageTransactionUsd: NONE,
    roundingUsd: NONE,
    priceConversionUsd: NONE,
    deliveryFeesUsd: NONE,
    driverFeesKeptUsd: NONE,
    tenders: [],
    change: [],
    employeeSales: null,
    categories: { rows: [], notOnLinesUsd: NONE, netUsd: NONE },
    topItems: [],
  };
}

export function cashierPerformance(ctx: TillCall, cashierId: string): CashierPerformance {
  return { cashierName: personName(ctx, cashierId), totalSalesUsd: NONE, transactionCount: 0, averageTransactionUsd: NONE, returnCount: 0 };
}
