// The back office's look over past till shifts: how a shift's count came
// out, how long it ran, the filters and pages of the list with the request
// they make, and the figures of the page's tiles. Also the person an
// address narrows a history page to.
import { centsToText, divideRounded, parseDecimal, roundToScale, toDecimal } from "../../../../contract/rules/decimal";
import { hasPermission, type PermissionHolder } from "../account/permissions";
import type { DrawerTone } from "./drawer-log";

export type StatusTone = DrawerTone | "outline";

// ---- one shift ------------------------------------------------------------

/** How the drawer count of a shift came out: within a dollar either way is "ok". */
export type CountCheck = "none" | "ok" | "over" | "short";

const DOLLAR_IN_CENTS = 100n;

function discrepancyCents(discrepancy: number | string | null | undefined): bigint | null {
  if (typeof discrepancy === "number") return Number.isFinite(discrepancy) ? roundToScale(toDecimal(discrepancy, "amount"), 2) : null;
  if (typeof discrepancy !== "string" || !/^[+-]?(\d+(\.\d+)?|\.\d+)$/.test(discrepancy.trim())) return null;
  return roundToScale(parseDecimal(discrepancy, "amount"), 2);
}

/** Compared in cents, so that a discrepancy written "-1.00" or "-1" is the dollar it says. */
export function countCheck(discrepancy: number | string | null | undefined): CountCheck {
  const cents = discrepancyCents(discrepancy);
  if (cents === null) return "none";
  if (cents > DOLLAR_IN_CENTS) return "over";
  return cents < -DOLLAR_IN_CENTS ? "short" : "ok";
}

/** The list warns of an over count and alarms at a short one; the details alarm at both. */
export const COUNT_CHECK_TONE: Record<"list" | "details", Record<CountCheck, StatusTone>> = {
  list: { ok: "success", over: "warning", short: "destructive", none: "outline" },
  details: { ok: "success", over: "destructive", short: "destructive", none: "outline" },
};

export type ShiftStatus = "open" | "closed" | "suspended";

export const SHIFT_STATUS_TONE: Record<"list" | "details", Record<ShiftStatus, StatusTone>> = {
  list: { open: "success", closed: "muted", suspended: "warning" },
  details: { open: "success", closed: "outline", suspended: "warning" },
};

const MINUTE_MS = 60_000;

function instant(at: Date | string): number {
  return (at instanceof Date ? at : new Date(at)).getTime();
}

/**
 * Whole hours from opening to closing, then the whole minutes left
 * ("{{hours}}h {{minutes}}m"); null while the shift is open, and where the
 * times cannot be read or run backwards, rather than a made-up span.
 */
export function shiftDuration(
  openedAt: Date | string,
  closedAt: Date | string | null | undefined,
): { hours: number; minutes: number } | null {
  if (closedAt === null || closedAt === undefined) return null;
  const span = instant(closedAt) - instant(openedAt);
  if (!Number.isFinite(span) || span < 0) return null;
  const minutes = Math.floor(span / MINUTE_MS);
  return { hours: Math.floor(minutes / 60), minutes: minutes % 60 };
}

// ---- the list -------------------------------------------------------------

export const SHIFTS_PAGE_SIZE = 20;

export interface ShiftFilters {
  registerId: string | null;
  cashierId: string | null;
  status: ShiftStatus | null;
  /** As typed; empty is no bound. */
  fromDate: string;
  toDate: string;
}

export const NO_SHIFT_FILTERS: ShiftFilters = { registerId: null, cashierId: null, status: null, fromDate: "", toDate: "" };

export interface ShiftListView {
  filters: ShiftFilters;
  /** From 0. */
  page: number;
}

export const FIRST_SHIFT_VIEW: ShiftListView = { filters: NO_SHIFT_FILTERS, page: 0 };

const FILTER_NAMES = Object.keys(NO_SHIFT_FILTERS) as (keyof ShiftFilters)[];

export function anyShiftFilter(filters: ShiftFilters): boolean {
  return FILTER_NAMES.some((name) => filters[name] !== NO_SHIFT_FILTERS[name]);
}

/**
 * A filter set, cleared or picked from a row: any change goes back to the
 * first page, and `changed` tells the screen to drop the selection with
 * "Selection cleared — the filters changed". Setting what is set already
 * changes nothing, not even the page.
 */
export function changeShiftFilters(view: ShiftListView, patch: Partial<ShiftFilters>): { view: ShiftListView; changed: boolean } {
  const filters = { ...view.filters, ...patch };
  const changed = FILTER_NAMES.some((name) => filters[name] !== view.filters[name]);
  return changed ? { view: { filters, page: 0 }, changed } : { view, changed };
}

/** "Total Shifts" clears the filters when any is set. */
export function pressTotalTile(view: ShiftListView): { view: ShiftListView; changed: boolean } {
  return changeShiftFilters(view, NO_SHIFT_FILTERS);
}

/** "Open Shifts" narrows to the open ones, or back to every status when it already does. */
export function pressOpenTile(view: ShiftListView): { view: ShiftListView; changed: boolean } {
  return changeShiftFilters(view, { status: view.filters.status === "open" ? null : "open" });
}

/** Only someone who may see the people can pick a cashier. */
export function cashierFilterShown(person: PermissionHolder | null | undefined): boolean {
  return hasPermission(person, "pos.user.view");
}

export interface ShiftListRequest {
  registerId?: string;
  cashierId?: string;
  status?: ShiftStatus;
  fromDate?: string;
  toDate?: string;
  limit: number;
  offset: number;
}

/** What `pos.shifts.list` is sent: each filter only when set, and the page. */
export function shiftListRequest(view: ShiftListView): ShiftListRequest {
  const { registerId, cashierId, status, fromDate, toDate } = view.filters;
  return {
    ...(registerId ? { registerId } : {}),
    ...(cashierId ? { cashierId } : {}),
    ...(status ? { status } : {}),
    ...(fromDate !== "" ? { fromDate } : {}),
    ...(toDate !== "" ? { toDate } : {}),
    limit: SHIFTS_PAGE_SIZE,
    offset: view.page * SHIFTS_PAGE_SIZE,
  };
}

/** The page to show for a total: the last one when the total no longer reaches the current page. */
export function pageWithin(page: number, total: number): number {
  const last = Math.max(0, Math.ceil(total / SHIFTS_PAGE_SIZE) - 1);
  return Math.min(Math.max(0, page), last);
}

export interface ShiftRowFigures {
  status: string;
  discrepancy?: number | string | null;
}

/** "Open Shifts" and "Avg. Discrepancy" (dollars, the mean size of the counted differences), over this page. */
export function shiftPageTiles(rows: readonly ShiftRowFigures[]): { openShifts: number; avgDiscrepancy: string } {
  const sizes = rows.flatMap((row) => {
    const cents = discrepancyCents(row.discrepancy);
    return cents === null ? [] : [cents < 0n ? -cents : cents];
  });
  const sum = sizes.reduce((total, cents) => total + cents, 0n);
  return {
    openShifts: rows.filter((row) => row.status === "open").length,
    avgDiscrepancy: centsToText(sizes.length === 0 ? 0n : divideRounded(sum, BigInt(sizes.length))),
  };
}

// ---- the address ----------------------------------------------------------

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/**
 * The `employeeId` a history page's address narrows to: an id, or nothing.
 * Anything else in the address (a name, a truncated link) lists everyone
 * rather than sending the server a filter it cannot match.
 */
export function addressEmployeeId(value: string | null | undefined): string | null {
  return typeof value === "string" && UUID.test(value) ? value : null;
}
