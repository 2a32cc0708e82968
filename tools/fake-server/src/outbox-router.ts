// What a till's outbox sends when the server is back: queued sales and drawer
// movements, each booked once per `clientRequestId` (a repeat, or a sale the
// till already paid online under that id, answers the first booking), the
// Carry over of a late one into its closed shift with a supervisor's
// approval, and the till's report of what it still holds.
import { z } from "zod";
import type { Cart, DrawerEventType, ReplayedSale } from "../../../contract/server.js";
import { LINE_QUANTITY_MAX, NOTE_MAX_CHARS, SALE_LINES_MAX } from "../../../contract/server-limits.js";
import { checkOverride } from "./approval.js";
import { cartRecord, optionOf } from "./cart-view.js";
import { keptKitchenTicket } from "./kitchen.js";
import { toCents } from "./money.js";
import type { Context } from "./procedure.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { saleFacts, type SaleFacts } from "./sale-facts.js";
import { saleVat } from "./sale-vat.js";
import { saleTender, settledTender, type TenderEntry } from "./sale-tender.js";
import { randomToken } from "./secrets.js";
import type { Session } from "./store.js";
import { requestKey } from "./outbox-ledger.js";
import { settingsOf } from "./till-context.js";
import type { ServerCart, ShiftRecord } from "./till-state.js";

type Call = Context & { session: Session };

export const shiftClosedText = {
  sale: "The shift this sale was rung in has closed. A supervisor can carry it over.",
  drawer: "The shift this drawer movement was made in has closed. A supervisor can carry it over.",
};
export const shiftElsewhereText = "This shift does not belong to this terminal's register.";

const money = z.union([z.number().finite(), z.string().regex(/^-?\d{1,13}(\.\d{1,10})?$/)]);
const id = z.string().min(1).max(100);
const isoTime = z.string().datetime({ offset: true });
const override = z.object({ supervisorPin: z.string().max(20), reason: z.string().max(500) });

const replayLine = z.object({
  variantId: id,
  quantity: z.number().finite().positive().max(LINE_QUANTITY_MAX),
  packConfigId: id.optional(),
  modifierOptionIds: z.array(id).max(50).optional(),
  note: z.string().max(NOTE_MAX_CHARS).optional(),
  lotNumber: z.string().max(100).optional(),
  firedQuantity: z.number().finite().min(0).optional(),
  itemId: id.optional(),
});

const replayPayment = z.object({
  method: z.string().max(20),
  amountUsd: money,
  amountTendered: money.optional(),
  currency: z.enum(["USD", "LBP"]).optional(),
  amountNative: money.optional(),
  changeCurrency: z.enum(["USD", "LBP"]).optional(),
});

const replaySaleInput = z.object({
  clientRequestId: z.string().min(8).max(100),
  rungAt: isoTime,
  transactionNumber: z.string().min(1).max(40),
  receiptSnapshot: z.unknown(),
  exchangeRateUsdToLbp: money.optional(),
  priceCurrency: z.literal("LBP").optional(),
  shiftId: id,
  paymentMethod: z.string().max(20),
  amountTendered: money.optional(),
  payments: z.array(replayPayment).max(20).optional(),
  customerId: id.optional(),
  orderType: z.enum(["dine_in", "takeaway", "delivery", "drive_thru", "pickup", "online_order"]).optional(),
  deliveryInfo: z
    .object({
      customerName: z.string().max(200),
      customerPhone: z.string().max(40),
      deliveryAddress: z.string().max(500),
      zoneId: id.optional(),
    })
    .optional(),
  deliveryApp: z.object({ appId: id, orderNumber: z.string().max(100) }).optional(),
  serials: z.array(z.object({ variantId: id, serials: z.array(z.string().max(100)).max(1000) })).optional(),
  sourceCart: z.object({ cartId: id, fingerprint: z.string().max(200) }).optional(),
  kitchenTicket: z.unknown().optional(),
  basket: z.object({
    deliveryFeeUsd: money,
    priceCurrency: z.literal("LBP").optional(),
    deliveryFeeLbp: money.optional(),
    lines: z.array(replayLine).min(1).max(SALE_LINES_MAX),
    kitchenFiredAt: isoTime.optional(),
  }),
});

