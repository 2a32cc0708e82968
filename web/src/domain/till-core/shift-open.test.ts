import { describe, expect, it } from "vitest";
import { floatCheckCurrencies, floatMove, readOpeningFloat, shiftInForce } from "./shift";

describe("the opening float as typed", () => {
  it.each([
    ["", "USD", { ok: true, amount: "0" }],
    [" 150 ", "USD", { ok: true, amount: "150.00" }],
    ["12.5", "USD", { ok: true, amount: "12.50" }],
    ["12.", "USD", { ok: true, amount: "12.00" }],
    ["1,250.75", "USD", { ok: true, amount: "1250.75" }],
    ["١٢٠٫٥", "USD", { ok: true, amount: "120.50" }],
    ["4,475,000", "LBP", { ok: true, amount: "4475000" }],
    ["5000.00", "LBP", { ok: true, amount: "5000" }],
    ["99999999.99", "USD", { ok: true, amount: "99999999.99" }],
    ["9999999999", "LBP", { ok: true, amount: "9999999999" }],
  ] as const)("takes %j in %s", (typed, currency, outcome) => {
    expect(readOpeningFloat(typed, currency)).toEqual(outcome);
  });

  it.each([
    ["1e9", "USD", "notNumber"],
    ["abc", "USD", "notNumber"],
    ["12abc", "LBP", "notNumber"],
    ["$100", "USD", "notNumber"],
    ["1,25", "USD", "notNumber"],
    ["-0", "USD", "negative"],
    ["−5", "LBP", "negative"],
    ["-x", "USD", "notNumber"],
    ["12.345", "USD", "tooManyDecimals"],
    ["12.50", "LBP", "notWholeLira"],
    ["100000000", "USD", "tooLarge"],
    ["10000000000", "LBP", "tooLarge"],
  ] as const)("refuses %j in %s as %s", (typed, currency, refusal) => {
    expect(readOpeningFloat(typed, currency)).toEqual({ ok: false, refusal });
  });
});

describe("the float check", () => {
  it("offers the move from or to the safe by the difference's sign, and none without a safe", () => {
    expect(floatMove({ difference: "20.00", vaultName: "Main safe" })).toEqual({ kind: "fromSafe", amount: "20.00" });
    expect(floatMove({ difference: "-475000", vaultName: "Main safe" })).toEqual({ kind: "toSafe", amount: "475000" });
    expect(floatMove({ difference: "-5.00", vaultName: null })).toEqual({ kind: "noSafe", amount: "5.00" });
  });

  it("asks about dollars first, then lira where the business offers it", () => {
    expect(floatCheckCurrencies(true)).toEqual(["USD", "LBP"]);
    expect(floatCheckCurrencies(false)).toEqual(["USD"]);
  });
});

describe("needing a shift", () => {
  it("takes the server's answer once given, else the stored shift", () => {
    expect(shiftInForce(undefined, "shf_stored")).toBe("shf_stored");
    expect(shiftInForce(null, "shf_stored")).toBeNull();
    expect(shiftInForce({ id: "shf_new" }, null)).toBe("shf_new");
  });
});
