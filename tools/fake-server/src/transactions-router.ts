// The transactions of the demo business as the till's list, the back-office
// history and the transaction detail read them, and voids. The rows are made
// from the sales paid here, those the tills replayed from their outboxes and
// the voids made of them. A void leaves its sale voided for everything that
// reads the sale afterwards (its receipt, the shift's figures, the shift's
// last sale, the returns' lookup), which all go by the sale's status.
import { z } from "zod";
import type {
  SaleReceipt,
  TransactionGlance,
  TransactionItem,
  TransactionRow,
  TransactionStats,
  TransactionWithItems,
} from "../../../contract/server.js";
import { checkOverride } from "./approval.js";
import { fail, personOf, requirePermission, signedIn } from "./procedure.js";
import { variantCostOf } from "./stock-costs.js";
import type { ReplayedSaleRecord } from "./outbox-ledger.js";
import type { Session, Store } from "./store.js";
import type { CompletedSaleRecord, SaleRefundRecord, VoidRecord } from "./till-state.js";

const costKey = "admin.catalog.cost.view";
const voidKey = "pos.sale.void";
/** The largest sale a person voids without a supervisor, unless they may approve overrides themselves. */
export const voidLimitCents = 50_000;
const businessTimeZone = "Asia/Beirut";

type Ctx = { store: Store; session: Session };

/**
 * A sale a till rang offline and replayed, read as a sale paid here: the
 * receipt the server keeps of it is made from what it booked, and its status
 * from whether it was voided since.
 */
function replayedSale(store: Store, record: ReplayedSaleRecord): CompletedSaleRecord {
  const facts = record.facts;
  const legs = facts.tender.legs;
  const register = store.fixtures.registers.find((r) => r.id === record.registerId);
  const receipt: SaleReceipt = {
    transactionNumber: record.answer.transactionNumber,
    cartId: null,
    ticketNumber: null,
    date: facts.at.toISOString(),
    cashierName: store.people.get(facts.cashierId)?.name ?? "",
    registerName: register?.name ?? "",
    items: facts.lines.map((line) => ({
      productName: line.productName,
      sku: line.variantSku,
      quantity: line.quantity,
      isWeighted: false,
      uomAbbreviation: null,
      unitPriceUsd: line.quantity === 0 ? 0 : Math.round(line.totalCents / line.quantity) / 100,
      unitPriceLbp: null,
      lineTotalUsd: line.totalCents / 100,
      lineTotalLbp: null,
      discountAmount: 0,
      discountAmountLbp: null,
      discountType: null,
      variantAttributes: {},
      variantId: "",
      modifiers: [],
      note: null,
      serials: [],
      warrantyUntil: null,
      bundleGroupId: null,
      bundleName: null,
    })),
    subtotalUsd: (facts.totalCents - facts.roundingCents) / 100,
    discountTotalUsd: facts.discountCents / 100,
    discountTotalLbp: 0,
    taxUsd: facts.taxCents / 100,
    taxLbp: 0,
    totalUsd: facts.totalCents / 100,
    totalLbp: Number(record.answer.totalLbp),
    deliveryFeeUsd: facts.deliveryFeeCents / 100,
    deliveryFeeLbp: 0,
    roundingUsd: facts.roundingCents / 100,
    exchangeRate: facts.rate,
    priceCurrency: "USD",
    taxInclusive: true,
    paymentMethod: legs.length > 1 ? "split" : (legs[0]?.method ?? "cash"),
    amountTendered: null,
    changeGiven: null,
    paymentSplits: legs.map((leg) => ({
      method: leg.method,
      currency: leg.currency,
      amountUsd: leg.usdCents / 100,
      amountNative: leg.currency === "USD" ? leg.kept / 100 : leg.kept,
      tenderedNative: null,
      amountTendered: null,
      changeNative: null,
      changeCurrency: null,
      changeGiven: null,
    })),
    orderType: facts.orderType,
    customerName: facts.customerId ? (store.till.customers.get(facts.customerId)?.name ?? null) : null,
    businessName: store.business(record.businessId)?.name ?? null,
    logoUrl: null,
    language: null,
  };
  return {
    id: record.answer.id,
    businessId: record.businessId,
    registerId: record.registerId,
    shiftId: record.shiftId,
    status: store.till.voids.has(record.answer.id) ? "voided" : "completed",
    createdAt: facts.at,
    receipt,
    facts,
    kitchenTicket: record.kitchenTicket,
  };
}

