// The rules of the transaction lists and the transaction detail: a row's
// lifecycle and payment methods, the history's filters as the server is asked
// for them, its date presets, the void reason, and a line's total and margin
// net of VAT, and which kitchen ticket the detail may print again. Amounts are
// decimal text in and out, worked out in cents.
import {
  centsToText,
  divideRounded,
  fixedText,
  multiplyValues,
  parseDecimal,
  roundToScale,
  toCents,
  unitsToText,
} from "../../../../contract/rules/decimal";
import { type CalendarDay, addDays, compareDays, firstOfMonth, weekdayOf } from "../calendar";

export type TransactionType = "sale" | "return" | "exchange" | "void";
export type TransactionStatus = "completed" | "voided" | "suspended" | "pending";
export type Lifecycle = TransactionStatus | "refunded" | "partly_refunded";
export type RefundState = "none" | "partial" | "full";

/** What the rules read of a row of `pos.transactions.listByShift` or `pos.transactions.list`. */
export interface TransactionRowFacts {
  type: TransactionType;
  status: TransactionStatus;
  paymentMethod: string;
  glance: { refund: RefundState; buyer: "walk_in" | "customer" | "employee"; paymentLegs: string[]; orderType: string | null };
}

/** A row's lifecycle: a completed sale reads by how much of it came back. */
export function transactionLifecycle(row: Pick<TransactionRowFacts, "status" | "glance">): Lifecycle {
  if (row.status !== "completed") return row.status;
  if (row.glance.refund === "full") return "refunded";
  return row.glance.refund === "partial" ? "partly_refunded" : "completed";
}

/** Only a completed sale, nothing of it refunded, can be voided. */
export function canVoid(row: Pick<TransactionRowFacts, "type" | "status" | "glance">): boolean {
  return row.type === "sale" && transactionLifecycle(row) === "completed";
}

/**
 * The sale's kitchen ticket when the detail may print it again: only a till
 * with a kitchen printer can, and only a ticket that handed the kitchen lines.
 */
export function kitchenTicketToReprint<T extends { firedItems: readonly unknown[] }>(
  ticket: T | null | undefined,
  hasKitchenPrinter: boolean,
): T | null {
  return hasKitchenPrinter && ticket && ticket.firedItems.length > 0 ? ticket : null;
}

/**
 * The row's payment methods, without repeats. Cash on delivery outside a
 * delivery order reads as a charge to the customer's account when the
 * business treats it so, except for a walk-in, who has no account; on a
 * delivery order it is the driver's cash and stays "cod".
 */
export function paymentMethodsOf(row: Pick<TransactionRowFacts, "paymentMethod" | "glance">, codIsCharge: boolean): string[] {
  const legs = row.glance.paymentLegs.length > 0 ? row.glance.paymentLegs : row.paymentMethod === "split" ? [] : [row.paymentMethod];
  const onAccount = codIsCharge && row.glance.buyer !== "walk_in" && row.glance.orderType !== "delivery";
  return [...new Set(legs.map((method) => (method === "cod" && onAccount ? "on_account" : method)))];
}

export const SEARCH_MAX = 50;

/** The search as sent: trimmed, cut to 50 characters, left out when empty. */
export function transactionSearch(typed: string): string | undefined {
  const search = typed.trim().slice(0, SEARCH_MAX);
  return search === "" ? undefined : search;
}

export interface HistoryFilters {
  status: Lifecycle | null;
  buyer: TransactionRowFacts["glance"]["buyer"] | null;
  orderType: string | null;
  payment: "cash" | "card" | "on_account" | "cod" | "split" | "lira" | null;
  discount: "any" | "manual" | "promo" | "employee" | null;
  delivery: "in_progress" | "delivered" | "cancelled" | "awaiting_hand_in" | null;
  approved: boolean;
}

export const NO_FILTERS: HistoryFilters = {
  status: null,
  buyer: null,
  orderType: null,
  payment: null,
  discount: null,
  delivery: null,
  approved: false,
};

export interface HistoryFilterInput {
  status?: TransactionStatus;
  refund?: RefundState;
  buyer?: string;
  orderType?: string;
  payment?: string;
  hasDiscount?: true;
  discountKind?: string;
  delivery?: string;
  approved?: true;
}

const LIFECYCLE_ASKED: Record<Lifecycle, Pick<HistoryFilterInput, "status" | "refund">> = {
  completed: { status: "completed", refund: "none" },
  partly_refunded: { status: "completed", refund: "partial" },
  refunded: { status: "completed", refund: "full" },
  voided: { status: "voided" },
  suspended: { status: "suspended" },
  pending: { status: "pending" },
};

/** The filters as the server is asked for them; a filter not in use is left out. */
export function historyFilterInput(filters: HistoryFilters): HistoryFilterInput {
  return {
    ...(filters.status ? LIFECYCLE_ASKED[filters.status] : {}),
    ...(filters.buyer ? { buyer: filters.buyer } : {}),
    ...(filters.orderType ? { orderType: filters.orderType } : {}),
    ...(filters.payment ? { payment: filters.payment } : {}),
    ...(filters.discount === "any" ? { hasDiscount: true as const } : filters.discount ? { discountKind: filters.discount } : {}),
    ...(filters.delivery ? { delivery: filters.delivery } : {}),
    ...(filters.approved ? { approved: true as const } : {}),
  };
}

