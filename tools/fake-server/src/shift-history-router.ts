// The back office's look over past till shifts: the list with its filters
// and pages, one shift's counts, its drawer events and, for the demo's past
// shifts, their shift report (the tills' own ones have theirs worked from
// their sales in shift-reports.ts). The list holds the
// shifts the tills open and close while the server runs, and the demo's
// past ones, each closed with a count the checks tell apart (within a
// dollar, a cent short of that, over).
import { z } from "zod";
import type { DrawerEvent, ShiftCloseReport, ShiftDetails, ShiftRow, ShiftStatus } from "../../../contract/server.js";
import { cents } from "./catalogue-view.js";
import { toCents } from "./money.js";
import { requirePermission, signedIn } from "./procedure.js";
import { figuresOf, shiftCloseReport } from "./shift-reports.js";
import { personName, type TillCall } from "./till-context.js";
import type { ShiftRecord } from "./till-state.js";

/** A shift as the history reads it, in cents; expected and counted are null while nothing was counted. */
interface PastShift {
  id: string;
  businessId: string;
  registerId: string;
  cashierId: string;
  openedAt: Date;
  closedAt: Date | null;
  status: ShiftStatus;
  openingCents: number;
  expectedCents: number | null;
  closingCents: number | null;
  events: DrawerEvent[];
}

const at = (iso: string) => new Date(iso);

function demoShift(
  id: string,
  registerId: string,
  cashierId: string,
  span: [string, string | null],
  opening: number,
  counts: { expected: number; closing: number } | null,
  status: ShiftStatus = "closed",
): PastShift {
  const openingCents = Math.round(opening * 100);
  return {
    id,
    businessId: "biz_demo",
    registerId,
    cashierId,
    openedAt: at(span[0]),
    closedAt: span[1] === null ? null : at(span[1]),
    status,
    openingCents,
    expectedCents: counts ? Math.round(counts.expected * 100) : null,
    closingCents: counts ? Math.round(counts.closing * 100) : null,
    events: [
      {
        id: `${id}_open`,
        type: "opening",
        amount: cents(openingCents),
        amountNative: null,
        notes: "Opening float",
        createdAt: at(span[0]),
      },
    ],
  };
}

// Counted a dollar short (still within the dollar), a cent past it, and a dollar and a half over.
const DEMO_SHIFTS: readonly PastShift[] = [
  demoShift("shf_demo_1", "reg_front", "usr_cashier", ["2026-01-02T07:00:00.000Z", "2026-01-02T09:59:59.000Z"], 100, {
    expected: 350,
    closing: 349,
  }),
  demoShift("shf_demo_2", "reg_front", "usr_manager", ["2026-01-03T07:00:00.000Z", "2026-01-03T15:30:00.000Z"], 100, {
    expected: 420,
    closing: 418.99,
  }),
  demoShift("shf_demo_3", "reg_second", "usr_cashier", ["2026-01-03T08:00:00.000Z", "2026-01-03T16:05:00.000Z"], 150, {
    expected: 275.5,
    closing: 277,
  }),
  demoShift("shf_demo_4", "reg_second", "usr_manager", ["2026-01-04T08:00:00.000Z", null], 150, null, "suspended"),
];
DEMO_SHIFTS[1]!.events.push(
  {
    id: "shf_demo_2_drop",
    type: "drop",
    amount: "200.00",
    amountNative: null,
    notes: "Midday drop to the safe",
    createdAt: at("2026-01-03T12:00:00.000Z"),
  },
  {
    id: "shf_demo_2_payout",
    type: "payout",
    amount: "12.50",
    amountNative: null,
    notes: "Ice delivery",
    createdAt: at("2026-01-03T13:10:00.000Z"),
  },
);

const EVENT_TYPES: Record<string, string> = { cash_drop: "drop", pay_in: "pay_in", payout: "payout", no_sale: "no_sale" };