/** A sale by its id, paid here or replayed from a till's outbox. */
export function saleById(store: Store, id: string): CompletedSaleRecord | undefined {
  const paid = store.till.completedSales.get(id);
  if (paid) return paid;
  const replayed = [...store.till.outbox.sales.values()].find((record) => record.answer.id === id);
  return replayed && replayedSale(store, replayed);
}

function everySale(store: Store): CompletedSaleRecord[] {
  return [...store.till.completedSales.values(), ...[...store.till.outbox.sales.values()].map((record) => replayedSale(store, record))];
}

const cents = (value: number) => (value / 100).toFixed(2);

/** What came back of a sale: the returns the tills recorded, and those the control API added for a test. */
function refundsOf(store: Store, saleId: string): SaleRefundRecord[] {
  const recorded = [...store.till.returns.returns.values()]
    .filter((record) => record.saleId === saleId)
    .map((record): SaleRefundRecord => ({
      returnId: record.id,
      returnNumber: record.returnNumber,
      // A cancelled exchange handed its credit back as a refund.
      kind: record.exchange === "cancelled" ? "refund" : record.type,
      amountCents: record.refundCents,
      pending: record.exchange === "pending",
      at: record.createdAt,
      byId: record.cashierId,
      reason: record.reason,
    }));
  return [...recorded, ...(store.till.saleRefunds.get(saleId) ?? [])];
}

function refundState(refunds: readonly SaleRefundRecord[], totalCents: number): TransactionGlance["refund"] {
  const refunded = refunds.filter((r) => !r.pending).reduce((sum, r) => sum + r.amountCents, 0);
  if (refunded <= 0) return "none";
  return refunded >= totalCents ? "full" : "partial";
}

function seesCosts(ctx: Ctx): boolean {
  return ctx.store.userOf(personOf(ctx), ctx.session.businessId).permissions.includes(costKey);
}

/** What each line cost, from the demo's stock costs; null for a line whose product has no recorded cost. */
function lineCosts(store: Store, sale: CompletedSaleRecord): (number | null)[] {
  const catalogue = store.till.catalogue();
  return sale.receipt.items.map((item) => {
    const found = catalogue.byVariantId.get(item.variantId);
    const unit = found ? variantCostOf(found.product, found.variant).floorUnitCostUsd : null;
    return unit === null ? null : Math.round(unit * 100 * item.quantity);
  });
}

function saleProfit(store: Store, sale: CompletedSaleRecord): { profitCents: number; netCents: number } | null {
  const costs = lineCosts(store, sale);
  if (costs.some((cost) => cost === null)) return null;
  const netCents = sale.facts.totalCents - sale.facts.taxCents;
  return { profitCents: netCents - costs.reduce<number>((sum, cost) => sum + cost!, 0), netCents };
}

const marginOf = (profitCents: number, netCents: number) => (netCents === 0 ? null : ((profitCents * 100) / netCents).toFixed(1));

function saleGlance(store: Store, sale: CompletedSaleRecord, voided: VoidRecord | undefined): TransactionGlance {
  const receipt = sale.receipt;
  const legs = receipt.paymentSplits ?? [];
  const kinds = new Set<TransactionGlance["discountKinds"][number]>();
  for (const item of receipt.items) if (item.discountAmount > 0) kinds.add(item.discountType === "promotion" ? "promo" : "manual");
  return {
    refund: refundState(refundsOf(store, sale.id), sale.facts.totalCents),
    buyer: receipt.customerName ? "customer" : "walk_in",
    orderType: receipt.orderType,
    tableName: null,
    guestCount: null,
    deliveryApp: receipt.deliveryApp ?? null,
    paymentLegs: legs.length > 1 ? legs.map((leg) => leg.method) : [],
    lira: legs.some((leg) => leg.currency === "LBP"),
    discountKinds: [...kinds],
    loyalty: { earned: 0, redeemed: 0 },
    delivery: null,
    approvals: voided?.approvedById ? ["void"] : [],
    hasNotes: receipt.items.some((item) => !!item.note),
    originalTransactionNumber: null,
  };
}

