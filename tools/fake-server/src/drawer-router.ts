// A shift's drawer outside its sales: recording a drop, a pay in, a payout or
// a no-sale opening, and the drawer log of the shift, which lists its opening
// float, the cash its sales left in the drawer, the cash its returns handed
// back and every movement.
import { z } from "zod";
import type { Currency, DrawerEvent, DrawerEventType } from "../../../contract/server.js";
import { toMinor } from "./money.js";
import { fail, personOf, requirePermission, signedIn } from "./procedure.js";
import type { ReturnRecord } from "./returns-ledger.js";
import { randomToken } from "./secrets.js";
import { drawerTake } from "./sale-tender.js";
import { pastShiftEvents } from "./shift-history-router.js";
import { figuresOf } from "./shift-reports.js";
import { registerOf, type TillCall } from "./till-context.js";
import type { DrawerEventRecord, ShiftRecord } from "./till-state.js";

const drawerEventInput = z.object({
  shiftId: z.string().max(100),
  registerId: z.string().max(100),
  userId: z.string().max(100),
  type: z.enum(["no_sale", "drop", "pay_in", "payout"]),
  amount: z.number().finite().min(0).max(100_000_000),
  currency: z.literal("LBP").optional(),
  amountNative: z.number().finite().min(0).max(100_000_000_000).optional(),
  notes: z.string().max(500).optional(),
  allowNegativeBox: z.boolean().optional(),
});

type DrawerEventInput = z.infer<typeof drawerEventInput>;

/** Paying out is a supervisor's right; the other movements are the cashier's. */
const rightOf: Record<DrawerEventType, string> = {
  no_sale: "pos.cash.drop",
  drop: "pos.cash.drop",
  pay_in: "pos.cash.drop",
  payout: "pos.cash.payout",
};

function openShiftOf(ctx: TillCall, input: DrawerEventInput): ShiftRecord {
  registerOf(ctx, input.registerId);
  // The event is the signed-in person's own: a till cannot record it in a colleague's name.
  if (input.userId !== ctx.session.personId) fail("FORBIDDEN", "A drawer event is recorded by the person who opens the drawer.");
  const shift = ctx.store.till.shifts.get(input.shiftId);
  if (!shift || shift.businessId !== ctx.session.businessId || shift.registerId !== input.registerId) {
    fail("NOT_FOUND", "That shift is not open on this register.");
  }
  if (shift.status !== "open") fail("CONFLICT", "This shift is already closed.");
  return shift;
}

/** The movement in its own currency's smallest unit, refused when it moves nothing or moves money on a no-sale. */
function movedMinor(input: DrawerEventInput): { currency: Currency; minor: number } {
  const lira = input.currency === "LBP";
  if (lira && (input.amount !== 0 || input.amountNative === undefined || !Number.isInteger(input.amountNative))) {
    fail("BAD_REQUEST", "A lira movement carries its whole lira in amountNative and 0 dollars.");
  }
  if (!lira && input.amountNative !== undefined) fail("BAD_REQUEST", "A dollar movement carries no native amount.");
  const minor = lira ? input.amountNative! : Math.round(input.amount * 100);
  if (!lira && Math.abs(minor - input.amount * 100) > 1e-6) fail("BAD_REQUEST", "Dollars are recorded to the cent.");
  if (input.type === "no_sale" && minor !== 0) fail("BAD_REQUEST", "A no-sale moves no money.");
  if (input.type !== "no_sale" && minor <= 0) fail("BAD_REQUEST", "Enter the amount moved.");
  return { currency: lira ? "LBP" : "USD", minor };
}

/** Cash leaving the drawer may not take what it holds in that currency below zero, unless an accountant says so. */
function checkBox(ctx: TillCall, shift: ShiftRecord, input: DrawerEventInput, moved: { currency: Currency; minor: number }): void {
  if (input.type !== "drop" && input.type !== "payout") return;
  const c = moved.currency;
  const holds = figuresOf(ctx, shift).held[c];
  if (holds - moved.minor >= 0) return;
  if (input.allowNegativeBox) {
    requirePermission(ctx, "admin.accounting.post");
    return;
  }
  const held = c === "USD" ? `$${(holds / 100).toFixed(2)}` : `${holds} LBP`;
  fail("BAD_REQUEST", `NEGATIVE_BOX: The drawer's cash box would go below zero: it holds ${held}.`);
}