/** How many filters differ from their defaults, for "Filters ({{count}})". */
export function filtersInUse(filters: HistoryFilters): number {
  return (Object.keys(NO_FILTERS) as (keyof HistoryFilters)[]).filter((name) => filters[name] !== NO_FILTERS[name]).length;
}

export const HISTORY_PRESETS = ["all", "today", "yesterday", "this_week", "this_month", "custom"] as const;
export type HistoryPreset = (typeof HISTORY_PRESETS)[number];

export type HistoryDays = { kind: "all" } | { kind: "days"; from: CalendarDay; to: CalendarDay } | { kind: "invalid" };

/**
 * The business's calendar days a preset covers on `today`. A week starts on
 * the business's first weekday (1 Monday … 7 Sunday); a custom range needs
 * both days, the first not after the second.
 */
export function historyDays(
  preset: HistoryPreset,
  today: CalendarDay,
  weekStartsOn: number,
  custom?: { from?: CalendarDay | null; to?: CalendarDay | null },
): HistoryDays {
  switch (preset) {
    case "all":
      return { kind: "all" };
    case "today":
      return { kind: "days", from: today, to: today };
    case "yesterday":
      return { kind: "days", from: addDays(today, -1), to: addDays(today, -1) };
    case "this_week":
      return { kind: "days", from: addDays(today, -((weekdayOf(today) - weekStartsOn + 7) % 7)), to: today };
    case "this_month":
      return { kind: "days", from: firstOfMonth(today), to: today };
    case "custom": {
      const from = custom?.from;
      const to = custom?.to;
      return from && to && compareDays(from, to) <= 0 ? { kind: "days", from, to } : { kind: "invalid" };
    }
  }
}

export const VOID_REASON_MIN = 3;

/** "Void Transaction" is offered once the trimmed reason has at least three characters. */
export function voidReasonReady(reason: string): boolean {
  return [...reason.trim()].length >= VOID_REASON_MIN;
}

/** A line's total: unit price × quantity − discount, to cents. */
export function lineTotalUsd(unitPrice: string, quantity: string, discount: string): string {
  const gross = roundToScale(multiplyValues(parseDecimal(unitPrice, "unitPrice"), parseDecimal(quantity, "quantity")), 2);
  return centsToText(gross - toCents(discount, "amount"));
}

/** A line's share of the sale net of VAT: its total × (1 − the sale's tax ÷ the sale's total), to cents. */
export function lineNetOfVat(lineTotal: string, saleTax: string, saleTotal: string): string {
  const line = toCents(lineTotal, "amount");
  const total = toCents(saleTotal, "total");
  if (total === 0n) return centsToText(line);
  return centsToText(divideRounded(line * (total - toCents(saleTax, "amount")), total));
}

export interface LineMargin {
  netUsd: string;
  marginUsd: string;
  /** One decimal; null when the line's net is zero. */
  percent: string | null;
  negative: boolean;
}

/** The line's margin: its net of VAT less what it cost (net of what was given to an employee). */
export function lineMargin(lineTotal: string, saleTax: string, saleTotal: string, totalCost: string): LineMargin {
  const net = toCents(lineNetOfVat(lineTotal, saleTax, saleTotal), "amount");
  const margin = net - toCents(totalCost, "amount");
  const percent = net === 0n ? null : unitsToText(divideRounded(margin * 1000n, net), 1);
  return { netUsd: centsToText(net), marginUsd: centsToText(margin), percent, negative: margin < 0n };
}

/** "Subtotal (USD)" of a sale priced with tax included: total − rounding + discount − delivery fee, to cents. */
export function inclusiveSubtotal(total: string, rounding: string, discount: string, deliveryFee: string): string {
  const cents = (text: string) => toCents(text, "amount");
  return centsToText(cents(total) - cents(rounding) + cents(discount) - cents(deliveryFee));
}

/** What the history's statistics read of `pos.transactions.stats`. */
export interface HistoryStatsFacts {
  grossSalesUsd: string;
  refundedUsd: string;
  profit?: { grossProfitUsd: string; marginPercent: number | string; salesWithoutCost: number } | null;
}

export interface HistoryStatsView {
  /** "{{gross}} taken, {{refunded}} refunded", only once something was refunded. */
  takenAndRefunded: { gross: string; refunded: string } | null;
  /** Shown only to users who may see costs. */
  profit: { grossProfitUsd: string; margin: string; withoutCost: number | null; negative: boolean } | null;
}

export function historyStatsView(stats: HistoryStatsFacts, seesCosts: boolean): HistoryStatsView {
  const refunded = toCents(stats.refundedUsd, "amount");
  const profit = seesCosts && stats.profit ? stats.profit : null;
  return {
    takenAndRefunded:
      refunded > 0n ? { gross: centsToText(toCents(stats.grossSalesUsd, "amount")), refunded: centsToText(refunded) } : null,
    profit: profit && {
      grossProfitUsd: centsToText(toCents(profit.grossProfitUsd, "amount")),
      margin: fixedText(profit.marginPercent, 1, "amount"),
      withoutCost: profit.salesWithoutCost > 0 ? profit.salesWithoutCost : null,
      negative: toCents(profit.grossProfitUsd, "amount") < 0n,
    },
  };
}
