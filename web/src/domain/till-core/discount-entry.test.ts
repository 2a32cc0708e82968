import { describe, expect, it } from "vitest";
import { bulkDiscount, discountEntry, linePriceChange, ruleDiscount, type DiscountLine } from "./discount-entry";

const dollars: DiscountLine = { unitPrice: "3.00", quantity: 7, liraRate: null };
const lira: DiscountLine = { unitPrice: "268500", quantity: 2, liraRate: 89500 };

describe("a typed discount", () => {
  it.each([
    ["10 % of 7 × $3.00", dollars, "percentage", "10", { type: "percentage", value: 10 }, 2.1],
    ["$5 off", dollars, "fixed", "5", { type: "fixed", value: 5 }, 5],
    [
      "100 lira off at 89,500: a cent, the least the server takes",
      lira,
      "fixed",
      "100",
      { type: "fixed", value: 0.01, valueLbp: 100 },
      100,
    ],
    ["sold at $2.50 each", dollars, "price", "2.50", { type: "unit_price", value: 2.5 }, 3.5],
    ["sold at nothing: the whole line off", dollars, "price", "0", { type: "percentage", value: 100 }, 21],
    ["sold at 179,000 lira each", lira, "price", "179000", { type: "unit_price", value: 2, valueLbp: 179000 }, 179000],
  ] as const)("%s", (_, line, mode, text, request, discount) => {
    expect(discountEntry(line, mode, text)).toEqual({ ok: true, request, discount });
  });

  it.each([
    ["abc", dollars, "percentage", "notNumber"],
    ["-5", dollars, "fixed", "notNumber"],
    ["1e3", dollars, "fixed", "notNumber"],
    ["", dollars, "fixed", "empty"],
    ["0", dollars, "percentage", "percentRange"],
    ["100.5", dollars, "percentage", "percentRange"],
    ["0", dollars, "fixed", "notPositive"],
    ["21.01", dollars, "fixed", "overLine"],
    ["3.00", dollars, "price", "notBelowPrice"],
    ["250", dollars, "price", "notBelowPrice"],
    ["100.5", lira, "fixed", "wholeLira"],
  ] as const)("refuses %s as a %s", (text, line, mode, problem) => {
    expect(discountEntry(line, mode, text)).toEqual({ ok: false, problem });
  });
});

describe("a rule's discount", () => {
  it("gives a bogo of 2 on 7 units at $3.00 two free units", () => {
    expect(ruleDiscount(dollars, { type: "bogo", value: "2", maxDiscountUsd: null })).toBe(6);
  });

  it("converts a fixed value and a cap to lira on a lira line", () => {
    expect(ruleDiscount(lira, { type: "fixed", value: "1.00", maxDiscountUsd: null })).toBe(89500);
    expect(ruleDiscount(lira, { type: "percentage", value: "50", maxDiscountUsd: "1.00" })).toBe(89500);
  });

  it("sums the gross and discounts of several lines to the cent", () => {
    const lines = [dollars, { unitPrice: "0.10", quantity: 3, liraRate: null }];
    expect(bulkDiscount(lines, (line) => ruleDiscount(line, { type: "percentage", value: "10", maxDiscountUsd: null }))).toEqual({
      gross: 21.3,
      discount: 2.13,
    });
  });
});

describe("a line total typed in place", () => {
  it.each([
    [
      "a lower total becomes the fixed discount that makes it",
      dollars,
      21,
      false,
      "18.5",
      { kind: "fixed", request: { type: "fixed", value: 2.5 } },
    ],
    ["the total it has already does nothing", dollars, 18.5, true, "18.504", { kind: "none" }],
    ["the gross again removes the discount", dollars, 18.5, true, "21", { kind: "remove" }],
    ["the gross on an undiscounted line does nothing", dollars, 20, false, "21", { kind: "none" }],
    ["more than the gross is refused", dollars, 21, false, "99", { kind: "refuse", problem: "overLine" }],
    ["a word is refused", dollars, 21, false, "abc", { kind: "refuse", problem: "notNumber" }],
    ["nothing typed does nothing", dollars, 21, false, " ", { kind: "none" }],
    ["a price of 0 takes the whole line off", dollars, 21, false, "0", { kind: "fixed", request: { type: "fixed", value: 21 } }],
    [
      "a lira total sends the lira off with its dollars",
      lira,
      537000,
      false,
      "500000",
      { kind: "fixed", request: { type: "fixed", value: 0.41, valueLbp: 37000 } },
    ],
    ["lira takes whole lira only", lira, 537000, false, "500000.5", { kind: "refuse", problem: "wholeLira" }],
  ] as const)("%s", (_, line, net, discounted, text, change) => {
    expect(linePriceChange(line, net, discounted, text)).toEqual(change);
  });
});
