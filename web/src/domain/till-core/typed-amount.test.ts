import { describe, expect, it } from "vitest";
import { readTypedAmount } from "./typed-amount";

describe("an amount as the cashier typed it", () => {
  it.each([
    // English and Arabic: a comma only groups thousands.
    ["en", "12.50", "12.50"],
    ["en", " 1,250 ", "1250"],
    ["ar", "1,250,000.5", "1250000.5"],
    ["en", "12,50", null],
    ["en", "1,5", null],
    ["ar", "1,25,000", null],
    ["en", "1 250", null],
    ["en", "12.", null],
    // French: the comma is the decimal mark, spaces group thousands, a dot still works.
    ["fr", "12,50", "12.50"],
    ["fr", "1,5", "1.5"],
    ["fr", "12.50", "12.50"],
    ["fr", "1 250,50", "1250.50"],
    ["fr", "1\u202f250\u00a0000", "1250000"],
    ["fr", "1,250", "1.250"],
    ["fr", "1 25", null],
    ["fr", "1,250.50", null],
    ["fr", "12,", null],
    // Nothing typed, and what is no amount anywhere.
    ["fr", "  ", ""],
    ["en", "-5", null],
    ["fr", "abc", null],
  ] as const)("%s %j reads %j", (language, typed, read) => {
    expect(readTypedAmount(typed, language)).toBe(read);
  });
});