/** The tills' own shifts, counted from their sales and drawer movements as the close counts them. */
function liveShifts(ctx: TillCall): PastShift[] {
  return [...ctx.store.till.shifts.values()]
    .filter((shift) => shift.businessId === ctx.session.businessId)
    .map((shift) => {
      const closed = shift.status === "closed" && shift.closingCash !== null;
      const events = ctx.store.till.drawerEvents
        .filter((event) => event.shiftId === shift.id)
        .map((event): DrawerEvent => ({
          id: event.id,
          type: EVENT_TYPES[event.type] ?? event.type,
          amount: event.amount.toFixed(2),
          ...(event.amountLbp === undefined ? {} : { currency: "LBP" as const }),
          amountNative: event.amountLbp === undefined ? null : String(event.amountLbp),
          notes: event.notes || null,
          createdAt: event.at,
        }));
      const opening = toCents(shift.openingCash);
      return {
        id: shift.id,
        businessId: shift.businessId,
        registerId: shift.registerId,
        cashierId: shift.cashierId,
        openedAt: shift.openedAt,
        closedAt: shift.closedAt,
        status: shift.status,
        openingCents: opening,
        expectedCents: figuresOf(ctx, shift).expected.USD,
        closingCents: closed ? toCents(shift.closingCash!) : null,
        events: [
          { id: `${shift.id}_open`, type: "opening", amount: cents(opening), amountNative: null, notes: null, createdAt: shift.openedAt },
          ...events,
        ],
      };
    });
}

function shiftsOf(ctx: TillCall): PastShift[] {
  const past = DEMO_SHIFTS.filter((shift) => shift.businessId === ctx.session.businessId);
  return [...liveShifts(ctx), ...past].sort((a, b) => b.openedAt.getTime() - a.openedAt.getTime());
}

const discrepancyCents = (shift: PastShift) =>
  shift.closingCents === null || shift.expectedCents === null ? null : shift.closingCents - shift.expectedCents;

function rowOf(ctx: TillCall, shift: PastShift): ShiftRow {
  const difference = discrepancyCents(shift);
  return {
    id: shift.id,
    registerId: shift.registerId,
    cashierId: shift.cashierId,
    registerName: ctx.store.fixtures.registers.find((r) => r.id === shift.registerId)?.name ?? "",
    cashierName: personName(ctx, shift.cashierId),
    openedAt: shift.openedAt,
    closedAt: shift.closedAt,
    status: shift.status,
    openingCash: cents(shift.openingCents),
    closingCash: shift.closingCents === null ? null : cents(shift.closingCents),
    discrepancy: difference === null ? null : cents(difference),
  };
}

/** A shift of the business; someone else's only for a person who may see every shift. */
function shiftNamed(ctx: TillCall, shiftId: string): PastShift | null {
  const shift = shiftsOf(ctx).find((one) => one.id === shiftId) ?? null;
  if (!shift || shift.cashierId !== ctx.session.personId) requirePermission(ctx, "pos.shift.view_all");
  return shift;
}

const calendarDay = z.string().regex(/^\d{4}-\d{2}-\d{2}$/, "a day written YYYY-MM-DD");

const listInput = z.object({
  registerId: z.string().optional(),
  cashierId: z.string().optional(),
  status: z.enum(["open", "closed", "suspended"]).optional(),
  fromDate: calendarDay.optional(),
  toDate: calendarDay.optional(),
  limit: z.number().int().min(1).max(200),
  offset: z.number().int().min(0),
});

