import { describe, expect, it } from "vitest";
import { inLocale } from "./locale-format";

const en = inLocale("en");
// Intl puts a no-break space between number and code in some locales.
const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, " ");

describe("localeFormat", () => {
  it.each([
    [12.5, "usd", 2, "$12.50"],
    [1500000, "LBP", 0, "LBP 1,500,000"],
    [3, "kilo", 1, "3.0 KILO"],
    [3, " ", 0, "3"],
  ])("formatCurrency(%s, %j, %i)", (amount, code, decimals, shown) => {
    expect(plain(en.formatCurrency(amount, code, decimals))).toBe(shown);
  });

  it("formats money from decimal text, unreadable text as zero", () => {
    expect(en.formatPrimaryFromString("19.999")).toBe("$20.00");
    expect(en.formatPrimaryFromString("abc")).toBe("$0.00");
    expect(plain(en.formatSecondarySigned(-5000))).toBe("-LBP 5,000");
    expect(plain(en.formatSecondarySigned(0))).toBe("LBP 0");
    expect(plain(en.formatLiraOrUsd(10, 900000))).toBe("LBP 900,000");
    expect(en.formatLiraOrUsd(10, null)).toBe("$10.00");
  });

  it("takes the percent sign where the language puts it", () => {
    expect(en.formatPercent(12.5)).toBe("12.5%");
    expect(plain(inLocale("fr").formatPercent(12.5))).toBe("12,5 %");
  });

  it("never shifts a calendar day and returns unreadable days as given", () => {
    expect(en.formatCalendarDay("2026-01-01")).toBe("Jan 1, 2026");
    expect(en.formatPeriod("2026-03-15", "month", "long")).toBe("March 2026");
    expect(en.formatPeriod("not a day", "day")).toBe("not a day");
    expect([1, 7].map(en.formatWeekday)).toEqual(["Mon", "Sun"]);
  });

  it("reads instants on the business's clock", () => {
    const lateNight = "2026-01-01T22:30:00Z"; // 00:30 on 2 January in Beirut
    expect(en.toWallClockTime(lateNight)).toBe("00:30");
    expect(en.businessDayKey(lateNight)).toBe("20260102");
    expect(en.formatDateTime(null)).toBe("");
    expect(en.formatDateTime("garbage")).toBe("");
  });

  it.each([
    ["before the clocks go forward", "2025-03-29", "12:00", "2025-03-29T10:00:00.000Z"],
    ["after the clocks went forward", "2025-03-30", "12:00", "2025-03-30T09:00:00.000Z"],
    ["after the clocks went back", "2025-10-26", "12:00", "2025-10-26T10:00:00.000Z"],
  ])("wallClockToInstant %s", (_name, day, time, instant) => {
    const found = en.wallClockToInstant(day, time)!;
    expect(found.toISOString()).toBe(instant);
    expect(en.toWallClockTime(found)).toBe(time);
  });
});
