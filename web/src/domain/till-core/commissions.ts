// A salesperson's own commissions: the month the totals cover, the figures
// of its tiles, and how far the list of commission records has been read.
// The records are read with a limit that grows on request and stops at the
// most one answer may list.
import { decimalToText, parseDecimal } from "../../../../contract/rules/decimal";
import { type CalendarDay, firstOfMonth, lastOfMonth } from "../calendar/calendar-day";
import type { StatusTone } from "./shift-history";

/** The month of the business's calendar day, first to last day, as the summary is asked for it. */
export function thisMonth(today: CalendarDay): { periodStart: CalendarDay; periodEnd: CalendarDay } {
  return { periodStart: firstOfMonth(today), periodEnd: lastOfMonth(today) };
}

export interface CommissionSummary {
  totalSalesUsd?: string | null;
  totalCommissionUsd?: string | null;
  recordCount?: number | null;
}

export interface CommissionTiles {
  /** Dollars, as decimal text. */
  totalSales: string;
  totalCommission: string;
  saleLines: number;
}

function dollars(value: string | null | undefined): string {
  if (typeof value !== "string" || !/^-?\d+(\.\d+)?$/.test(value.trim())) return "0";
  return decimalToText(parseDecimal(value, "amount"));
}

/** The three tiles; a figure the summary does not give is 0. */
export function commissionTiles(summary: CommissionSummary | null | undefined): CommissionTiles {
  const count = summary?.recordCount;
  return {
    totalSales: dollars(summary?.totalSalesUsd),
    totalCommission: dollars(summary?.totalCommissionUsd),
    saleLines: typeof count === "number" && Number.isInteger(count) && count >= 0 ? count : 0,
  };
}

export const RECORDS_FIRST_LIMIT = 10;
export const RECORDS_LIMIT_STEP = 10;
/** The most rows one answer lists, of records and of payouts alike. */
export const LISTED_AT_MOST = 200;

/** The records' limit belongs to the person it was grown for. */
export interface RecordsLimit {
  personId: string | null;
  limit: number;
}

/** The limit for the person signed in now: theirs as grown, or the first one for someone new. */
export function recordsLimitFor(current: RecordsLimit | null, personId: string | null): RecordsLimit {
  return current && current.personId === personId ? current : { personId, limit: RECORDS_FIRST_LIMIT };
}

/** "Load more": ten more, never past what one answer lists. */
export function loadMoreRecords(current: RecordsLimit): RecordsLimit {
  return { ...current, limit: Math.min(current.limit + RECORDS_LIMIT_STEP, LISTED_AT_MOST) };
}

export interface ListedRows {
  /** "Showing {{loaded}} of {{total}}", or null while nothing is listed. */
  showing: { loaded: number; total: number } | null;
  loadMore: boolean;
  /** "Only the first {{max}} rows can be listed — narrow the filters". */
  capNotice: boolean;
}

/** What the list says under and beside itself, for `loaded` rows of `total` read with `limit`. */
export function listedRows(loaded: number, total: number, limit: number): ListedRows {
  return {
    showing: loaded > 0 ? { loaded, total } : null,
    loadMore: loaded < total && limit < LISTED_AT_MOST,
    capNotice: loaded >= LISTED_AT_MOST && total > loaded,
  };
}

/** A transaction named by the start of its id. */
export function shortTransactionId(id: string): string {
  return id.slice(0, 8);
}

export const RECORD_STATUS_TONE: Record<"accrued" | "approved" | "paid" | "reversed", StatusTone> = {
  accrued: "warning",
  approved: "primary",
  paid: "success",
  reversed: "destructive",
};

export const PAYOUT_STATUS_TONE: Record<"draft" | "approved" | "paid", StatusTone> = {
  draft: "muted",
  approved: "primary",
  paid: "success",
};
