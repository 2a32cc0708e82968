// The ranges of days the reports are asked for: the named presets (weeks
// start on Monday), the grain a range is shown by, and the period it is
// compared with. Months are shifted with the day capped at the month's end,
// and a range that ends on a month's last day keeps ending on one.
import {
  type CalendarDay,
  addDays,
  addMonths,
  daysCounted,
  firstOfMonth,
  isLastOfMonth,
  lastOfMonth,
  mondayOf,
  monthOf,
  yearOf,
} from "./calendar-day";

export interface DayRange {
  from: CalendarDay;
  to: CalendarDay;
}

export const PRESETS = [
  "today",
  "yesterday",
  "last7",
  "last30",
  "thisWeek",
  "lastWeek",
  "thisMonth",
  "lastMonth",
  "thisQuarter",
  "last12Months",
  "thisYear",
  "lastYear",
  "custom",
] as const;

export type Preset = (typeof PRESETS)[number];

export function isPreset(value: unknown): value is Preset {
  return typeof value === "string" && (PRESETS as readonly string[]).includes(value);
}

/** The days of a preset on `today`; "custom" is `custom` when given, else the last 30 days. */
export function presetRange(preset: Preset, today: CalendarDay, custom?: Partial<DayRange>): DayRange {
  const year = yearOf(today);
  switch (preset) {
    case "today":
      return { from: today, to: today };
    case "yesterday":
      return { from: addDays(today, -1), to: addDays(today, -1) };
    case "last7":
      return { from: addDays(today, -6), to: today };
    case "last30":
      return { from: addDays(today, -29), to: today };
    case "thisWeek":
      return { from: mondayOf(today), to: today };
    case "lastWeek":
      return { from: addDays(mondayOf(today), -7), to: addDays(mondayOf(today), -1) };
    case "thisMonth":
      return { from: firstOfMonth(today), to: today };
    case "lastMonth": {
      const end = addDays(firstOfMonth(today), -1);
      return { from: firstOfMonth(end), to: end };
    }
    case "thisQuarter":
      return { from: addMonths(firstOfMonth(today), -((monthOf(today) - 1) % 3)), to: today };
    case "last12Months":
      return { from: addMonths(firstOfMonth(today), -11), to: today };
    case "thisYear":
      return { from: `${String(year).padStart(4, "0")}-01-01`, to: today };
    case "lastYear": {
      const last = String(year - 1).padStart(4, "0");
      return { from: `${last}-01-01`, to: `${last}-12-31` };
    }
    case "custom":
      return custom?.from && custom.to ? { from: custom.from, to: custom.to } : presetRange("last30", today);
  }
}

export type Grain = "day" | "week" | "month" | "year";

/** The grain a range is shown by when none is chosen, by its days (both ends counted). */
export function automaticGrain(range: DayRange): Grain {
  const days = daysCounted(range.from, range.to);
  return days <= 31 ? "day" : days <= 183 ? "week" : days <= 731 ? "month" : "year";
}

/** How many periods of the grain a range touches (weeks from Monday). */
export function periodCount(range: DayRange, grain: Grain): number {
  switch (grain) {
    case "day":
      return daysCounted(range.from, range.to);
    case "week":
      return (daysCounted(mondayOf(range.from), mondayOf(range.to)) - 1) / 7 + 1;
    case "month":
      return (yearOf(range.to) - yearOf(range.from)) * 12 + monthOf(range.to) - monthOf(range.from) + 1;
    case "year":
      return yearOf(range.to) - yearOf(range.from) + 1;
  }
}

/** Both ends `months` back; an end on a month's last day stays on the last day of its month. */
export function shiftByMonths(range: DayRange, months: number): DayRange {
  const to = addMonths(range.to, -months);
  return { from: addMonths(range.from, -months), to: isLastOfMonth(range.to) ? lastOfMonth(to) : to };
}

const MONTHS_BACK: Partial<Record<Preset, number>> = {
  thisMonth: 1,
  lastMonth: 1,
  thisQuarter: 3,
  last12Months: 12,
  thisYear: 12,
  lastYear: 12,
};

/** The period before: a week back for the weeks, months back for the month presets, else the same number of days ending the day before. */
export function previousPeriod(range: DayRange, preset: Preset): DayRange {
  if (preset === "thisWeek" || preset === "lastWeek") return { from: addDays(range.from, -7), to: addDays(range.to, -7) };
  const months = MONTHS_BACK[preset];
  if (months !== undefined) return shiftByMonths(range, months);
  const days = daysCounted(range.from, range.to);
  return { from: addDays(range.from, -days), to: addDays(range.from, -1) };
}

/** The same days a year back; 29 February becomes 28 February. */
export function yearBefore(range: DayRange): DayRange {
  return { from: addMonths(range.from, -12), to: addMonths(range.to, -12) };
}

export type Comparison = "previous" | "year";

export function comparisonRange(range: DayRange, preset: Preset, comparison: Comparison): DayRange {
  return comparison === "year" ? yearBefore(range) : previousPeriod(range, preset);
}