function saleRow(ctx: Ctx, sale: CompletedSaleRecord, withCosts: boolean): TransactionRow {
  const voided = ctx.store.till.voids.get(sale.id);
  const profit = withCosts ? saleProfit(ctx.store, sale) : null;
  return {
    id: sale.id,
    transactionNumber: sale.receipt.transactionNumber,
    legalNumber: null,
    type: "sale",
    status: sale.status === "voided" ? "voided" : "completed",
    createdAt: sale.createdAt,
    totalUsd: cents(sale.facts.totalCents),
    paymentMethod: (sale.receipt.paymentSplits?.length ?? 0) > 1 ? "split" : sale.receipt.paymentMethod,
    discountTotalUsd: cents(sale.facts.discountCents),
    customerName: sale.receipt.customerName,
    employeeName: null,
    registerName: sale.receipt.registerName,
    cashierName: sale.receipt.cashierName,
    outstandingUsd: "0.00",
    ...(withCosts
      ? { profit: profit && { profitUsd: cents(profit.profitCents), marginPercent: marginOf(profit.profitCents, profit.netCents) } }
      : {}),
    glance: saleGlance(ctx.store, sale, voided),
  };
}

function voidRow(ctx: Ctx, record: VoidRecord, sale: CompletedSaleRecord): TransactionRow {
  const row = saleRow(ctx, sale, false);
  return {
    ...row,
    id: record.id,
    transactionNumber: record.transactionNumber,
    type: "void",
    status: "completed",
    createdAt: record.at,
    totalUsd: cents(-sale.facts.totalCents),
    discountTotalUsd: "0.00",
    cashierName: ctx.store.people.get(record.byId)?.name ?? "",
    glance: {
      ...row.glance,
      refund: "none",
      approvals: record.approvedById ? ["void"] : [],
      originalTransactionNumber: sale.receipt.transactionNumber,
    },
  };
}

interface Listed {
  row: TransactionRow;
  sale: CompletedSaleRecord;
}

/** Every transaction of the session's business, newest first. */
function businessTransactions(ctx: Ctx, withCosts: boolean): Listed[] {
  const listed: Listed[] = [];
  for (const sale of everySale(ctx.store)) {
    if (sale.businessId !== ctx.session.businessId) continue;
    listed.push({ row: saleRow(ctx, sale, withCosts), sale });
    const voided = ctx.store.till.voids.get(sale.id);
    if (voided) listed.push({ row: voidRow(ctx, voided, sale), sale });
  }
  return listed.sort((a, b) => b.row.createdAt.getTime() - a.row.createdAt.getTime());
}

const filters = {
  status: z.enum(["completed", "voided", "suspended", "pending"]).optional(),
  refund: z.enum(["none", "partial", "full"]).optional(),
  buyer: z.enum(["walk_in", "customer", "employee"]).optional(),
  orderType: z.string().max(40).optional(),
  payment: z.enum(["cash", "card", "on_account", "cod", "split", "lira"]).optional(),
  hasDiscount: z.literal(true).optional(),
  discountKind: z.enum(["manual", "promo", "employee"]).optional(),
  delivery: z.enum(["in_progress", "delivered", "cancelled", "awaiting_hand_in"]).optional(),
  approved: z.literal(true).optional(),
  type: z.enum(["sale", "return", "exchange", "void"]).optional(),
  search: z.string().max(50).optional(),
};
type Filters = z.infer<z.ZodObject<typeof filters>>;

const day = z.string().regex(/^\d{4}-\d{2}-\d{2}$/);
const history = {
  ...filters,
  registerId: z.string().max(100).optional(),
  cashierId: z.string().max(100).optional(),
  fromDate: day.optional(),
  toDate: day.optional(),
  employeeId: z.string().max(100).optional(),
};
type History = z.infer<z.ZodObject<typeof history>>;