type ReplaySaleInput = z.infer<typeof replaySaleInput>;

const replayDrawerInput = z.object({
  clientRequestId: z.string().min(8).max(100),
  rungAt: isoTime,
  shiftId: id,
  userId: id,
  // "cash_drop" was once the server's word for a drop; a till may still hold one so named.
  type: z.enum(["no_sale", "payout", "drop", "pay_in", "cash_drop"]),
  amount: z.string().regex(/^\d{1,10}\.\d{2}$/),
  currency: z.literal("LBP").optional(),
  amountNative: z
    .string()
    .regex(/^\d{1,15}(\.\d{1,2})?$/)
    .optional(),
  notes: z.string().max(NOTE_MAX_CHARS).optional(),
});

type ReplayDrawerInput = z.infer<typeof replayDrawerInput>;

type Kind = keyof typeof shiftClosedText;

/** The supervisor who let a late sale into its closed shift, and why. */
interface Approval {
  by: string;
  reason: string;
}

/** The faults a test asked for, in the order a replay meets them. */
function replayFaults(ctx: Call): void {
  const faults = ctx.knobs.replay;
  if (faults.failNext > 0) {
    faults.failNext -= 1;
    fail("INTERNAL_SERVER_ERROR", "Internal server error");
  }
  if (faults.refuse && faults.refuse.times > 0) {
    const { code, message } = faults.refuse;
    if (--faults.refuse.times <= 0) faults.refuse = null;
    fail(code, message);
  }
}

/**
 * A replay: the earlier booking of its request id when there is one; else
 * the test's faults, the booking, and, when a knob says so, the gateway in
 * front giving up on the answer after the booking was made.
 */
function replayOnce<T>(ctx: Call, earlier: T | null, book: () => T): T {
  if (earlier) return earlier;
  replayFaults(ctx);
  const booked = book();
  if (ctx.knobs.replay.answersLost > 0) {
    ctx.knobs.replay.answersLost -= 1;
    fail("GATEWAY_TIMEOUT", "The server did not answer in time.");
  }
  return booked;
}

/** The shift the row was rung in: this business's, on this terminal's register, open unless carried. */
function shiftFor(ctx: Call, shiftId: string, kind: Kind, carried: boolean): ShiftRecord {
  const shift = ctx.store.till.shifts.get(shiftId);
  if (!shift || shift.businessId !== ctx.session.businessId) {
    // A drawer movement's shift may still be on its way from another till: the till asks again.
    if (kind === "drawer") fail("NOT_FOUND", "That shift does not exist.");
    fail("PRECONDITION_FAILED", shiftElsewhereText);
  }
  const ownRegister = ctx.terminal?.registerId;
  if (ownRegister && ownRegister !== shift.registerId) fail("PRECONDITION_FAILED", shiftElsewhereText);
  const closed = shift.status !== "open" || ctx.knobs.replay.shiftClosed;
  if (closed && !carried) fail("PRECONDITION_FAILED", shiftClosedText[kind]);
  return shift;
}

const centsText = (value: number) => (value / 100).toFixed(2);

/** The sale's lines as a cart of the register, priced by this server, never by the till's quote. */
function pricedTotals(ctx: Call, input: ReplaySaleInput, shift: ShiftRecord): { totalCents: number; rate: number; record: Cart } {
  const till = ctx.store.till;
  const catalogue = till.catalogue();
  for (const line of input.basket.lines) {
    const hit = catalogue.byVariantId.get(line.variantId);
    if (!hit) fail("BAD_REQUEST", `The product ${line.variantId} is not sold here any more.`);
    const unknownOption = (line.modifierOptionIds ?? []).find((option) => !optionOf(option, hit.product.optionGroupKeys));
    if (unknownOption) fail("BAD_REQUEST", `The option ${unknownOption} is not offered with this product.`);
  }
  const cart: ServerCart = {
    id: `replay_${input.clientRequestId}`,
    businessId: ctx.session.businessId,
    registerId: shift.registerId,
    cashierId: ctx.session.personId,
    lines: input.basket.lines.map((line, index) => ({
      itemId: line.itemId ?? `rpl_${index + 1}`,
      variantId: line.variantId,
      quantity: line.quantity,
      packConfigId: line.packConfigId ?? null,
      modifierOptionIds: line.modifierOptionIds ?? [],
      note: line.note ?? null,
      lotNumber: line.lotNumber ?? null,
      bundleGroupId: null,
      bundleName: null,
      discountCents: 0,
    })),
    status: "open",
    heldAt: null,
    orderType: input.orderType ?? null,
    tableId: null,
    guestCount: null,
    label: null,
    customerId: input.customerId ?? null,
    employeeId: null,
    deliveryAppId: null,
    appOrderNumber: null,
    deliveryZoneId: null,
    deliveryFeeOverride: null,
    firedAt: null,
  };
  const settings = settingsOf(ctx);
  const record = cartRecord(cart, { catalogue, settings, fixtures: ctx.store.fixtures, till });
  return { totalCents: toCents(record.totalUsd) + toCents(input.basket.deliveryFeeUsd), rate: settings.exchangeRateUsdToLbp, record };
}

