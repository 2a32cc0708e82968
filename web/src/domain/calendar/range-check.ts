// The one check every report's range goes through, and the sentences that
// refuse one. A range is two days read from the page's address or its
// pickers; both ends count. Reports cover at most 366 days, analytics 1,827
// (five years of 365 days and two leap days) in at most 400 periods.
import { type CalendarDay, daysCounted, readDay } from "./calendar-day";
import { type DayRange, type Grain, periodCount } from "./periods";

export const REPORT_MAX_DAYS = 366;
export const ANALYTICS_MAX_DAYS = 1827;
export const ANALYTICS_MAX_YEARS = 5;
export const ANALYTICS_MAX_PERIODS = 400;

export type RangeCheck =
  | { status: "valid"; range: DayRange; days: number }
  | { status: "invalid" }
  | { status: "reversed"; days: number }
  | { status: "too_long"; days: number; max: number };

/** Reads and checks a range: an unreadable day is "invalid", fewer than 1 day "reversed", more than `maxDays` "too_long". */
export function checkRange(from: unknown, to: unknown, maxDays: number = REPORT_MAX_DAYS): RangeCheck {
  const start: CalendarDay | null = readDay(from);
  const end: CalendarDay | null = readDay(to);
  if (start === null || end === null) return { status: "invalid" };
  const days = daysCounted(start, end);
  if (days < 1) return { status: "reversed", days };
  if (days > maxDays) return { status: "too_long", days, max: maxDays };
  return { status: "valid", range: { from: start, to: end }, days };
}

/** Whether a range has more periods of the grain than a chart may draw. */
export function tooManyPeriods(range: DayRange, grain: Grain): boolean {
  return periodCount(range, grain) > ANALYTICS_MAX_PERIODS;
}

/** A sentence of the "admin" dictionary (file admin.calendar-range.json) with its values. */
export interface RangeText {
  key: string;
  values?: Record<string, number>;
}

const KEY = "calendarRange";

/** Where a refused range is shown: a report, the analytics, or the report by product. */
export type RangeScope = "report" | "analytics" | "productReport";

export const RANGE_LIMIT: Record<RangeScope, number> = {
  report: REPORT_MAX_DAYS,
  analytics: ANALYTICS_MAX_DAYS,
  productReport: REPORT_MAX_DAYS,
};

/** Reads and checks a range against the limit of where it is shown. */
export function checkRangeFor(from: unknown, to: unknown, scope: RangeScope): RangeCheck {
  return checkRange(from, to, RANGE_LIMIT[scope]);
}

/** The sentence that refuses a range, or null for a valid one. */
export function rangeRefusal(check: RangeCheck, scope: RangeScope): RangeText | null {
  switch (check.status) {
    case "valid":
      return null;
    case "invalid":
      return { key: `${KEY}.notARealDay` };
    case "reversed":
      return { key: `${KEY}.endBeforeStart` };
    case "too_long":
      if (scope === "analytics") return { key: `${KEY}.analyticsTooLong`, values: { years: ANALYTICS_MAX_YEARS } };
      if (scope === "productReport") return { key: `${KEY}.productReportTooLong` };
      return { key: `${KEY}.reportTooLong`, values: { max: check.max, days: check.days } };
  }
}

/** The sentence that refuses a grain with too many bars for the range. */
export const TOO_MANY_BARS: RangeText = { key: `${KEY}.tooManyBars` };