function paidWith(row: TransactionRow, payment: NonNullable<Filters["payment"]>): boolean {
  if (payment === "lira") return row.glance.lira;
  if (payment === "split") return row.paymentMethod === "split";
  return row.paymentMethod === payment || row.glance.paymentLegs.includes(payment);
}

function matches(row: TransactionRow, f: Filters): boolean {
  const search = f.search?.trim().toLowerCase();
  return (
    (!f.type || row.type === f.type) &&
    (!f.status || row.status === f.status) &&
    (!f.refund || row.glance.refund === f.refund) &&
    (!f.buyer || row.glance.buyer === f.buyer) &&
    (!f.orderType || row.glance.orderType === f.orderType) &&
    (!f.payment || paidWith(row, f.payment)) &&
    (!f.hasDiscount || row.glance.discountKinds.length > 0) &&
    (!f.discountKind || row.glance.discountKinds.includes(f.discountKind)) &&
    (!f.delivery || row.glance.delivery?.status === f.delivery) &&
    (!f.approved || row.glance.approvals.length > 0) &&
    (!search || row.transactionNumber.toLowerCase().includes(search) || (row.legalNumber ?? "").toLowerCase().includes(search))
  );
}

const calendarDay = new Intl.DateTimeFormat("en-CA", { timeZone: businessTimeZone, year: "numeric", month: "2-digit", day: "2-digit" });

function inHistory(listed: Listed, f: History): boolean {
  const on = calendarDay.format(listed.row.createdAt);
  return (
    matches(listed.row, f) &&
    (!f.registerId || listed.sale.registerId === f.registerId) &&
    (!f.cashierId || listed.sale.facts.cashierId === f.cashierId) &&
    (!f.fromDate || on >= f.fromDate) &&
    (!f.toDate || on <= f.toDate) &&
    // The demo business sells to no employee at employee prices: one employee's purchases are none.
    !f.employeeId
  );
}

function historyStats(ctx: Ctx, listed: Listed[]): TransactionStats {
  const sales = listed.filter(({ row }) => row.type === "sale");
  const kept = sales.filter(({ row }) => row.status === "completed");
  const gross = kept.reduce((sum, { sale }) => sum + sale.facts.totalCents, 0);
  const refunded = kept.reduce(
    (sum, { sale }) => sum + refundsOf(ctx.store, sale.id).reduce((s, r) => s + (r.pending ? 0 : r.amountCents), 0),
    0,
  );
  let profitCents = 0;
  let netCents = 0;
  let withoutCost = 0;
  for (const { sale } of kept) {
    const profit = saleProfit(ctx.store, sale);
    if (!profit) withoutCost += 1;
    else {
      profitCents += profit.profitCents;
      netCents += profit.netCents;
    }
  }
  return {
    totalTransactions: listed.length,
    totalSalesUsd: cents(gross - refunded),
    grossSalesUsd: cents(gross),
    refundedUsd: cents(refunded),
    returnsCount: listed.filter(({ row }) => row.type === "return" || row.type === "exchange").length,
    voidedCount: sales.filter(({ row }) => row.status === "voided").length,
    profit: seesCosts(ctx)
      ? { grossProfitUsd: cents(profitCents), marginPercent: marginOf(profitCents, netCents) ?? "0.0", salesWithoutCost: withoutCost }
      : null,
  };
}

function saleItems(store: Store, sale: CompletedSaleRecord, withCosts: boolean): TransactionItem[] {
  const costs = withCosts ? lineCosts(store, sale) : [];
  return sale.receipt.items.map((item, at) => {
    const cost = costs[at];
    return {
      id: `${sale.id}_${at + 1}`,
      productName: item.productName,
      sku: item.sku ?? "",
      attributes: { ...item.variantAttributes },
      quantity: String(item.quantity),
      packName: item.uomAbbreviation ?? null,
      unitPriceUsd: item.unitPriceUsd.toFixed(2),
      discountUsd: item.discountAmount.toFixed(2),
      discountKind: item.discountAmount > 0 ? (item.discountType === "promotion" ? "promo" : "manual") : null,
      lineTotalUsd: item.lineTotalUsd.toFixed(2),
      ...(withCosts
        ? {
            cost:
              cost === null || cost === undefined
                ? null
                : { unitCostUsd: cents(Math.round(cost / item.quantity)), totalCostUsd: cents(cost), givenToEmployeeUsd: "0.00" },
          }
        : {}),
    };
  });
}