/** The replayed sale as its shift counts it: its lines as priced here, and its tender settled as the till settled it. */
function replayedFacts(ctx: Call, input: ReplaySaleInput, priced: ReturnType<typeof pricedTotals>): SaleFacts {
  const shown = {
    totalUsd: centsText(priced.totalCents),
    totalLbp: String(Math.round((priced.totalCents * priced.rate) / 100)),
    exchangeRateUsdToLbp: priced.rate,
  };
  const entries = input.payments?.map((leg) => ({ ...leg, method: leg.method as TenderEntry["method"] }));
  const tendered = input.amountTendered === undefined ? null : Number(input.amountTendered);
  const settled = settledTender(entries, input.priceCurrency, shown, 0);
  const paid = { paymentSplits: settled.legs, amountTendered: tendered };
  const identity = {
    roundingCents: settled.roundingCents,
    transactionNumber: input.transactionNumber,
    at: new Date(input.rungAt),
    cashierId: ctx.session.personId,
    customerId: input.customerId ?? null,
    creditCents: 0,
    extraFeeCents: toCents(input.basket.deliveryFeeUsd),
  };
  const vat = saleVat(priced.record, ctx.store.till.catalogue(), identity.at);
  return saleFacts(priced.record, identity, saleTender(paid, input.paymentMethod, priced.totalCents), vat.taxCents);
}

/** An answer already given for this request id: a replay booked before, or the payment taken online. */
function earlierBooking(ctx: Call, clientRequestId: string): ReplayedSale | null {
  const key = requestKey(ctx.session.businessId, clientRequestId);
  const replayed = ctx.store.till.outbox.sales.get(key);
  if (replayed) return replayed.answer;
  const paid = ctx.store.till.payments.get(key);
  if (!paid) return null;
  const rate = settingsOf(ctx).exchangeRateUsdToLbp;
  return {
    id: paid.id,
    transactionNumber: paid.transactionNumber,
    createdAt: paid.takenAt,
    totalUsd: paid.totalUsd,
    totalLbp: String(Math.round((toCents(paid.totalUsd) * rate) / 100)),
    roundingUsd: "0.00",
    exchangeRateUsdToLbp: rate,
    stockShortfalls: [],
    invoiceNumber: null,
    invoiceDate: null,
  };
}

function bookSale(ctx: Call, input: ReplaySaleInput, approval: Approval | null): ReplayedSale {
  requirePermission(ctx, "pos.sale.create");
  const shift = shiftFor(ctx, input.shiftId, "sale", approval !== null);
  const priced = pricedTotals(ctx, input, shift);
  const { totalCents, rate } = priced;
  const ledger = ctx.store.till.outbox;
  const answer: ReplayedSale = {
    id: `txn_r${ledger.sales.size + 1}_${randomToken(6)}`,
    // The provisional number stays the sale's number on this server.
    transactionNumber: input.transactionNumber,
    createdAt: new Date(input.rungAt),
    totalUsd: centsText(totalCents),
    totalLbp: String(Math.round((totalCents * rate) / 100)),
    roundingUsd: "0.00",
    exchangeRateUsdToLbp: rate,
    stockShortfalls: [],
    invoiceNumber: null,
    invoiceDate: null,
  };
  ledger.sales.set(requestKey(ctx.session.businessId, input.clientRequestId), {
    businessId: ctx.session.businessId,
    registerId: shift.registerId,
    shiftId: shift.id,
    clientRequestId: input.clientRequestId,
    arrivedAfterClose: shift.status !== "open",
    approvedBy: approval?.by ?? null,
    reason: approval?.reason ?? null,
    answer,
    facts: replayedFacts(ctx, input, priced),
    kitchenTicket: keptKitchenTicket(input.kitchenTicket),
  });
  ledger.bookings.push({ kind: "sale", clientRequestId: input.clientRequestId });
  return answer;
}

