import { describe, expect, it } from "vitest";
import { AMOUNT_PATTERN, type AmountInputError, cleanGridAmount, normaliseDigits, readAmount } from ".";

describe("typed digits", () => {
  it("reads Arabic-Indic and Persian digits and the Arabic decimal separator as ASCII", () => {
    expect(normaliseDigits("١٢٣٤٥٦٧٨٩٠٫٥")).toBe("1234567890.5");
    expect(normaliseDigits("۱۲۳۴۵۶۷۸۹۰٫۵")).toBe("1234567890.5");
    expect(normaliseDigits("Total: 12,50")).toBe("Total: 12,50");
  });

  it.each([
    ["١٢٫٥٠ $", "12.50"],
    ["1.2.3", "1.23"],
    ["$ 1,234.5", "1234.5"],
    ["-۷", "7"],
    ["abc", ""],
  ])("a grid cell typed %j reads %j", (typed, cleaned) => {
    expect(cleanGridAmount(typed)).toBe(cleaned);
  });
});

describe("amount fields", () => {
  it.each<[string, keyof typeof AMOUNT_PATTERN, string]>([
    ["12.5", "money", "12.5"],
    [" 12.50 ", "money", "12.50"],
    ["٠٫٩٩", "money", "0.99"],
    [".5", "money", "0.5"],
    ["7.", "money", "7"],
    ["007.25", "money", "7.25"],
    ["-12.50", "signedMoney", "-12.50"],
    ["-0", "signedMoney", "0"],
    ["1.2345", "quantity", "1.2345"],
    ["-0.0001", "signedQuantity", "-0.0001"],
    ["89500.123456", "rate", "89500.123456"],
    ["89500", "wholeLira", "89500"],
    ["-۱۵۰۰", "signedWholeLira", "-1500"],
    ["9999999.99", "catalogPrice", "9999999.99"],
  ])("%j as %s is %s", (typed, pattern, text) => {
    const read = readAmount(typed, AMOUNT_PATTERN[pattern]);
    expect(read).toMatchObject({ ok: true, text });
  });

  it.each<[unknown, keyof typeof AMOUNT_PATTERN, AmountInputError]>([
    ["", "money", "empty"],
    ["   ", "money", "empty"],
    [undefined, "money", "empty"],
    ["abc", "money", "notNumber"],
    [".", "money", "notNumber"],
    ["1,5", "money", "notNumber"],
    ["+5", "signedMoney", "notNumber"],
    ["1e3", "money", "notNumber"],
    ["--1", "signedMoney", "notNumber"],
    ["-5", "money", "negative"],
    ["12.345", "money", "tooManyDecimals"],
    ["12.500", "money", "tooManyDecimals"],
    ["1.23456", "quantity", "tooManyDecimals"],
    ["1.2345678", "rate", "tooManyDecimals"],
    ["1500.5", "wholeLira", "tooManyDecimals"],
    ["12345678", "catalogPrice", "tooManyDigits"],
    ["0.00", "catalogPrice", "notPositive"],
  ])("%j as %s is refused as %s", (typed, pattern, error) => {
    expect(readAmount(typed, AMOUNT_PATTERN[pattern])).toEqual({ ok: false, error });
  });

  it("keeps every digit of a long amount exactly", () => {
    const read = readAmount("123456789012345678.99", AMOUNT_PATTERN.money);
    expect(read.ok && read.value).toEqual({ units: 12345678901234567899n, scale: 2 });
  });
});
