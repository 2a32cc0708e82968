import { describe, expect, it } from "vitest";
import { TOLERANCE, type Side, type Tolerance, isNeutralChange, parseDecimal, sameWithin, sideOf, varianceTone } from ".";

const d = (text: string) => parseDecimal(text, "amount");

describe("margins", () => {
  it.each<[keyof typeof TOLERANCE, string, Side]>([
    ["journalBalance", "0.0009", "within"],
    ["journalBalance", "0.001", "above"],
    ["journalBalance", "-0.001", "below"],
    ["settlement", "0.005", "within"],
    ["settlement", "-0.005", "within"],
    ["settlement", "0.0051", "above"],
    ["settlement", "-0.0051", "below"],
    ["paperCheck", "0.0099", "within"],
    ["paperCheck", "-0.01", "below"],
    ["packMatch", "0.000001", "within"],
    ["packMatch", "0.0000011", "above"],
  ])("%s: a difference of %s is %s", (name, difference, side) => {
    expect(sideOf(d(difference), TOLERANCE[name] as Tolerance)).toBe(side);
  });

  it("compares two amounts without floats", () => {
    expect(sameWithin(d("100.004"), d("100"), TOLERANCE.settlement)).toBe(true);
    expect(sameWithin(d("100.006"), d("100"), TOLERANCE.settlement)).toBe(false);
  });

  it.each<[string, ReturnType<typeof varianceTone>]>([
    ["-0.00005", "destructive"],
    ["-0.00004", "muted"],
    ["0", "muted"],
    ["0.00005", "muted"],
    ["0.00006", "warning"],
  ])("a count variance of %s is %s", (variance, tone) => {
    expect(varianceTone(d(variance))).toBe(tone);
  });

  it.each<[string, string | null, boolean | null]>([
    ["100.049", "100", true],
    ["100.05", "100", false],
    ["99.95", "100", false],
    ["-99.96", "-100", true],
    ["5", "0", null],
    ["5", null, null],
  ])("a change from %s against %s is neutral: %s", (current, previous, neutral) => {
    expect(isNeutralChange(d(current), previous === null ? null : d(previous))).toBe(neutral);
  });
});
