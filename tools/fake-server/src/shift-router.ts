// Shifts: the register's current shift, opening one (one open shift per
// register), checking the opening float against the books and recording
// the difference from the safe, the summary, and closing with the count,
// a supervisor's approval where the difference or the shift asks for one.
// The difference at the close is the count against the expected cash of the
// shift's sales and drawer movements.
import { z } from "zod";
import type { Currency, FloatCheck, RecordedFloat, Shift, ShiftSummary } from "../../../contract/server.js";
import { checkOverride } from "./approval.js";
import { cents } from "./catalogue-view.js";
import { toCents } from "./money.js";
import { fail, personOf, requirePermission, signedIn } from "./procedure.js";
import { personName, registerOf, settingsOf, type TillCall } from "./till-context.js";
import { cashierPerformance, dailySummary, figuresOf, shiftCloseReport, shiftSummary } from "./shift-reports.js";
import { pastShiftReport } from "./shift-history-router.js";
import type { ShiftRecord } from "./till-state.js";

const money = z.number().finite().min(0).max(100_000_000);
// A lira float runs to hundreds of millions: whole lira, as the till's field takes it.
const liraFloat = z.number().int().min(0).max(9_999_999_999);

function shiftRecord(ctx: TillCall, shift: ShiftRecord): Shift {
  return {
    id: shift.id,
    registerId: shift.registerId,
    openedBy: shift.cashierId,
    cashierId: shift.cashierId,
    openedByName: personName(ctx, shift.cashierId),
    openedAt: shift.openedAt,
    openingCash: shift.openingCash,
  };
}

