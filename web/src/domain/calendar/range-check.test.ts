import { describe, expect, it } from "vitest";
import english from "../../platform/i18n/en/admin.calendar-range.json";
import { type RangeCheck, type RangeScope, type RangeText, TOO_MANY_BARS, checkRange, checkRangeFor, rangeRefusal } from ".";

function sentence(text: RangeText | null): string | null {
  if (text === null) return null;
  const [root, leaf] = text.key.split(".") as ["calendarRange", keyof typeof english.calendarRange];
  expect(root).toBe("calendarRange");
  return english.calendarRange[leaf].replace(/\{\{(\w+)\}\}/g, (whole, name: string) => String(text.values?.[name] ?? whole));
}

describe("the range check", () => {
  it.each<[unknown, unknown, RangeCheck["status"], number | undefined]>([
    ["2026-01-01", "2026-12-31", "valid", 365],
    ["2024-01-01", "2024-12-31", "valid", 366],
    ["2026-03-04", "2026-03-04", "valid", 1],
    ["2024-01-01", "2025-01-01", "too_long", 367],
    ["2026-03-05", "2026-03-04", "reversed", 0],
    ["2026-02-30", "2026-03-01", "invalid", undefined],
    ["2026-03-01", "", "invalid", undefined],
    [undefined, "2026-03-01", "invalid", undefined],
  ])("%j to %j is %s", (from, to, status, days) => {
    const check = checkRange(from, to);
    expect(check.status).toBe(status);
    if (days !== undefined) expect(check).toMatchObject({ days });
  });

  it("lets analytics cover 1,827 days and no more", () => {
    expect(checkRangeFor("2021-01-01", "2026-01-01", "analytics")).toMatchObject({ status: "valid", days: 1827 });
    expect(checkRangeFor("2021-01-01", "2026-01-02", "analytics")).toMatchObject({ status: "too_long", days: 1828 });
    expect(checkRangeFor("2021-01-01", "2026-01-01", "report")).toMatchObject({ status: "too_long", max: 366 });
  });

  it.each<[RangeScope, unknown, unknown, string | null]>([
    ["report", "2026-01-01", "2026-12-31", null],
    ["report", "2026-03-05", "2026-03-04", "The end date is before the start date."],
    [
      "report",
      "2024-01-01",
      "2025-01-01",
      "A report covers at most one year (366 days counting both ends). This range is 367 days: narrow it.",
    ],
    ["analytics", "2021-01-01", "2026-01-02", "Analytics cover at most 5 years. Choose a shorter range."],
    ["analytics", "2026-02-30", "2026-03-01", "A date in this link is not a real day. Choose the range again."],
    ["productReport", "2024-01-01", "2025-01-01", "A report by product covers at most one year."],
  ])("a %s refuses %j to %j with its sentence", (scope, from, to, text) => {
    expect(sentence(rangeRefusal(checkRangeFor(from, to, scope), scope))).toBe(text);
  });

  it("says why a grain draws too many bars", () => {
    expect(sentence(TOO_MANY_BARS)).toBe("Too many bars for this range. Show it by week, month or year.");
  });
});
