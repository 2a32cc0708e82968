// A shift's figures as the server works them out for its summary, its report
// and its close: the sales rung in it (paid here or replayed from a till's
// outbox) with their tenders and change, the returns recorded on it with what
// they handed back, the drawer movements, and the cash each drawer should
// hold. Sales and movements carried into the shift after it closed are
// listed apart: the drawer was counted without them.
import type { Currency, ReturnRefundLeg } from "../../../contract/server.js";
import { toCents, toMinor } from "./money.js";
import type { ReturnRecord } from "./returns-ledger.js";
import type { SaleFacts } from "./sale-facts.js";
import { drawerTake, type Minor } from "./sale-tender.js";
import type { Store } from "./store.js";
import type { DrawerEventRecord, ShiftRecord } from "./till-state.js";

export interface LateSale {
  facts: SaleFacts;
  approvedBy: string | null;
  reason: string | null;
}

export interface TenderTotal {
  method: string;
  currency: Currency;
  count: number;
  usdCents: number;
  /** In the currency's smallest unit. */
  kept: number;
}

export interface ShiftFigures {
  sales: SaleFacts[];
  late: LateSale[];
  totalCents: number;
  roundingCents: number;
  discountCents: number;
  /** The VAT included in the sales. */
  taxCents: number;
  deliveryFeeCents: number;
  creditCents: number;
  itemsSold: number;
  /** Cents put towards the sales, by method. */
  byMethod: Record<"cash" | "card" | "cod", number>;
  tenders: TenderTotal[];
  /** Change given, by currency, in its smallest unit. */
  change: Minor;
  onAccount: Map<string, { count: number; cents: number }>;
  /** What the sales left in each drawer: cash taken less change given. */
  salesTake: Minor;
  /** Refunds and exchanges recorded on the shift, in the order they were made. */
  returns: ReturnRecord[];
  /** What the returns handed back, by method: the legs above 0 and their cents. */
  refunds: Map<ReturnRefundLeg["method"], { count: number; cents: number }>;
  /** Cash handed back out of each drawer, in its smallest unit. */
  cashRefunds: Minor;
  payIns: Minor;
  drops: Minor;
  payouts: Minor;
  movements: DrawerEventRecord[];
  noSaleOpens: number;
  /** What each drawer holds by the figures, lira still in lira. */
  held: Minor;
  /** The lira inside the dollar figure at the day's rate, in cents; null when lira is counted apart. */
  liraAtRateCents: number | null;
  opening: Minor;
  expected: Minor;
}

const none = (): Minor => ({ USD: 0, LBP: 0 });

/** A sale this business made, where it was rung and whether it came into its shift after the close. */
export interface BookedSale {
  registerId: string;
  shiftId: string | null;
  facts: SaleFacts;
  late: LateSale | null;
}

/** Every completed sale of a business, paid here or replayed, in the order they were rung. */
export function businessSales(store: Store, businessId: string): BookedSale[] {
  const booked: BookedSale[] = [];
  for (const sale of store.till.completedSales.values()) {
    if (sale.businessId === businessId && sale.status === "completed")
      booked.push({ registerId: sale.registerId, shiftId: sale.shiftId, facts: sale.facts, late: null });
  }
  for (const replayed of store.till.outbox.sales.values()) {
    // A replayed sale voided since is out of the figures, as a voided sale paid here is.
    if (replayed.businessId !== businessId || store.till.voids.has(replayed.answer.id)) continue;
    const late = replayed.arrivedAfterClose ? { facts: replayed.facts, approvedBy: replayed.approvedBy, reason: replayed.reason } : null;
    booked.push({ registerId: replayed.registerId, shiftId: replayed.shiftId, facts: replayed.facts, late });
  }
  return booked.sort((a, b) => a.facts.at.getTime() - b.facts.at.getTime());
}

function shiftSales(store: Store, shift: ShiftRecord): { sales: SaleFacts[]; late: LateSale[] } {
  const booked = businessSales(store, shift.businessId).filter((sale) => sale.shiftId === shift.id);
  return {
    sales: booked.filter((sale) => sale.late === null).map((sale) => sale.facts),
    late: booked.flatMap((sale) => (sale.late ? [sale.late] : [])),
  };
}

function shiftMovements(store: Store, shift: ShiftRecord): DrawerEventRecord[] {
  const lateIds = new Set([...store.till.outbox.drawerEvents.values()].filter((e) => e.arrivedAfterClose).map((e) => e.id));
  return store.till.drawerEvents.filter((event) => event.shiftId === shift.id && !lateIds.has(event.id));
}

/**
 * The returns recorded on the shift. An exchange hands nothing back: its
 * credit is spent by a later sale, which counts it as credit, not cash. One
 * cancelled hands back what its legs say, as a refund does.
 */
