import { describe, expect, it } from "vitest";
import { type DayRange, type Preset, addDays, automaticGrain, comparisonRange, periodCount, presetRange, tooManyPeriods } from ".";

const range = (from: string, to: string): DayRange => ({ from, to });

describe("presets", () => {
  // A Friday.
  const today = "2026-12-18";

  it.each<[Preset, string, string]>([
    ["today", "2026-12-18", "2026-12-18"],
    ["yesterday", "2026-12-17", "2026-12-17"],
    ["last7", "2026-12-12", "2026-12-18"],
    ["last30", "2026-11-19", "2026-12-18"],
    ["thisWeek", "2026-12-14", "2026-12-18"],
    ["lastWeek", "2026-12-07", "2026-12-13"],
    ["thisMonth", "2026-12-01", "2026-12-18"],
    ["lastMonth", "2026-11-01", "2026-11-30"],
    ["thisQuarter", "2026-10-01", "2026-12-18"],
    ["last12Months", "2026-01-01", "2026-12-18"],
    ["thisYear", "2026-01-01", "2026-12-18"],
    ["lastYear", "2025-01-01", "2025-12-31"],
  ])("%s is %s to %s", (preset, from, to) => {
    expect(presetRange(preset, today)).toEqual(range(from, to));
  });

  it("takes a custom range only when both ends are given", () => {
    expect(presetRange("custom", today, range("2026-01-10", "2026-02-10"))).toEqual(range("2026-01-10", "2026-02-10"));
    expect(presetRange("custom", today, { from: "2026-01-10" })).toEqual(presetRange("last30", today));
  });

  it("starts this week on Monday even on a Sunday, and this quarter in its first month", () => {
    expect(presetRange("thisWeek", "2026-12-20")).toEqual(range("2026-12-14", "2026-12-20"));
    expect(presetRange("lastWeek", "2026-12-14")).toEqual(range("2026-12-07", "2026-12-13"));
    expect(presetRange("thisQuarter", "2026-05-31")).toEqual(range("2026-04-01", "2026-05-31"));
    expect(presetRange("last12Months", "2026-02-28")).toEqual(range("2025-03-01", "2026-02-28"));
  });
});

describe("comparison periods", () => {
  it.each<[string, Preset, DayRange, DayRange]>([
    // On the 31st of March, last month is February and the month before it all of January.
    ["last month on 31 March", "lastMonth", presetRange("lastMonth", "2026-03-31"), range("2026-01-01", "2026-01-31")],
    ["last month on 31 March of a leap year", "lastMonth", presetRange("lastMonth", "2024-03-31"), range("2024-01-01", "2024-01-31")],
    ["this month on its last day", "thisMonth", range("2026-03-01", "2026-03-31"), range("2026-02-01", "2026-02-28")],
    ["this month on the 30th", "thisMonth", range("2026-03-01", "2026-03-30"), range("2026-02-01", "2026-02-28")],
    ["this month on the 15th", "thisMonth", range("2026-03-01", "2026-03-15"), range("2026-02-01", "2026-02-15")],
    ["this quarter ending on a month's last day", "thisQuarter", range("2026-04-01", "2026-05-31"), range("2026-01-01", "2026-02-28")],
    ["this week", "thisWeek", range("2026-12-14", "2026-12-18"), range("2026-12-07", "2026-12-11")],
    ["last twelve months", "last12Months", range("2025-03-01", "2026-02-28"), range("2024-03-01", "2025-02-28")],
    ["this year in a leap year", "thisYear", range("2024-01-01", "2024-02-29"), range("2023-01-01", "2023-02-28")],
    ["the last 7 days", "last7", range("2026-12-12", "2026-12-18"), range("2026-12-05", "2026-12-11")],
    ["a custom range of 32 days", "custom", range("2026-01-10", "2026-02-10"), range("2025-12-09", "2026-01-09")],
  ])("the period before %s", (_name, preset, current, previous) => {
    expect(comparisonRange(current, preset, "previous")).toEqual(previous);
  });

  it("compares with the same days a year back, 29 February becoming 28 February", () => {
    expect(comparisonRange(range("2024-02-29", "2024-03-31"), "custom", "year")).toEqual(range("2023-02-28", "2023-03-31"));
    expect(comparisonRange(range("2026-12-01", "2026-12-18"), "thisMonth", "year")).toEqual(range("2025-12-01", "2025-12-18"));
  });
});

describe("grains", () => {
  it.each([
    [31, "day"],
    [32, "week"],
    [183, "week"],
    [184, "month"],
    [731, "month"],
    [732, "year"],
  ])("a range of %d days is shown by %s", (days, grain) => {
    expect(automaticGrain(range("2024-01-01", addDays("2024-01-01", days - 1)))).toBe(grain);
  });

  it("counts the periods a range touches, weeks from Monday", () => {
    expect(periodCount(range("2026-12-14", "2026-12-20"), "week")).toBe(1);
    expect(periodCount(range("2026-12-20", "2026-12-21"), "week")).toBe(2);
    expect(periodCount(range("2025-11-30", "2026-01-01"), "month")).toBe(3);
    expect(periodCount(range("2025-12-31", "2026-01-01"), "year")).toBe(2);
  });

  it("refuses to draw more than 400 bars", () => {
    // 400 days, then 401.
    expect(tooManyPeriods(range("2025-01-01", "2026-02-04"), "day")).toBe(false);
    expect(tooManyPeriods(range("2025-01-01", "2026-02-05"), "day")).toBe(true);
    expect(tooManyPeriods(range("2025-01-01", "2026-02-05"), "week")).toBe(false);
  });
});