export const shiftHistoryRouter = {
  list: signedIn.input(listInput).query(({ ctx, input }) => {
    // Days of the opening, as the business's records write them.
    const day = (shift: PastShift) => shift.openedAt.toISOString().slice(0, 10);
    requirePermission(ctx, "pos.shift.view_all");
    const matching = shiftsOf(ctx).filter(
      (shift) =>
        (!input.registerId || shift.registerId === input.registerId) &&
        (!input.cashierId || shift.cashierId === input.cashierId) &&
        (!input.status || shift.status === input.status) &&
        (!input.fromDate || day(shift) >= input.fromDate) &&
        (!input.toDate || day(shift) <= input.toDate),
    );
    const page = matching.slice(input.offset, input.offset + input.limit);
    return { shifts: page.map((shift) => rowOf(ctx, shift)), total: matching.length };
  }),

  get: signedIn.input(z.object({ shiftId: z.string() })).query(({ ctx, input }): ShiftDetails | null => {
    const shift = shiftNamed(ctx, input.shiftId);
    if (!shift) return null;
    const difference = discrepancyCents(shift);
    return {
      id: shift.id,
      status: shift.status,
      openedAt: shift.openedAt,
      closedAt: shift.closedAt,
      openingCash: cents(shift.openingCents),
      expectedCash: shift.expectedCents === null ? null : cents(shift.expectedCents),
      closingCash: shift.closingCents === null ? null : cents(shift.closingCents),
      discrepancy: difference === null ? null : cents(difference),
    };
  }),
};

/** The drawer log of one of the demo's past shifts, newest first; null for any other shift. */
export function pastShiftEvents(ctx: TillCall, shiftId: string): DrawerEvent[] | null {
  const past = DEMO_SHIFTS.some((shift) => shift.id === shiftId) ? shiftNamed(ctx, shiftId) : null;
  return past ? [...past.events].sort((a, b) => b.createdAt.getTime() - a.createdAt.getTime()) : null;
}

const MOVEMENT_TYPES = { drop: "drop", payout: "payout", pay_in: "pay_in" } as const;

/**
 * The shift report of one of the demo's past shifts; null for any other
 * shift. They keep no sales, only their drawer: the cash sales are what
 * brings the opening float, less the drops and payouts, to the expected
 * cash, so the report's arithmetic ends where the history's counts do.
 */
export function pastShiftReport(ctx: TillCall, shiftId: string): ShiftCloseReport | null {
  const past = DEMO_SHIFTS.some((shift) => shift.id === shiftId) ? shiftNamed(ctx, shiftId) : null;
  if (!past) return null;
  const closed = past.status === "closed";
  const record: ShiftRecord = {
    id: past.id,
    businessId: past.businessId,
    registerId: past.registerId,
    cashierId: past.cashierId,
    openedAt: past.openedAt,
    openingCash: cents(past.openingCents),
    openingLbp: "0",
    status: closed ? "closed" : "open",
    closedAt: past.closedAt,
    closingCash: past.closingCents === null ? null : cents(past.closingCents),
    closingLbp: null,
    varianceReason: null,
    closedBy: closed ? past.cashierId : null,
    varianceApprovedBy: null,
    floatTransfers: new Map(),
  };
  const report = shiftCloseReport(ctx, record);
  const movements = past.events.flatMap((event) => {
    const type = MOVEMENT_TYPES[event.type as keyof typeof MOVEMENT_TYPES];
    return type ? [{ event, type }] : [];
  });
  const sum = (type: string) => movements.filter((m) => m.type === type).reduce((total, m) => total + toCents(m.event.amount), 0);
  const [drops, payouts, payIns] = [sum("drop"), sum("payout"), sum("pay_in")];
  const expected = past.expectedCents ?? past.openingCents - drops - payouts + payIns;
  const difference = discrepancyCents(past);
  return {
    ...report,
    drawer: {
      ...report.drawer,
      cashSalesUsd: cents(expected - past.openingCents + drops + payouts - payIns),
      dropsUsd: cents(drops),
      payoutsUsd: cents(payouts),
      payInsUsd: cents(payIns),
      expectedUsd: cents(expected),
      discrepancyUsd: difference === null ? null : cents(difference),
    },
    cashMovements: movements.map(({ event, type }) => ({
      at: event.createdAt,
      type,
      by: personName(ctx, past.cashierId) || null,
      notes: event.notes,
      currency: "USD" as const,
      amountNative: event.amount,
      amountUsd: event.amount,
    })),
  };
}
