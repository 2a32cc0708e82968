// Calendar days ("YYYY-MM-DD") as the business's calendar counts them. A day
// is a date, not an instant: its arithmetic is on day numbers and never
// meets a clock, so a 23- or 25-hour day changes nothing. Only turning an
// instant into a day, or a day into the instants it spans, needs the
// business's time zone, read through Intl.

/** A real day written YYYY-MM-DD. */
export type CalendarDay = string;

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

const MS_PER_DAY = 86_400_000;

interface Civil {
  year: number;
  month: number;
  day: number;
}

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function daysInMonth(year: number, month: number): number {
  return month === 2 ? (isLeapYear(year) ? 29 : 28) : [4, 6, 9, 11].includes(month) ? 30 : 31;
}

function civilOf(day: CalendarDay): Civil {
  const [, year, month, date] = DAY.exec(day)!;
  return { year: Number(year), month: Number(month), day: Number(date) };
}

function written({ year, month, day }: Civil): CalendarDay {
  return `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

/** The text as a calendar day, or null when it is not a real day ("2026-02-30"). */
export function readDay(text: unknown): CalendarDay | null {
  if (typeof text !== "string") return null;
  const match = DAY.exec(text);
  if (!match) return null;
  const { year, month, day } = civilOf(text);
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) ? text : null;
}

// Days since 1970-01-01, by the proleptic Gregorian calendar (the civil-day
// algorithm): no Date, whose two-digit years and local clock would both bite.
function dayNumber({ year, month, day }: Civil): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yearOfEra = y - era * 400;
  const dayOfYear = Math.floor((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5) + day - 1;
  const dayOfEra = yearOfEra * 365 + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100) + dayOfYear;
  return era * 146_097 + dayOfEra - 719_468;
}

function civilFromNumber(number: number): Civil {
  const z = number + 719_468;
  const era = Math.floor(z / 146_097);
  const dayOfEra = z - era * 146_097;
  const yearOfEra = Math.floor(
    (dayOfEra - Math.floor(dayOfEra / 1460) + Math.floor(dayOfEra / 36_524) - Math.floor(dayOfEra / 146_096)) / 365,
  );
  const dayOfYear = dayOfEra - (365 * yearOfEra + Math.floor(yearOfEra / 4) - Math.floor(yearOfEra / 100));
  const mp = Math.floor((5 * dayOfYear + 2) / 153);
  const day = dayOfYear - Math.floor((153 * mp + 2) / 5) + 1;
  const month = mp < 10 ? mp + 3 : mp - 9;
  return { year: yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day };
}

export function compareDays(a: CalendarDay, b: CalendarDay): -1 | 0 | 1 {
  return a < b ? -1 : a > b ? 1 : 0;
}

export function addDays(day: CalendarDay, days: number): CalendarDay {
  return written(civilFromNumber(dayNumber(civilOf(day)) + days));
}

/** The same day `months` later (or earlier), capped at the month's last day (31 March − 1 month = 28 or 29 February). */
export function addMonths(day: CalendarDay, months: number): CalendarDay {
  const { year, month, day: date } = civilOf(day);
  const index = year * 12 + (month - 1) + months;
  const targetYear = Math.floor(index / 12);
  const targetMonth = index - targetYear * 12 + 1;
  return written({ year: targetYear, month: targetMonth, day: Math.min(date, daysInMonth(targetYear, targetMonth)) });
}

/** The number of days from `from` to `to`, both counted (the same day is 1; `to` before `from` gives 0 or less). */
export function daysCounted(from: CalendarDay, to: CalendarDay): number {
  return dayNumber(civilOf(to)) - dayNumber(civilOf(from)) + 1;
}

/** 1 for Monday to 7 for Sunday. */
export function weekdayOf(day: CalendarDay): number {
  // 1970-01-01 was a Thursday.
  return ((((dayNumber(civilOf(day)) + 3) % 7) + 7) % 7) + 1;
}

export function mondayOf(day: CalendarDay): CalendarDay {
  return addDays(day, 1 - weekdayOf(day));
}

export function firstOfMonth(day: CalendarDay): CalendarDay {
  return `${day.slice(0, 8)}01`;
}

export function lastOfMonth(day: CalendarDay): CalendarDay {
  const { year, month } = civilOf(day);
  return written({ year, month, day: daysInMonth(year, month) });
}

export function isLastOfMonth(day: CalendarDay): boolean {
  return day === lastOfMonth(day);
}

export function yearOf(day: CalendarDay): number {
  return civilOf(day).year;
}

export function monthOf(day: CalendarDay): number {
  return civilOf(day).month;
}

/** The quarter (1 to 4) a day is in. */
export function quarterOf(day: CalendarDay): number {
  return Math.floor((monthOf(day) - 1) / 3) + 1;
}

export interface Quarter {
  year: number;
  quarter: number;
}

/** "2026-Q1". */
export function quarterKey({ year, quarter }: Quarter): string {
  return `${year}-Q${quarter}`;
}

/** The quarter of a key "YYYY-Qn", or null. */
export function readQuarterKey(text: unknown): Quarter | null {
  const match = typeof text === "string" ? /^(\d{4})-Q([1-4])$/.exec(text) : null;
  return match ? { year: Number(match[1]), quarter: Number(match[2]) } : null;
}

export function quarterFirstDay({ year, quarter }: Quarter): CalendarDay {
  return written({ year, month: (quarter - 1) * 3 + 1, day: 1 });
}

/** The last day of month 3n of the year. */
export function quarterLastDay({ year, quarter }: Quarter): CalendarDay {
  return written({ year, month: quarter * 3, day: daysInMonth(year, quarter * 3) });
}

/**
 * Whether a period whose last day is `lastDay` is over on `today`. A period
 * ending today is not: sales still post into it until the day ends.
 */
export function isPeriodOver(lastDay: CalendarDay, today: CalendarDay): boolean {
  return compareDays(lastDay, today) < 0;
}

// One formatter per zone: making them is the slow part.
const clocks = new Map<string, Intl.DateTimeFormat>();

function clockOf(timeZone: string): Intl.DateTimeFormat {
  let clock = clocks.get(timeZone);
  if (!clock) {
    clock = new Intl.DateTimeFormat("en-US", {
      timeZone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
    });
    clocks.set(timeZone, clock);
  }
  return clock;
}

interface WallClock extends Civil {
  hour: number;
  minute: number;
  second: number;
}

function wallClockAt(instant: number, timeZone: string): WallClock {
  const parts = clockOf(timeZone).formatToParts(new Date(instant));
  const part = (type: Intl.DateTimeFormatPartTypes) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  return { year: part("year"), month: part("month"), day: part("day"), hour: part("hour"), minute: part("minute"), second: part("second") };
}

/** The calendar day of an instant (ms since the epoch) in the zone. */
export function dayAt(instant: number, timeZone: string): CalendarDay {
  return written(wallClockAt(instant, timeZone));
}

/** Today in the zone at `now` (the caller's clock, ms since the epoch). */
export function todayIn(timeZone: string, now: number): CalendarDay {
  return dayAt(now, timeZone);
}

// How far the zone's clock is ahead of UTC at an instant, in ms.
function offsetAt(instant: number, timeZone: string): number {
  const clock = wallClockAt(instant, timeZone);
  const asUtc = dayNumber(clock) * MS_PER_DAY + ((clock.hour * 60 + clock.minute) * 60 + clock.second) * 1000;
  return asUtc - (instant - (((instant % 1000) + 1000) % 1000));
}

/**
 * The first instant of the day in the zone. Local midnight lies between 14
 * hours before and 12 hours after UTC midnight, so it is UTC midnight less
 * the offset in force at one end of that window or the other: the earlier of
 * the two that falls on the day while the millisecond before it does not. A
 * midnight the clocks skip gives the first minute they show; a midnight they
 * show twice gives the first time.
 */
export function dayStart(day: CalendarDay, timeZone: string): number {
  const midnight = dayNumber(civilOf(day)) * MS_PER_DAY;
  const candidates = [offsetAt(midnight - 14 * 3_600_000, timeZone), offsetAt(midnight + 12 * 3_600_000, timeZone)]
    .map((offset) => midnight - offset)
    .sort((a, b) => a - b);
  return candidates.find((at) => dayAt(at, timeZone) === day && dayAt(at - 1, timeZone) !== day) ?? candidates[0]!;
}

/** The instants a day spans in the zone: its first and its last millisecond. */
export function dayBounds(day: CalendarDay, timeZone: string): { from: number; to: number } {
  return { from: dayStart(day, timeZone), to: dayStart(addDays(day, 1), timeZone) - 1 };
}