export const replayQueuedSale = signedIn
  .input(replaySaleInput)
  .mutation(({ ctx, input }): ReplayedSale =>
    replayOnce(ctx, earlierBooking(ctx, input.clientRequestId), () => bookSale(ctx, input, null)),
  );

export const carryQueuedSale = signedIn.input(replaySaleInput.extend({ override })).mutation(({ ctx, input }): ReplayedSale => {
  const supervisor = checkOverride(ctx, input.override);
  return earlierBooking(ctx, input.clientRequestId) ?? bookSale(ctx, input, { by: supervisor, reason: input.override.reason });
});

const serverDrawerType: Record<ReplayDrawerInput["type"], DrawerEventType> = {
  no_sale: "no_sale",
  payout: "payout",
  drop: "drop",
  cash_drop: "drop",
  pay_in: "pay_in",
};

function bookDrawerEvent(ctx: Call, input: ReplayDrawerInput, approvedBy: string | null): { success: true; id: string } {
  requirePermission(ctx, "pos.cash.drop");
  const shift = shiftFor(ctx, input.shiftId, "drawer", approvedBy !== null);
  // The movement was made by whoever was signed in offline, not necessarily the person signed in now.
  const person = ctx.store.people.get(input.userId);
  if (!person || !ctx.store.belongsTo(person, ctx.session.businessId)) fail("BAD_REQUEST", "That person does not work in this business.");
  const till = ctx.store.till;
  const eventId = `dev_r${till.drawerEvents.length + 1}_${randomToken(6)}`;
  till.drawerEvents.push({
    id: eventId,
    shiftId: shift.id,
    registerId: shift.registerId,
    userId: input.userId,
    type: serverDrawerType[input.type],
    amount: Number(input.amount),
    ...(input.currency === "LBP" && input.amountNative !== undefined ? { amountLbp: Math.round(Number(input.amountNative)) } : {}),
    notes: input.notes ?? "",
    at: new Date(input.rungAt),
  });
  till.outbox.drawerEvents.set(requestKey(ctx.session.businessId, input.clientRequestId), {
    businessId: ctx.session.businessId,
    clientRequestId: input.clientRequestId,
    id: eventId,
    arrivedAfterClose: shift.status !== "open",
    approvedBy,
  });
  till.outbox.bookings.push({ kind: "drawer_event", clientRequestId: input.clientRequestId });
  return { success: true, id: eventId };
}

function earlierDrawerEvent(ctx: Call, clientRequestId: string): { success: true; id: string } | null {
  const known = ctx.store.till.outbox.drawerEvents.get(requestKey(ctx.session.businessId, clientRequestId));
  return known ? { success: true, id: known.id } : null;
}

export const outboxShiftsRouter = {
  replayDrawerEvent: signedIn
    .input(replayDrawerInput)
    .mutation(({ ctx, input }) => replayOnce(ctx, earlierDrawerEvent(ctx, input.clientRequestId), () => bookDrawerEvent(ctx, input, null))),
  carryDrawerEvent: signedIn.input(replayDrawerInput.extend({ override })).mutation(({ ctx, input }) => {
    const supervisor = checkOverride(ctx, input.override);
    return earlierDrawerEvent(ctx, input.clientRequestId) ?? bookDrawerEvent(ctx, input, supervisor);
  }),
};

export const reportOutbox = signedIn
  .input(z.object({ unsentSales: z.number().int().min(0).max(1_000_000), shiftIds: z.array(id).max(1000) }))
  .mutation(({ ctx, input }) => {
    ctx.store.till.outbox.reports.push({
      ...input,
      terminalId: ctx.terminal?.id ?? null,
      personId: ctx.session.personId,
      at: new Date().toISOString(),
    });
    return { success: true as const };
  });
