import { describe, expect, it } from "vitest";
import {
  centsToText,
  compareDecimal,
  divideRounded,
  fixedText,
  numberToDecimal,
  parseDecimal,
  subtractDecimal,
  toCents,
} from "../../../../contract/rules/decimal";
import { liraLineTotal, liraScaled, liraToUsdFloor, rateText, usdToLira, valueInUsdCents } from "../../../../contract/rules/currency";
import {
  DEFAULT_CASH_ROUNDING,
  type CashRoundingConfig,
  cashRoundedLira,
  cashRoundedTotalLbp,
  convertLiraDue,
  dueInCurrency,
  liraDueInCurrency,
  pickRule,
  plainDueInCurrency,
  roundToStep,
  roundingStepProblem,
  ruleApplies,
  usdValueOfLiraTotal,
} from "../../../../contract/rules/cash-rounding";
import { TillRuleError } from "../../../../contract/rules/errors";

const RATE = "89500.0000";

function refusalOf(work: () => unknown): TillRuleError {
  try {
    work();
  } catch (error) {
    if (error instanceof TillRuleError) return error;
    throw error;
  }
  throw new Error("no refusal");
}

describe("decimal text", () => {
  it.each([
    ["12.50", 1250n, 2],
    [" -0.05 ", -5n, 2],
    ["+.5", 5n, 1],
    ["007", 7n, 0],
  ])("parses %j", (text, units, scale) => {
    expect(parseDecimal(text, "amount")).toEqual({ units, scale });
  });

  it.each(["", "1.", "1e5", "12,50", "--1", "0x10", "1.2.3"])("refuses %j naming the value", (text) => {
    expect(() => parseDecimal(text, "exchangeRate")).toThrow(`exchange rate is not a decimal string (${text})`);
  });

  it("rounds half away from zero on both sides", () => {
    expect([divideRounded(5n, 2n), divideRounded(-5n, 2n), divideRounded(4n, 3n), divideRounded(-7n, 2n)]).toEqual([3n, -3n, 1n, -4n]);
  });

  it("brings text to cents and back", () => {
    expect([toCents("12.345", "amount"), toCents("-12.345", "amount"), toCents("3", "amount")]).toEqual([1235n, -1235n, 300n]);
    expect([centsToText(-5n), centsToText(1200n), centsToText(0n)]).toEqual(["-0.05", "12.00", "0.00"]);
  });

  it("writes numbers without exponents, refusing what is not finite or too large", () => {
    expect(numberToDecimal(1e-7, "amount")).toBe("0.0000001");
    expect(numberToDecimal(12.5, "amount")).toBe("12.5");
    expect(numberToDecimal(1e20, "amount")).toBe("100000000000000000000");
    expect(() => numberToDecimal(1e21, "amount")).toThrow("amount is not a finite number in range (1e+21)");
    expect(() => numberToDecimal(Number.NaN, "quantity")).toThrow("quantity is not a finite number in range (NaN)");
  });

  it("rounds a number's decimal form, not its binary one", () => {
    // (1.005).toFixed(2) gives "1.00": the double just below 1.005.
    expect(fixedText(1.005, 2, "amount")).toBe("1.01");
    expect(rateText(89500)).toBe("89500.0000");
  });

  it("compares and subtracts at the larger scale", () => {
    expect([compareDecimal("1.10", "1.1"), compareDecimal("2", "1.999"), compareDecimal("-1", "0")]).toEqual([0, 1, -1]);
    expect(subtractDecimal("20", "12.34")).toBe("7.66");
  });
});

describe("conversions", () => {
  it("turns a cent into lira and a lira amount into its dollar mirror", () => {
    expect(usdToLira("0.01", RATE)).toBe("895");
    expect(liraToUsdFloor("895", RATE)).toBe("0.01");
    expect(liraToUsdFloor("894", RATE)).toBe("0.00");
    expect(liraToUsdFloor("-1", RATE)).toBe("-0.01");
  });

  it("prices a lira line and values a tender in cents", () => {
    expect(liraLineTotal("15000", "1.234")).toBe("18510");
    expect(() => liraLineTotal("150.5", "1")).toThrow("lira amount must be whole lira (150.5)");
    expect(valueInUsdCents("685000", "LBP", RATE)).toBe(765n);
    expect(valueInUsdCents("12.345", "USD", RATE)).toBe(1235n);
  });

  it("holds lira at scale 10 and refuses more decimals", () => {
    expect(liraScaled("1.5", "USD", RATE)).toBe(134250n * 10n ** 10n);
    expect(() => liraScaled("1.12345678901", "LBP", RATE)).toThrow("A lira amount has too many decimals (1.12345678901)");
    expect(() => liraScaled("1.1234567", "USD", RATE)).toThrow("A dollar amount or rate has too many decimals (1.1234567 at 89500.0000)");
    expect(() => valueInUsdCents("1000", "LBP", "0.0000")).toThrow("The exchange rate must be more than zero (0.0000)");
  });

  it("converts a lira due: whole lira with an exact half down, dollars truncated", () => {
    expect(convertLiraDue("100.5", "LBP", RATE)).toBe("100");
    expect(convertLiraDue("100.5000000001", "LBP", RATE)).toBe("101");
    expect(convertLiraDue("500000", "USD", RATE)).toBe("5.58");
  });

  it("shows a lira-priced cart's dollars as its lira total's worth", () => {
    expect(usdValueOfLiraTotal(5.59, 500000, 89500, "LBP")).toBe(5.58);
    expect(usdValueOfLiraTotal(5.59, 500000, 89500, "USD")).toBe(5.59);
    expect(usdValueOfLiraTotal(5.59, 0, 89500, "LBP")).toBe(5.59);
  });
});