function shiftOf(ctx: TillCall, shiftId: string): ShiftRecord {
  const shift = ctx.store.till.shifts.get(shiftId);
  if (!shift || shift.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That shift does not exist.");
  return shift;
}

function boxOf(ctx: TillCall, shift: ShiftRecord) {
  return ctx.store.fixtures.cashBoxes.find((b) => b.registerId === shift.registerId) ?? null;
}

/** The counted float less the books, in cents (dollars) or whole lira. */
function floatDifference(box: { booksUsd: string; booksLbp: string }, shift: ShiftRecord, currency: Currency) {
  if (currency === "USD") {
    const books = toCents(box.booksUsd);
    const counted = toCents(shift.openingCash);
    return { books: cents(books), float: cents(counted), difference: counted - books, text: cents(counted - books) };
  }
  const books = Number(box.booksLbp);
  const counted = Number(shift.openingLbp);
  return { books: String(books), float: String(counted), difference: counted - books, text: String(counted - books) };
}

/** Refuses a close that needs a supervisor until one approves; answers the approver of the difference, if one was needed. */
function closingApprovals(ctx: TillCall, shift: ShiftRecord, input: CloseInput): string | null {
  const own = shift.cashierId === ctx.session.personId;
  const anyShift = ctx.store.userOf(personOf(ctx), ctx.session.businessId).permissions.includes("pos.shift.close_any");
  if (!own && !anyShift) {
    if (!input.override) fail("FORBIDDEN", "Closing someone else's shift needs a supervisor.", "SHIFT_NOT_YOURS");
    checkOverride(ctx, input.override);
  }
  const threshold = settingsOf(ctx).shiftVarianceUsd;
  if (threshold === null) return null;
  const rate = settingsOf(ctx).exchangeRateUsdToLbp;
  const expected = figuresOf(ctx, shift).expected;
  const dollarCents = Math.abs(Math.round(input.closingCash * 100) - expected.USD);
  const liraCents =
    input.closingCashLbp === undefined ? 0 : Math.round((Math.abs(Math.round(input.closingCashLbp) - expected.LBP) * 100) / rate);
  if (dollarCents + liraCents <= toCents(threshold)) return null;
  const reason = input.varianceReason?.trim() ?? "";
  if (!input.supervisorPin || !reason) fail("FORBIDDEN", `A difference over ${threshold} needs a supervisor's approval.`);
  return checkOverride(ctx, { supervisorPin: input.supervisorPin, reason });
}

const closeInput = z.object({
  shiftId: z.string(),
  closingCash: money,
  closingCashLbp: money.optional(),
  varianceReason: z.string().max(300).optional(),
  supervisorPin: z.string().max(20).optional(),
  override: z.object({ supervisorPin: z.string().max(20), reason: z.string().max(500) }).optional(),
});
type CloseInput = z.infer<typeof closeInput>;

export const shiftsRouter = {
  getCurrent: signedIn.input(z.object({ registerId: z.string() })).query(({ ctx, input }) => {
    registerOf(ctx, input.registerId);
    const shift = ctx.store.till.openShiftOn(input.registerId);
    return shift ? shiftRecord(ctx, shift) : null;
  }),

  open: signedIn
    .input(
      z.object({
        registerId: z.string(),
        cashierId: z.string(),
        openingCash: money,
        openingCashLbp: liraFloat.optional(),
      }),
    )
    .mutation(({ ctx, input }) => {
      requirePermission(ctx, "pos.shift.open");
      const register = registerOf(ctx, input.registerId);
      if (input.cashierId !== ctx.session.personId) fail("FORBIDDEN", "A shift is opened by the person who works it.");
      const open = ctx.store.till.openShiftOn(register.id);
      if (open) fail("CONFLICT", `${register.name} already has a shift open: ${personName(ctx, open.cashierId)}'s.`);
      const id = `shf_${ctx.store.till.shifts.size + 1}_${Date.now().toString(36)}`;
      ctx.store.till.shifts.set(id, {
        id,
        businessId: ctx.session.businessId,
        registerId: register.id,
        cashierId: ctx.session.personId,
        openedAt: new Date(),
        openingCash: input.openingCash.toFixed(2),
        openingLbp: settingsOf(ctx).offersLira ? String(Math.round(input.openingCashLbp ?? 0)) : "0",
        status: "open",
        closedAt: null,
        closingCash: null,
        closingLbp: null,
        varianceReason: null,
        closedBy: null,
        varianceApprovedBy: null,
        floatTransfers: new Map(),
      });
      return { id };
    }),

  floatCheck: signedIn
    .input(z.object({ shiftId: z.string(), currency: z.enum(["USD", "LBP"]) }))
    .query(({ ctx, input }): FloatCheck | null => {
      const shift = shiftOf(ctx, input.shiftId);
      const box = boxOf(ctx, shift);
      if (!box || shift.status !== "open" || shift.floatTransfers.has(input.currency)) return null;
      if (input.currency === "LBP" && !settingsOf(ctx).offersLira) return null;
      const figures = floatDifference(box, shift, input.currency);
      if (figures.difference === 0) return null;
      return {
        boxName: box.boxName,
        boxNameAr: box.boxNameAr,
        vaultName: box.vault?.name ?? null,
        vaultNameAr: box.vault?.nameAr ?? null,
        difference: figures.text,
        books: figures.books,
        float: figures.float,
      };
    }),

  recordFloat: signedIn.input(z.object({ shiftId: z.string(), currency: z.enum(["USD", "LBP"]) })).mutation(({ ctx, input }) => {
    const shift = shiftOf(ctx, input.shiftId);
    // Recording is asked again after a lost answer: the same transfer is answered, never a second one.
    const done = shift.floatTransfers.get(input.currency);
    if (done) return done;
    const box = boxOf(ctx, shift);
    if (!box?.vault) fail("BAD_REQUEST", "There is no safe at this branch to record it against.");
    const figures = floatDifference(box, shift, input.currency);
    if (figures.difference === 0) fail("BAD_REQUEST", "The drawer matches the books: there is nothing to record.");
    const size = Math.abs(figures.difference);
    const rate = settingsOf(ctx).exchangeRateUsdToLbp;
    ctx.store.till.floatTransfers += 1;
    const recorded: RecordedFloat = {
      amount: input.currency === "USD" ? cents(size) : String(size),
      amountUsd: input.currency === "USD" ? cents(size) : (size / rate).toFixed(2),
      transferNumber: `CT-${String(ctx.store.till.floatTransfers).padStart(5, "0")}`,
    };
    shift.floatTransfers.set(input.currency, recorded);
    return recorded;
  }),

  close: signedIn.input(closeInput).mutation(({ ctx, input }) => {
    requirePermission(ctx, "pos.shift.close");
    const shift = shiftOf(ctx, input.shiftId);
    if (shift.status !== "open") fail("CONFLICT", "This shift is already closed.");
    const approvedBy = closingApprovals(ctx, shift, input);
    Object.assign(shift, {
      closedBy: ctx.session.personId,
      varianceApprovedBy: approvedBy,
      status: "closed",
      closedAt: new Date(),
      closingCash: input.closingCash.toFixed(2),
      closingLbp: input.closingCashLbp === undefined ? null : String(Math.round(input.closingCashLbp)),
      varianceReason: input.varianceReason?.trim() || null,
    } satisfies Partial<ShiftRecord>);
    return { success: true as const };
  }),
};

function visibleShift(ctx: TillCall, shiftId: string): ShiftRecord {
  const shift = shiftOf(ctx, shiftId);
  if (shift.cashierId !== ctx.session.personId) requirePermission(ctx, "pos.shift.view_all");
  return shift;
}

const calendarDay = z.string().regex(/^\d{4}-\d{2}-\d{2}$/);

export const reportsRouter = {
  shiftClose: signedIn
    .input(z.object({ shiftId: z.string() }))
    .query(({ ctx, input }) => pastShiftReport(ctx, input.shiftId) ?? shiftCloseReport(ctx, visibleShift(ctx, input.shiftId))),

  dailySummary: signedIn
    .input(z.object({ date: calendarDay, registerId: z.string().optional(), locationId: z.string().optional() }))
    .query(({ ctx, input }) => {
      requirePermission(ctx, "pos.report.daily_summary");
      if (input.registerId) {
        const register = registerOf(ctx, input.registerId);
        return dailySummary(ctx, input.date, {
          registerName: register.name,
          locationName: register.locationName,
          registerIds: new Set([register.id]),
        });
      }
      if (input.locationId) {
        const registers = ctx.store.fixtures.registers.filter(
          (r) => r.businessId === ctx.session.businessId && r.locationId === input.locationId,
        );
        if (registers.length === 0) fail("NOT_FOUND", "That location does not exist in this business.");
        const registerIds = new Set(registers.map((r) => r.id));
        return dailySummary(ctx, input.date, { registerName: null, locationName: registers[0]!.locationName, registerIds });
      }
      return dailySummary(ctx, input.date, { registerName: null, locationName: null, registerIds: null });
    }),

  cashierPerformance: signedIn
    .input(z.object({ cashierId: z.string(), fromDate: calendarDay.optional(), toDate: calendarDay.optional() }))
    .query(({ ctx, input }) => {
      requirePermission(ctx, "pos.report.cashier_performance");
      if (input.cashierId !== ctx.session.personId) requirePermission(ctx, "pos.user.view");
      if (!ctx.store.people.has(input.cashierId)) fail("NOT_FOUND", "That person does not exist.");
      return cashierPerformance(ctx, input.cashierId, input.fromDate, input.toDate);
    }),

  shiftSummary: signedIn
    .input(z.object({ shiftId: z.string() }))
    .query(({ ctx, input }): ShiftSummary => shiftSummary(ctx, visibleShift(ctx, input.shiftId))),
};