function shiftReturns(store: Store, shift: ShiftRecord) {
  const returns = [...store.till.returns.returns.values()].filter((r) => r.businessId === shift.businessId && r.shiftId === shift.id);
  const refunds = new Map<ReturnRefundLeg["method"], { count: number; cents: number }>();
  const cashRefunds = none();
  for (const leg of returns.flatMap((r) => r.legs)) {
    const usdCents = toCents(leg.amountUsd);
    if (usdCents <= 0) continue;
    const row = refunds.get(leg.method) ?? { count: 0, cents: 0 };
    refunds.set(leg.method, { count: row.count + 1, cents: row.cents + usdCents });
    if (leg.method === "cash") cashRefunds[leg.currency] += toMinor(leg.currency, leg.amountNative);
  }
  return { returns, refunds, cashRefunds };
}

export function tenderTotals(sales: readonly SaleFacts[]): TenderTotal[] {
  const totals = new Map<string, TenderTotal>();
  for (const sale of sales) {
    for (const leg of sale.tender.legs) {
      const key = `${leg.method} ${leg.currency}`;
      const total = totals.get(key) ?? { method: leg.method, currency: leg.currency, count: 0, usdCents: 0, kept: 0 };
      total.count += 1;
      total.usdCents += leg.usdCents;
      total.kept += leg.kept;
      totals.set(key, total);
    }
  }
  return [...totals.values()];
}

/** How the drawer is counted: lira apart, or inside the dollar figure at the day's rate. */
export interface Counting {
  liraApart: boolean;
  rate: number;
}

export function shiftFigures(store: Store, shift: ShiftRecord, counting: Counting): ShiftFigures {
  const { sales, late } = shiftSales(store, shift);
  const byMethod = { cash: 0, card: 0, cod: 0 };
  const change = none();
  const salesTake = none();
  const onAccount = new Map<string, { count: number; cents: number }>();
  for (const sale of sales) {
    for (const leg of sale.tender.legs) if (leg.method in byMethod) byMethod[leg.method as keyof typeof byMethod] += leg.usdCents;
    for (const given of sale.tender.change) change[given.currency] += given.amount;
    const take = drawerTake(sale.tender);
    salesTake.USD += take.USD;
    salesTake.LBP += take.LBP;
    const owed = sale.tender.legs.filter((leg) => leg.method === "cod").reduce((sum, leg) => sum + leg.usdCents, 0);
    if (owed > 0 && sale.customerId) {
      const account = onAccount.get(sale.customerId) ?? { count: 0, cents: 0 };
      onAccount.set(sale.customerId, { count: account.count + 1, cents: account.cents + owed });
    }
  }
  const movements = shiftMovements(store, shift);
  const moved = { pay_in: none(), drop: none(), payout: none() };
  for (const event of movements) {
    if (event.type === "no_sale") continue;
    if (event.amountLbp === undefined) moved[event.type].USD += Math.round(event.amount * 100);
    else moved[event.type].LBP += event.amountLbp;
  }
  const { returns, refunds, cashRefunds } = shiftReturns(store, shift);
  const opening = { USD: toCents(shift.openingCash), LBP: toMinor("LBP", shift.openingLbp) };
  const net = (currency: Currency) =>
    opening[currency] +
    salesTake[currency] +
    moved.pay_in[currency] -
    cashRefunds[currency] -
    moved.drop[currency] -
    moved.payout[currency];
  const held = { USD: net("USD"), LBP: net("LBP") };
  const { liraApart, rate } = counting;
  // Counted as one dollar figure, the lira drawer is worth its lira at the day's rate.
  const liraAtRateCents = liraApart ? null : rate > 0 ? Math.round((held.LBP * 100) / rate) : 0;
  return {
    sales,
    late,
    totalCents: sales.reduce((sum, s) => sum + s.totalCents, 0),
    roundingCents: sales.reduce((sum, s) => sum + s.roundingCents, 0),
    discountCents: sales.reduce((sum, s) => sum + s.discountCents, 0),
    taxCents: sales.reduce((sum, s) => sum + s.taxCents, 0),
    deliveryFeeCents: sales.reduce((sum, s) => sum + s.deliveryFeeCents, 0),
    creditCents: sales.reduce((sum, s) => sum + s.creditCents, 0),
    itemsSold: sales.reduce((sum, s) => sum + s.lines.reduce((n, line) => n + line.quantity, 0), 0),
    byMethod,
    tenders: tenderTotals(sales),
    change,
    onAccount,
    salesTake,
    returns,
    refunds,
    cashRefunds,
    payIns: moved.pay_in,
    drops: moved.drop,
    payouts: moved.payout,
    movements,
    noSaleOpens: movements.filter((event) => event.type === "no_sale").length,
    held,
    liraAtRateCents,
    opening,
    expected: { USD: held.USD + (liraAtRateCents ?? 0), LBP: liraApart ? held.LBP : 0 },
  };
}
