import { describe, expect, it } from "vitest";
import { calculatorConversions, calculatorKey, evaluateExpression, showsResult } from "./calculator";

describe("the calculator", () => {
  it.each([
    ["12.5%", "0.125"],
    ["2+3×4", "14"],
    ["2+3x4", null],
    ["(2+3)*4", "20"],
    ["10÷4", "2.5"],
    ["7−10", "-3"],
    ["-(-2)", "2"],
    ["50%%", "0.005"],
    ["200*10%", "20"],
    ["0.1+0.2", "0.3"],
    ["1,5*2", "3"],
    [" 1 + 1 ", "2"],
    ["1/3", "0.333333333333"],
    ["2/3", "0.666666666667"],
    ["1/7*7", "1"],
    ["123456789012345", "123456789012000"],
    [".5+5.", "5.5"],
  ])("evaluates %j to %j", (expression, value) => {
    expect(evaluateExpression(expression)?.value ?? null).toBe(value);
  });

  it.each(["(1+2", "1+", "1..2", "1.2.3", "2**3", "1/0", "", "()", "4(2)", "abc"])("gives no answer for %j", (expression) => {
    expect(evaluateExpression(expression)).toBeNull();
  });

  it("shows at most ten decimals, and hides the result when the expression already is it", () => {
    expect(evaluateExpression("1/3000000")).toEqual({ value: "0.000000333333333333", shown: "0.0000003333" });
    expect(showsResult("14", evaluateExpression("14"))).toBe(false);
    expect(showsResult("2+12", evaluateExpression("2+12"))).toBe(true);
  });

  it("types, deletes, clears and evaluates from keys, ignoring modified ones", () => {
    let expression = "";
    for (const key of ["1", "2", ",", "5", "x", "2", "Backspace", "4", "Enter"]) expression = calculatorKey(expression, { key }).expression;
    expect(expression).toBe("50");
    expect(calculatorKey("12", { key: "c" }).expression).toBe("");
    expect(calculatorKey("12", { key: "c", ctrlKey: true })).toEqual({ expression: "12", handled: false });
    expect(calculatorKey("1+", { key: "Enter" }).expression).toBe("1+");
    expect(calculatorKey("9", { key: "00" }).expression).toBe("900");
    expect(calculatorKey("9", { key: "q" })).toEqual({ expression: "9", handled: false });
  });

  it("converts the answer both ways where each comes to something", () => {
    expect(calculatorConversions("10", 89500)).toEqual([{ from: "USD", amount: "10", converted: "895000" }]);
    expect(calculatorConversions("895000", 89500)).toEqual([
      { from: "USD", amount: "895000", converted: "80102500000" },
      { from: "LBP", amount: "895000", converted: "10.00" },
    ]);
    expect(calculatorConversions("0.000001", 89500)).toEqual([]);
    expect(calculatorConversions("10", 0)).toEqual([]);
  });
});
