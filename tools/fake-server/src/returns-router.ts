// Returns at the till: finding the sale a customer brings back, recording a
// refund or an exchange of some of its lines, the exchange whose credit waits
// for the register's next sale, and turning that exchange into a refund.
//
// A return is checked and recorded in one synchronous step, so two tills
// returning the same line at once cannot take back more than is left. A
// refund above the cashier's own limit is refused with a code a supervisor
// may approve; nothing is recorded until then.
import { z } from "zod";
import type {
  PendingExchange,
  ReturnLookup,
  ReturnLookupItem,
  ReturnRecorded,
  ReturnRefundLeg,
  SaleReceipt,
  SaleReceiptItem,
} from "../../../contract/server.js";
import { checkOverride, overrideKey } from "./approval.js";
import { toCents } from "./money.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { toMilli, type ReturnRecord } from "./returns-ledger.js";
import { randomToken } from "./secrets.js";
import { registerOf, type TillCall } from "./till-context.js";
import type { CompletedSaleRecord } from "./till-state.js";

/** What someone who cannot approve overrides may refund alone, in cents. */
export const cashierRefundLimitCents = 5000;

const cents = (value: number) => (value / 100).toFixed(2);
const itemIdOf = (sale: CompletedSaleRecord, index: number) => `${sale.id}-l${index + 1}`;

/** A sale of this business by its id or its transaction number; the number's letters in any case. */
function findSale(ctx: TillCall, typed: string): CompletedSaleRecord | null {
  const wanted = typed.trim().toUpperCase();
  for (const sale of ctx.store.till.completedSales.values()) {
    if (sale.businessId !== ctx.session.businessId) continue;
    if (sale.id === typed.trim() || sale.receipt.transactionNumber.toUpperCase() === wanted) return sale;
  }
  return null;
}