function trailOf(ctx: Ctx, sale: CompletedSaleRecord, asVoid: VoidRecord | null): TransactionWithItems["record"] {
  const nameOf = (id: string) => ctx.store.people.get(id)?.name ?? "";
  const voided = ctx.store.till.voids.get(sale.id) ?? null;
  const link = (record: VoidRecord) => ({
    id: record.id,
    transactionNumber: record.transactionNumber,
    at: record.at,
    byName: nameOf(record.byId),
    reason: record.reason,
  });
  const approvals = (voided?.approvedById ? [voided] : []).map((record) => ({
    kind: "void" as const,
    supervisorName: nameOf(record.approvedById!),
    at: record.at,
    reason: record.overrideReason,
  }));
  if (asVoid) {
    return {
      reverses: {
        id: sale.id,
        transactionNumber: sale.receipt.transactionNumber,
        at: sale.createdAt,
        byName: sale.receipt.cashierName,
        reason: asVoid.reason,
        type: "sale",
      },
      refunds: [],
      void: null,
      approvals,
    };
  }
  return {
    reverses: null,
    refunds: refundsOf(ctx.store, sale.id).map((refund) => ({
      id: refund.returnId,
      transactionNumber: refund.returnNumber,
      at: refund.at,
      byName: nameOf(refund.byId),
      reason: refund.reason,
      kind: refund.kind,
      amountUsd: cents(refund.amountCents),
      pending: refund.pending,
    })),
    void: voided && link(voided),
    approvals,
  };
}