const money = (minor: number, currency: Currency) => (currency === "USD" ? (minor / 100).toFixed(2) : String(minor));

function logEntry(event: DrawerEventRecord): DrawerEvent {
  const lira = event.amountLbp !== undefined;
  return {
    id: event.id,
    type: event.type,
    amount: event.amount.toFixed(2),
    currency: lira ? "LBP" : "USD",
    amountNative: lira ? String(event.amountLbp) : null,
    notes: event.notes || null,
    createdAt: event.at,
  };
}

/** Each cash leg a return handed back, in its own currency; a card or account refund leaves the drawer alone. */
function refundEvents(returns: readonly ReturnRecord[]): DrawerEvent[] {
  return returns.flatMap((record) =>
    record.legs.flatMap((leg, i): DrawerEvent[] => {
      if (leg.method !== "cash" || toMinor(leg.currency, leg.amountNative) <= 0) return [];
      const lira = leg.currency !== "USD";
      return [
        {
          id: `refund_${record.returnNumber}_${i + 1}`,
          type: "refund",
          amount: leg.amountUsd,
          currency: leg.currency,
          amountNative: lira ? leg.amountNative : null,
          notes: record.returnNumber,
          createdAt: record.createdAt,
        },
      ];
    }),
  );
}

/** The opening float, each sale's dollars left in the drawer and the cash refunds, as the log lists them beside the movements. */
function shiftCashEvents(ctx: TillCall, shift: ShiftRecord): DrawerEvent[] {
  const f = figuresOf(ctx, shift);
  const opening: DrawerEvent = {
    id: `${shift.id}_opening`,
    type: "opening",
    amount: money(f.opening.USD, "USD"),
    currency: "USD",
    amountNative: null,
    notes: null,
    createdAt: shift.openedAt,
  };
  const sales = f.sales.flatMap((sale): DrawerEvent[] => {
    const take = drawerTake(sale.tender).USD;
    if (take === 0) return [];
    const type = take > 0 ? "sale" : "refund";
    const amount = money(Math.abs(take), "USD");
    return [
      {
        id: `sale_${sale.transactionNumber}`,
        type,
        amount,
        currency: "USD",
        amountNative: null,
        notes: sale.transactionNumber,
        createdAt: sale.at,
      },
    ];
  });
  return [opening, ...sales, ...refundEvents(f.returns), ...f.movements.map(logEntry)];
}

// Whoever moves cash through the drawer, or looks back over shifts, may read a shift's drawer log.
const LOG_READERS = ["pos.cash.drop", "pos.cash.payout", "pos.shift.view_own", "pos.shift.view_all"];

function requireLogReader(ctx: TillCall): void {
  const rights = ctx.store.userOf(personOf(ctx), ctx.session.businessId).permissions;
  if (!LOG_READERS.some((key) => rights.includes(key))) fail("FORBIDDEN", "Permission 'pos.cash.drop' required");
}

export const drawerRouter = {
  recordDrawerEvent: signedIn.input(drawerEventInput).mutation(({ ctx, input }): DrawerEvent => {
    requirePermission(ctx, rightOf[input.type]);
    const shift = openShiftOf(ctx, input);
    const moved = movedMinor(input);
    checkBox(ctx, shift, input, moved);
    const till = ctx.store.till;
    const record: DrawerEventRecord = {
      id: `dev_${till.drawerEvents.length + 1}_${randomToken(6)}`,
      shiftId: shift.id,
      registerId: shift.registerId,
      userId: input.userId,
      type: input.type,
      amount: input.amount,
      ...(moved.currency === "LBP" ? { amountLbp: moved.minor } : {}),
      notes: input.notes?.trim() ?? "",
      at: new Date(),
    };
    till.drawerEvents.push(record);
    return logEntry(record);
  }),
  drawerEvents: signedIn.input(z.object({ shiftId: z.string().max(100) })).query(({ ctx, input }): DrawerEvent[] => {
    const past = pastShiftEvents(ctx, input.shiftId);
    if (past) return past;
    requireLogReader(ctx);
    const shift = ctx.store.till.shifts.get(input.shiftId);
    if (!shift || shift.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That shift does not exist in this business.");
    return shiftCashEvents(ctx, shift);
  }),
};