function saleOf(ctx: TillCall, saleId: string): CompletedSaleRecord {
  const sale = ctx.store.till.completedSales.get(saleId);
  if (!sale || sale.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That sale does not exist.");
  return sale;
}

/** The line's price times its quantity less its discount, never below 0, in cents. */
function netPaidCents(item: SaleReceiptItem): number {
  return Math.max(0, Math.round(toCents(item.unitPriceUsd) * item.quantity) - toCents(item.discountAmount));
}

function lookupItem(ctx: TillCall, sale: CompletedSaleRecord, item: SaleReceiptItem, index: number): ReturnLookupItem {
  const returned = ctx.store.till.returns.returnedMilli(sale.id, index) / 1000;
  return {
    id: itemIdOf(sale, index),
    variantId: item.variantId,
    productName: item.productName,
    variantSku: item.sku,
    variantAttributes: { ...item.variantAttributes },
    quantity: item.quantity,
    unitPriceUsd: cents(toCents(item.unitPriceUsd)),
    discountAmount: item.discountAmount > 0 ? cents(toCents(item.discountAmount)) : null,
    returnedQuantity: returned,
    availableQuantity: Math.max(0, (toMilli(item.quantity) - toMilli(returned)) / 1000),
    packConfigId: null,
    packUnitsPerPack: null,
  };
}

function lookupOf(ctx: TillCall, sale: CompletedSaleRecord): ReturnLookup {
  const r = sale.receipt;
  return {
    transaction: {
      id: sale.id,
      type: "sale",
      status: sale.status,
      createdAt: sale.createdAt,
      paymentMethod: r.paymentMethod,
      orderType: r.orderType,
      totalUsd: cents(toCents(r.totalUsd)),
      totalLbp: String(Math.round(r.totalLbp)),
      exchangeRateUsdToLbp: r.exchangeRate,
      roundingUsd: cents(toCents(r.roundingUsd)),
    },
    items: r.items.map((item, index) => lookupItem(ctx, sale, item, index)),
    serials: r.items.flatMap((item) => item.serials.map((serial) => ({ variantId: item.variantId, serial }))),
    legalNumber: null,
  };
}

const returnInput = z.object({
  originalTransactionId: z.string().min(1).max(100),
  lines: z
    .array(z.object({ itemId: z.string().min(1).max(120), quantity: z.number().finite() }))
    .min(1)
    .max(500),
  type: z.enum(["refund", "exchange"]),
  reason: z.string().max(500).optional(),
  serials: z
    .array(z.object({ variantId: z.string().max(100), serial: z.string().max(100) }))
    .max(1000)
    .optional(),
  registerId: z.string().max(100).optional(),
});

type ReturnInput = z.infer<typeof returnInput>;

/** The chosen lines by their place in the sale, each within what is left of it; refused whole otherwise. */
function chosenLines(ctx: TillCall, sale: CompletedSaleRecord, input: ReturnInput): { index: number; milli: number }[] {
  const seen = new Set<number>();
  return input.lines.map((line) => {
    const index = sale.receipt.items.findIndex((_, i) => itemIdOf(sale, i) === line.itemId);
    if (index < 0) fail("BAD_REQUEST", "That line is not part of this sale.");
    if (seen.has(index)) fail("BAD_REQUEST", "A line of the sale is named twice.");
    seen.add(index);
    const item = sale.receipt.items[index]!;
    const milli = toMilli(line.quantity);
    if (milli <= 0) fail("BAD_REQUEST", "A returned quantity must be above zero.");
    if (!item.isWeighted && milli % 1000 !== 0) fail("BAD_REQUEST", `${item.productName} comes back in whole units.`);
    const left = toMilli(item.quantity) - ctx.store.till.returns.returnedMilli(sale.id, index);
    if (milli > left) fail("BAD_REQUEST", `Only ${left / 1000} of ${item.productName} can still be returned.`);
    return { index, milli };
  });
}

/** Sold serials of the returned variants, none that came back already, none twice. */
function checkSerials(ctx: TillCall, sale: CompletedSaleRecord, lines: { index: number }[], serials: ReturnInput["serials"]) {
  const variants = new Set(lines.map((line) => sale.receipt.items[line.index]!.variantId));
  const back = ctx.store.till.returns.returnedSerials(sale.id);
  const named = new Set<string>();
  for (const { variantId, serial } of serials ?? []) {
    const key = `${variantId}\u0000${serial}`;
    const sold = sale.receipt.items.some((item) => item.variantId === variantId && item.serials.includes(serial));
    if (!variants.has(variantId) || !sold) fail("BAD_REQUEST", `Serial ${serial} was not sold on these lines.`);
    if (back.has(key) || named.has(key)) fail("BAD_REQUEST", `Serial ${serial} has already come back.`);
    named.add(key);
  }
}

/**
 * What the return refunds, in cents: every line's share of what was paid for
 * it before and after this return, with the sale's rounding spread over them
 * in proportion, so that partial returns add up to what the sale took.
 */
function refundCents(ctx: TillCall, sale: CompletedSaleRecord, lines: { index: number; milli: number }[]) {
  const items = sale.receipt.items;
  const share = (index: number, milli: number) => {
    const whole = toMilli(items[index]!.quantity);
    return whole <= 0 ? 0 : Math.round((netPaidCents(items[index]!) * Math.min(Math.max(milli, 0), whole)) / whole);
  };
  const paid = items.reduce((sum, item) => sum + netPaidCents(item), 0);
  const rounding = toCents(sale.receipt.roundingUsd);
  const spread = (x: number) => (paid === 0 ? x : x + Math.round((rounding * x) / paid));
  let before = 0;
  let after = 0;
  const priced = lines.map((line) => ({ ...line, cents: 0 }));
  items.forEach((_, index) => {
    const returned = ctx.store.till.returns.returnedMilli(sale.id, index);
    const line = priced.find((l) => l.index === index);
    before += share(index, returned);
    after += share(index, returned + (line?.milli ?? 0));
    if (line) line.cents = share(index, returned + line.milli) - share(index, returned);
  });
  return { total: Math.max(0, spread(after) - spread(before)), lines: priced };
}

/** Lira per dollar as the sale was settled: its lira total over its dollar total, else its rate. */
function saleRate(sale: CompletedSaleRecord): number {
  const { totalUsd, totalLbp, exchangeRate } = sale.receipt;
  return totalUsd > 0 && totalLbp > 0 ? totalLbp / totalUsd : exchangeRate;
}

/** The refund handed back the way the sale was paid: each leg its share, the last one what is left. */
function refundLegs(sale: CompletedSaleRecord, refund: number): ReturnRefundLeg[] {
  const splits = sale.receipt.paymentSplits ?? [];
  const rate = saleRate(sale);
  const method = (m: string): ReturnRefundLeg["method"] => (m === "card" || m === "cod" ? m : "cash");
  const legs = splits.length > 0 ? splits : [{ method: sale.receipt.paymentMethod, currency: "USD" as const, amountUsd: 1 }];
  const whole = legs.reduce((sum, leg) => sum + toCents(leg.amountUsd), 0);
  let given = 0;
  return legs.map((leg, i) => {
    const share = i === legs.length - 1 || whole === 0 ? refund - given : Math.round((refund * toCents(leg.amountUsd)) / whole);
    given += share;
    const native = leg.currency === "LBP" ? String(Math.round((share / 100) * rate)) : cents(share);
    return { method: method(leg.method), currency: leg.currency, amountUsd: cents(share), amountNative: native };
  });
}

/** The receipt a return prints: the lines that came back at what they refund, the sale's rounding spread apart, marked as a return. */
function returnReceipt(sale: CompletedSaleRecord, record: Omit<ReturnRecord, "receipt">): SaleReceipt {
  const r = sale.receipt;
  const items = record.lines.map(({ index, milli, cents: lineCents }) => ({
    ...r.items[index]!,
    quantity: milli / 1000,
    lineTotalUsd: lineCents / 100,
    lineTotalLbp: null,
    discountAmount: 0,
    discountAmountLbp: null,
  }));
  const linesCents = items.reduce((sum, item) => sum + toCents(item.lineTotalUsd), 0);
  const splits = record.legs.map((leg) => ({
    method: leg.method,
    currency: leg.currency,
    amountUsd: Number(leg.amountUsd),
    amountNative: Number(leg.amountNative),
    tenderedNative: null,
    amountTendered: null,
    changeNative: null,
    changeCurrency: null,
    changeGiven: null,
  }));
  return {
    ...r,
    transactionNumber: record.returnNumber,
    provisional: false,
    cartId: null,
    date: record.createdAt.toISOString(),
    items,
    subtotalUsd: linesCents / 100,
    discountTotalUsd: 0,
    discountTotalLbp: 0,
    taxUsd: r.totalUsd > 0 ? Math.round((toCents(r.taxUsd) * record.refundCents) / toCents(r.totalUsd)) / 100 : 0,
    taxLbp: r.totalUsd > 0 ? Math.round((r.taxLbp * record.refundCents) / toCents(r.totalUsd)) : 0,
    totalUsd: record.refundCents / 100,
    totalLbp: record.refundLbp,
    deliveryFeeUsd: 0,
    deliveryFeeLbp: 0,
    roundingUsd: (record.refundCents - linesCents) / 100,
    amountTendered: null,
    changeGiven: 0,
    paymentSplits: splits.length > 1 ? splits : undefined,
    // An exchange hands nothing back: its paper names no payment.
    paymentMethod: record.legs[0]?.method ?? "",
    isReturn: true,
  };
}

function answerOf(record: ReturnRecord): ReturnRecorded {
  return {
    id: record.id,
    returnNumber: record.returnNumber,
    refundAmountUsd: cents(record.refundCents),
    refundAmountLbp: String(record.refundLbp),
    status: "completed",
    creditNoteNumber: null,
    refundLegs: record.legs,
  };
}

/** Checks the return whole, then records it; a refusal changes nothing. */
function recordReturn(ctx: TillCall, input: ReturnInput, approvedBy: string | null): ReturnRecorded {
  const cashier = requirePermission(ctx, "pos.return.create");
  const registerId = input.registerId ?? null;
  if (registerId !== null) registerOf(ctx, registerId);
  const sale = saleOf(ctx, input.originalTransactionId);
  if (sale.status !== "completed") fail("BAD_REQUEST", "Only completed transactions can be returned.");
  const lines = chosenLines(ctx, sale, input);
  checkSerials(ctx, sale, lines, input.serials);
  const ledger = ctx.store.till.returns;
  if (input.type === "exchange") {
    if (registerId === null) fail("BAD_REQUEST", "An exchange needs the register whose next sale spends its credit.");
    const waiting = ledger.pendingOn(ctx.session.businessId, registerId);
    if (waiting) fail("CONFLICT", `Exchange ${waiting.returnNumber} is still waiting on this register. Finish or cancel it first.`);
  }
  const { total: refund, lines: priced } = refundCents(ctx, sale, lines);
  const mayApprove = ctx.store.userOf(cashier, ctx.session.businessId).permissions.includes(overrideKey);
  if (approvedBy === null && !mayApprove && refund > cashierRefundLimitCents) {
    fail("FORBIDDEN", `A refund of $${cents(refund)} exceeds your limit of $${cents(cashierRefundLimitCents)}.`, "RETURN_OVER_LIMIT", {
      limitUsd: cents(cashierRefundLimitCents),
    });
  }
  const sequence = ledger.returns.size + 1;
  const record: Omit<ReturnRecord, "receipt"> = {
    id: `ret_${sequence}_${randomToken(6)}`,
    businessId: ctx.session.businessId,
    returnNumber: `RET-${String(sequence).padStart(6, "0")}`,
    saleId: sale.id,
    registerId,
    shiftId: registerId === null ? null : (ctx.store.till.openShiftOn(registerId)?.id ?? null),
    cashierId: cashier.id,
    approvedBy,
    type: input.type,
    reason: input.reason?.trim() || null,
    lines: priced,
    serials: [...(input.serials ?? [])],
    refundCents: refund,
    refundLbp: Math.round((refund / 100) * saleRate(sale)),
    legs: input.type === "refund" ? refundLegs(sale, refund) : [],
    exchange: input.type === "exchange" ? "pending" : null,
    spentBy: null,
    createdAt: new Date(),
  };
  const full: ReturnRecord = { ...record, receipt: returnReceipt(sale, record) };
  ledger.returns.set(full.id, full);
  return answerOf(full);
}

/** The pending exchange a payment spends, checked before the sale is made; null when it names none. */
export function exchangeToSpend(ctx: TillCall, registerId: string, returnId: string | undefined, creditUsd: string | number | undefined) {
  if (returnId === undefined) return null;
  const record = ctx.store.till.returns.returns.get(returnId);
  if (!record || record.businessId !== ctx.session.businessId || record.registerId !== registerId || record.exchange !== "pending") {
    fail("CONFLICT", "That exchange credit is no longer waiting on this register.");
  }
  if (creditUsd !== undefined && toCents(creditUsd) > record.refundCents)
    fail("BAD_REQUEST", "The exchange credit is more than the return left.");
  return {
    spend(saleId: string) {
      record.exchange = "spent";
      record.spentBy = saleId;
    },
  };
}

/** A return's receipt, for `pos.receipt`; null when the id is no return of this business. */
export function returnReceiptOf(ctx: TillCall, returnId: string): SaleReceipt | null {
  const record = ctx.store.till.returns.returns.get(returnId);
  return record && record.businessId === ctx.session.businessId ? record.receipt : null;
}

export const returnsRouter = {
  lookupOrder: signedIn.input(z.object({ transactionNumber: z.string().max(200) })).query(({ ctx, input }): ReturnLookup | null => {
    requirePermission(ctx, "pos.return.create");
    const sale = input.transactionNumber.trim() === "" ? null : findSale(ctx, input.transactionNumber);
    return sale ? lookupOf(ctx, sale) : null;
  }),
  create: signedIn.input(returnInput).mutation(({ ctx, input }) => recordReturn(ctx, input, null)),
  createWithOverride: signedIn
    .input(returnInput.extend({ supervisorPin: z.string().max(20), overrideReason: z.string().max(500) }))
    .mutation(({ ctx, input }) => {
      const { supervisorPin, overrideReason, ...request } = input;
      const supervisor = checkOverride(ctx, { supervisorPin, reason: overrideReason });
      return recordReturn(ctx, request, supervisor);
    }),
  getPending: signedIn.input(z.object({ registerId: z.string() })).query(({ ctx, input }): PendingExchange | null => {
    registerOf(ctx, input.registerId);
    const record = ctx.store.till.returns.pendingOn(ctx.session.businessId, input.registerId);
    if (!record) return null;
    return {
      id: record.id,
      returnNumber: record.returnNumber,
      refundAmountUsd: cents(record.refundCents),
      creditLbp: String(record.refundLbp),
      originalTransactionId: record.saleId,
    };
  }),
  cancelExchange: signedIn.input(z.object({ returnId: z.string().max(100) })).mutation(({ ctx, input }) => {
    requirePermission(ctx, "pos.return.create");
    const record = ctx.store.till.returns.returns.get(input.returnId);
    if (!record || record.businessId !== ctx.session.businessId || record.exchange !== "pending") {
      fail("NOT_FOUND", "That exchange is no longer pending.");
    }
    const sale = saleOf(ctx, record.saleId);
    record.exchange = "cancelled";
    record.legs = refundLegs(sale, record.refundCents);
    record.receipt = returnReceipt(sale, record);
    return { success: true as const, refundLegs: record.legs };
  }),
};