function transactionWithItems(ctx: Ctx, transactionId: string): TransactionWithItems {
  const asVoid = [...ctx.store.till.voids.values()].find((record) => record.id === transactionId) ?? null;
  const sale = saleById(ctx.store, asVoid ? asVoid.saleId : transactionId);
  if (!sale || sale.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That transaction does not exist.");
  const withCosts = seesCosts(ctx);
  const row = asVoid ? voidRow(ctx, asVoid, sale) : saleRow(ctx, sale, withCosts);
  const shift = sale.shiftId ? ctx.store.till.shifts.get(sale.shiftId) : undefined;
  const receipt = sale.receipt;
  return {
    transaction: {
      ...row,
      invoiceDate: null,
      creditedInvoiceNumber: null,
      provisionalReference: null,
      customerPhone: null,
      pointsEarned: 0,
      shift: shift ? { openedAt: shift.openedAt, openedByName: ctx.store.people.get(shift.cashierId)?.name ?? "" } : null,
      amountTendered: asVoid || receipt.amountTendered === null ? null : receipt.amountTendered.toFixed(2),
      changeGiven: asVoid || receipt.changeGiven === null ? null : receipt.changeGiven.toFixed(2),
      exchangeRate: receipt.exchangeRate,
      totalLbp: String(asVoid ? -receipt.totalLbp : receipt.totalLbp),
      kitchenTicket: asVoid ? null : (sale.kitchenTicket ?? null),
    },
    items: asVoid ? [] : saleItems(ctx.store, sale, withCosts),
    paymentSplits: asVoid
      ? []
      : (receipt.paymentSplits ?? []).map((leg) => ({
          method: leg.method,
          currency: leg.currency,
          amountUsd: leg.amountUsd.toFixed(2),
          amountNative: leg.amountNative === null ? null : String(leg.amountNative),
        })),
    record: trailOf(ctx, sale, asVoid),
    delivery: null,
  };
}

const voidInput = z.object({ originalTransactionId: z.string().max(100), reason: z.string().max(500) });

/** Refuses a void the sale or the reason does not allow, before anyone's permission is weighed. */
function voidableSale(ctx: Ctx, input: z.infer<typeof voidInput>): CompletedSaleRecord {
  requirePermission(ctx, "pos.sale.create");
  if ([...input.reason.trim()].length < 3)
    fail("BAD_REQUEST", "Give the reason for the void (3 characters at least).", "VOID_REASON_TOO_SHORT");
  const sale = saleById(ctx.store, input.originalTransactionId);
  if (!sale || sale.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That transaction does not exist.");
  const refunded = refundState(refundsOf(ctx.store, sale.id), sale.facts.totalCents) !== "none";
  const pendingExchange = refundsOf(ctx.store, sale.id).some((r) => r.pending);
  if (sale.status !== "completed" || ctx.store.till.voids.has(sale.id) || refunded || pendingExchange) {
    fail("CONFLICT", "Only a completed sale can be voided", "VOID_NOT_ALLOWED");
  }
  return sale;
}

function recordVoid(ctx: Ctx, sale: CompletedSaleRecord, reason: string, approval: { by: string; reason: string } | null) {
  const sequence = ctx.store.till.voids.size + 1;
  const record: VoidRecord = {
    id: `void_${sequence}_${sale.id}`,
    saleId: sale.id,
    transactionNumber: `VD-${String(sequence).padStart(6, "0")}`,
    at: new Date(),
    byId: ctx.session.personId,
    reason: reason.trim(),
    approvedById: approval?.by ?? null,
    overrideReason: approval?.reason ?? null,
  };
  ctx.store.till.voids.set(sale.id, record);
  sale.status = "voided";
  return { success: true as const, voidTransactionId: record.id };
}

export const transactionsRouter = {
  listByShift: signedIn.input(z.object({ shiftId: z.string().max(100), ...filters })).query(({ ctx, input }): TransactionRow[] => {
    const shift = ctx.store.till.shifts.get(input.shiftId);
    if (!shift || shift.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That shift does not exist.");
    return businessTransactions(ctx, seesCosts(ctx))
      .filter(({ sale, row }) => sale.shiftId === shift.id && matches(row, input))
      .map(({ row }) => row);
  }),
  list: signedIn
    .input(z.object({ ...history, limit: z.number().int().min(1).max(200), offset: z.number().int().min(0) }))
    .query(({ ctx, input }) => {
      const found = businessTransactions(ctx, seesCosts(ctx)).filter((listed) => inHistory(listed, input));
      return { transactions: found.slice(input.offset, input.offset + input.limit).map(({ row }) => row), total: found.length };
    }),
  stats: signedIn.input(z.object(history)).query(({ ctx, input }) =>
    historyStats(
      ctx,
      businessTransactions(ctx, false).filter((listed) => inHistory(listed, input)),
    ),
  ),
  getWithItems: signedIn
    .input(z.object({ transactionId: z.string().max(100) }))
    .query(({ ctx, input }) => transactionWithItems(ctx, input.transactionId)),
};

export const voidRouter = {
  create: signedIn.input(voidInput).mutation(({ ctx, input }) => {
    const sale = voidableSale(ctx, input);
    const person = requirePermission(ctx, voidKey);
    const mayApprove = ctx.store.userOf(person, ctx.session.businessId).permissions.includes("pos.override.provide");
    if (!mayApprove && sale.facts.totalCents > voidLimitCents) {
      fail("FORBIDDEN", "Void amount exceeds your limit. Supervisor override required.", "VOID_OVER_LIMIT");
    }
    return recordVoid(ctx, sale, input.reason, null);
  }),
  createWithOverride: signedIn
    .input(voidInput.extend({ supervisorPin: z.string().max(20), overrideReason: z.string().max(500) }))
    .mutation(({ ctx, input }) => {
      const sale = voidableSale(ctx, input);
      const by = checkOverride(ctx, { supervisorPin: input.supervisorPin, reason: input.overrideReason });
      return recordVoid(ctx, sale, input.reason, { by, reason: input.overrideReason.trim() });
    }),
};
