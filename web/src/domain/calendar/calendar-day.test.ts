import { describe, expect, it } from "vitest";
import {
  addDays,
  addMonths,
  compareDays,
  dayAt,
  dayBounds,
  daysCounted,
  isPeriodOver,
  mondayOf,
  quarterKey,
  quarterLastDay,
  quarterOf,
  readDay,
  readQuarterKey,
  todayIn,
  weekdayOf,
} from ".";

const HOUR = 3_600_000;
const at = (iso: string) => Date.parse(iso);

describe("calendar days", () => {
  it.each([
    ["2026-02-28", "2026-02-28"],
    ["2024-02-29", "2024-02-29"],
    ["2026-02-29", null],
    ["2100-02-29", null],
    ["2000-02-29", "2000-02-29"],
    ["2026-04-31", null],
    ["2026-13-01", null],
    ["2026-00-10", null],
    ["0000-01-01", null],
    ["2026-1-5", null],
    ["2026-01-05T00:00", null],
    [20260105, null],
  ])("%j reads as %j", (text, day) => {
    expect(readDay(text)).toBe(day);
  });

  it("adds days across months, years and leap days", () => {
    expect(addDays("2024-02-28", 1)).toBe("2024-02-29");
    expect(addDays("2024-03-01", -1)).toBe("2024-02-29");
    expect(addDays("2025-12-31", 1)).toBe("2026-01-01");
    expect(addDays("2026-03-31", -29)).toBe("2026-03-02");
    expect(addDays("0099-12-31", 1)).toBe("0100-01-01");
    expect(daysCounted("2024-01-01", "2024-12-31")).toBe(366);
    expect(daysCounted("2026-03-05", "2026-03-04")).toBe(0);
  });

  it.each([
    ["2026-03-31", -1, "2026-02-28"],
    ["2024-03-31", -1, "2024-02-29"],
    ["2026-01-31", 1, "2026-02-28"],
    ["2026-05-31", -3, "2026-02-28"],
    ["2026-01-15", -1, "2025-12-15"],
    ["2024-02-29", -12, "2023-02-28"],
    ["2026-10-31", 13, "2027-11-30"],
  ])("%s moved %d months is %s", (day, months, moved) => {
    expect(addMonths(day, months)).toBe(moved);
  });

  it("starts weeks on Monday", () => {
    expect(weekdayOf("2026-12-14")).toBe(1);
    expect(weekdayOf("2026-12-20")).toBe(7);
    expect(mondayOf("2026-12-20")).toBe("2026-12-14");
    expect(mondayOf("2026-12-14")).toBe("2026-12-14");
    expect(mondayOf("2027-01-02")).toBe("2026-12-28");
  });

  it("compares days as days", () => {
    expect(compareDays("2026-01-09", "2026-01-10")).toBe(-1);
    expect(compareDays("2026-01-10", "2026-01-10")).toBe(0);
    expect(compareDays("2026-12-01", "2026-02-28")).toBe(1);
  });

  it("keeps a quarter open through its last day", () => {
    expect(quarterOf("2025-12-31")).toBe(4);
    expect(quarterLastDay({ year: 2025, quarter: 4 })).toBe("2025-12-31");
    expect(quarterLastDay({ year: 2024, quarter: 1 })).toBe("2024-03-31");
    expect(isPeriodOver("2025-12-31", "2025-12-31")).toBe(false);
    expect(isPeriodOver("2025-12-31", "2026-01-01")).toBe(true);
    expect(quarterKey({ year: 2026, quarter: 1 })).toBe("2026-Q1");
    expect(readQuarterKey("2026-Q3")).toEqual({ year: 2026, quarter: 3 });
    expect(readQuarterKey("2026-Q5")).toBeNull();
  });
});

describe("days in the business's time zone", () => {
  it("turns the same instant into the day each zone is living", () => {
    const instant = at("2026-12-17T22:30:00Z");
    expect(todayIn("Asia/Beirut", instant)).toBe("2026-12-18");
    expect(todayIn("UTC", instant)).toBe("2026-12-17");
    expect(todayIn("America/New_York", instant)).toBe("2026-12-17");
    expect(todayIn("Pacific/Kiritimati", at("2026-12-31T10:00:00Z"))).toBe("2027-01-01");
  });

  it.each([
    // Beirut skips its midnight on the last Sunday of March and shows the last hour of the Saturday before October's last Sunday twice.
    ["Asia/Beirut", "2026-03-29", 23],
    ["Asia/Beirut", "2026-10-24", 25],
    ["Asia/Beirut", "2026-12-18", 24],
    ["Europe/Paris", "2026-03-29", 23],
    ["Europe/Paris", "2026-10-25", 25],
    ["America/New_York", "2026-03-08", 23],
    ["America/Havana", "2026-03-08", 23],
    ["America/Santiago", "2026-09-06", 23],
  ])("%s: %s spans its first to its last millisecond in %d hours", (zone, day, hours) => {
    const { from, to } = dayBounds(day, zone);
    expect(to + 1 - from).toBe(hours * HOUR);
    expect(dayAt(from, zone)).toBe(day);
    expect(dayAt(to, zone)).toBe(day);
    expect(dayAt(from - 1, zone)).toBe(addDays(day, -1));
    expect(dayAt(to + 1, zone)).toBe(addDays(day, 1));
  });

  it("starts a Beirut day whose midnight the clocks skip at the first minute they show", () => {
    expect(new Date(dayBounds("2026-03-29", "Asia/Beirut").from).toISOString()).toBe("2026-03-28T22:00:00.000Z");
    expect(new Date(dayBounds("2026-12-18", "Asia/Beirut").from).toISOString()).toBe("2026-12-17T22:00:00.000Z");
  });
});