describe("cash rounding", () => {
  const nearest5000 = { step: "5000", mode: "nearest" } as const;
  it.each([
    ["2502500", nearest5000, false, "2500000"],
    ["2502500", nearest5000, true, "2505000"],
    ["2502501", nearest5000, false, "2505000"],
    ["12.345", { step: "0.01", mode: "down" }, false, "12.34"],
    ["12.345", { step: "0.01", mode: "up" }, false, "12.35"],
    ["12.3", { step: "0.05", mode: "nearest" }, false, "12.30"],
    ["0", nearest5000, false, "0"],
  ] as const)("rounds %s to %j (ties up %s) as %s", (amount, rule, tiesUp, expected) => {
    expect(roundToStep(amount, rule, tiesUp)).toBe(expected);
  });

  it("refuses a negative amount and a step of zero", () => {
    expect(() => roundToStep("-1", nearest5000)).toThrow("Cannot round a negative amount due (-1)");
    expect(() => roundToStep("1", { step: "0", mode: "up" })).toThrow("The rounding step must be more than zero (0)");
  });

  it("picks the shop's rule by currency and method, the plain one otherwise", () => {
    const config: CashRoundingConfig = { rules: { LBP: { step: "1000", mode: "up", enabled: false } }, tenders: "cash" };
    expect(pickRule(config, "LBP")).toEqual({ step: "1", mode: "nearest" });
    expect(pickRule(DEFAULT_CASH_ROUNDING, "LBP").step).toBe("5000");
    expect([
      ruleApplies(config, "cash"),
      ruleApplies(config, "card"),
      ruleApplies({ ...config, tenders: "cash_and_card" }, "card"),
      ruleApplies({ ...config, tenders: "cash_and_card" }, "cod"),
    ]).toEqual([true, false, true, false]);
  });

  it("gives a dollar due in lira exactly, then rounded by the shop", () => {
    expect(dueInCurrency("10.00", "LBP", RATE, "cash", DEFAULT_CASH_ROUNDING)).toBe("895000");
    expect(dueInCurrency("10.03", "LBP", RATE, "cash", DEFAULT_CASH_ROUNDING)).toBe("900000");
    expect(plainDueInCurrency("10.03", "LBP", RATE)).toBe("897685");
    expect(dueInCurrency("10.03", "LBP", RATE, "card", DEFAULT_CASH_ROUNDING)).toBe("897685");
    expect(() => dueInCurrency("10.035", "USD", RATE, "cash", DEFAULT_CASH_ROUNDING)).toThrow(
      "An amount due in dollars has at most two decimals (10.035)",
    );
  });

  it("gives a lira due in either currency", () => {
    expect(liraDueInCurrency("2502500", "LBP", RATE, "cash", DEFAULT_CASH_ROUNDING)).toBe("2500000");
    expect(liraDueInCurrency("500000", "USD", RATE, "cash", DEFAULT_CASH_ROUNDING)).toBe("5.58");
    expect(liraDueInCurrency("2502500", "LBP", RATE, "card", DEFAULT_CASH_ROUNDING)).toBe("2502500");
  });

  it("shows a cart's lira total rounded for cash", () => {
    expect(cashRoundedLira(10.03, 897685, 89500, DEFAULT_CASH_ROUNDING)).toBe(900000);
    expect(cashRoundedLira(10.03, 897685, null, DEFAULT_CASH_ROUNDING)).toBe(897685);
    expect(cashRoundedTotalLbp(10.03, 897685, 89500, "USD", DEFAULT_CASH_ROUNDING, false)).toBe(897685);
    expect(cashRoundedTotalLbp(10.03, 897685, 89500, "USD", DEFAULT_CASH_ROUNDING, true)).toBe(900000);
    expect(cashRoundedTotalLbp(27.96, 2502500, 89500, "LBP", DEFAULT_CASH_ROUNDING, true)).toBe(2500000);
  });

  it.each([
    ["5000", "LBP", null],
    ["0.5", "LBP", "money.rounding.liraStepRange"],
    ["2000000", "LBP", "money.rounding.liraStepRange"],
    ["0.05", "USD", null],
    ["0.005", "USD", "money.rounding.dollarStepRange"],
    ["11", "USD", "money.rounding.dollarStepRange"],
    ["0", "USD", "money.rounding.stepNotPositive"],
    ["1.23456", "USD", "money.rounding.stepFormat"],
    ["-1", "LBP", "money.rounding.stepFormat"],
  ] as const)("the settings page judges step %s for %s", (step, currency, problem) => {
    expect(roundingStepProblem(step, currency)).toBe(problem);
  });

  it("carries the dictionary key and values of each refusal", () => {
    const error = refusalOf(() => parseDecimal("x", "amountDue"));
    expect(error).toBeInstanceOf(TillRuleError);
    expect(error.key).toBe("money.error.notDecimal");
    const t = (key: string, params?: Record<string, string | number>) => `${key}|${JSON.stringify(params ?? {})}`;
    expect(error.translated(t)).toBe('money.error.notDecimal|{"label":"money.label.amountDue|{}","text":"x"}');
  });
});

describe("refusals in the cashier's language", () => {
  it("translates the sentence and the value it names", async () => {
    const { i18n } = await import("../../platform/i18n");
    const error = refusalOf(() => parseDecimal("abc", "exchangeRate"));
    expect(error.translated(i18n.getFixedT("fr", "pos"))).toBe("taux de change n'est pas un nombre décimal (abc)");
    expect(error.translated(i18n.getFixedT("ar", "pos"))).toBe("\u2068سعر الصرف\u2069 ليس رقماً عشرياً (\u2068abc\u2069)");
  });
});
