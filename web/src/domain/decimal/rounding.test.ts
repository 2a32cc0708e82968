import { describe, expect, it } from "vitest";
import fc from "fast-check";
import {
  type Decimal,
  type RoundingMode,
  decimalToText,
  divideDecimal,
  divideToWhole,
  fixedDecimalText,
  multiplyValues,
  parseDecimal,
  roundCentsHalfUp,
  subtractValues,
  unitsToText,
} from ".";

const d = (text: string): Decimal => parseDecimal(text, "amount");

describe("exact arithmetic in cents", () => {
  it("writes 12 × 2.50 × 0.9 as 27.00", () => {
    const total = multiplyValues(multiplyValues(d("12"), d("2.50")), d("0.9"));
    expect(fixedDecimalText(total, 2, "halfUp")).toBe("27.00");
  });

  it("rounds the values a float multiplies wrongly, as their decimals say", () => {
    // Math.round(1.005 * 100) / 100 gives 1 and Math.round(2.675 * 100) / 100 gives 2.67.
    expect(decimalToText(roundCentsHalfUp(d("1.005")))).toBe("1.01");
    expect(decimalToText(roundCentsHalfUp(d("2.675")))).toBe("2.68");
  });
});

describe("roundings by their rule", () => {
  it.each<[string, string, string]>([
    // value, half up, half away from zero
    ["0.125", "0.13", "0.13"],
    ["-0.125", "-0.12", "-0.13"],
    ["-1.005", "-1.00", "-1.01"],
    ["0.124", "0.12", "0.12"],
    ["-0.126", "-0.13", "-0.13"],
    ["-0.005", "0.00", "-0.01"],
    ["7", "7.00", "7.00"],
  ])("%s to cents: %s half up, %s half away from zero", (value, halfUp, awayFromZero) => {
    expect(fixedDecimalText(d(value), 2, "halfUp")).toBe(halfUp);
    expect(fixedDecimalText(d(value), 2, "halfAwayFromZero")).toBe(awayFromZero);
  });

  it.each<[bigint, bigint, bigint, bigint]>([
    [5n, 2n, 3n, 3n],
    [-5n, 2n, -2n, -3n],
    [-7n, 2n, -3n, -4n],
    [7n, -2n, -3n, -4n],
    [-7n, -2n, 4n, 4n],
    [10n, 3n, 3n, 3n],
    [-10n, 3n, -3n, -3n],
  ])("%d ÷ %d is %d half up and %d half away from zero", (n, den, halfUp, away) => {
    expect(divideToWhole(n, den, "halfUp")).toBe(halfUp);
    expect(divideToWhole(n, den, "halfAwayFromZero")).toBe(away);
  });

  it("refuses a division by zero", () => {
    for (const mode of ["halfUp", "halfAwayFromZero"] as RoundingMode[]) expect(() => divideToWhole(1n, 0n, mode)).toThrow(RangeError);
    expect(divideDecimal(d("1"), d("0.00"), 2, "halfUp")).toBeNull();
  });
});

describe("the figures the pages compute", () => {
  it("shares a line's cents over its quantity so partial returns add up, a negative half going up", () => {
    // P(q) = round(cents × q ÷ quantity), half up on whole cents.
    const share = (cents: bigint, q: bigint, quantity: bigint) => divideToWhole(cents * q, quantity, "halfUp");
    const refunds = [1n, 2n, 3n].map((q) => share(1000n, q, 3n) - share(1000n, q - 1n, 3n));
    expect(refunds.map((cents) => unitsToText(cents, 2))).toEqual(["3.33", "3.34", "3.33"]);
    expect(share(-5n, 1n, 2n)).toBe(-2n);
  });

  it("turns lira into dollars half up to cents, and dollars into lira at a rate", () => {
    expect(decimalToText(divideDecimal(d("1000000"), d("89500"), 2, "halfUp")!)).toBe("11.17");
    expect(decimalToText(divideDecimal(d("44750"), d("89500"), 2, "halfUp")!)).toBe("0.50");
    // A remittance of $1,000.00 from a lira box at 89,500.
    expect(decimalToText(roundCentsHalfUp(multiplyValues(d("1000.00"), d("89500"))))).toBe("89500000.00");
  });

  it("converts cents through a rate R of s decimals, away from zero on a tie", () => {
    // rate 89,500.5 is R = 895005 at s = 1: lira cents → dollar cents = round(lbp × 10^s ÷ R).
    const toUsdCents = (lbpCents: bigint) => divideToWhole(lbpCents * 10n, 895005n, "halfAwayFromZero");
    expect(toUsdCents(8950050000n)).toBe(100000n);
    expect(toUsdCents(-447502n)).toBe(-5n);
    expect(toUsdCents(447502n)).toBe(5n);
  });

  it("writes a deal rate with all six decimals, half away from zero", () => {
    const rate = (lira: string, dollars: string) => unitsToText(divideDecimal(d(lira), d(dollars), 6, "halfAwayFromZero")!.units, 6);
    expect(rate("89500000.00", "1000.00")).toBe("89500.000000");
    expect(rate("100000", "3")).toBe("33333.333333");
    expect(rate("200000", "3")).toBe("66666.666667");
    expect(rate("-0.0000005", "1")).toBe("-0.000001");
  });

  it("divides values of more decimals than the answer keeps", () => {
    expect(decimalToText(divideDecimal(d("1.234567"), d("2"), 2, "halfUp")!)).toBe("0.62");
    expect(decimalToText(divideDecimal(d("-1.25"), d("0.5"), 0, "halfUp")!)).toBe("-2");
    expect(decimalToText(subtractValues(d("0.30"), d("0.1")))).toBe("0.20");
  });
});

describe("the tie rules against a reference by distance", () => {
  // The whole numbers on either side of n / d, chosen by plain comparison of
  // doubled remainders: the nearer wins, a tie goes up or away from zero.
  function reference(n: bigint, den: bigint, mode: RoundingMode): bigint {
    const [num, d] = den < 0n ? [-n, -den] : [n, den];
    let below = num / d;
    if (below * d > num) below -= 1n;
    const twiceRest = 2n * (num - below * d);
    if (twiceRest < d) return below;
    if (twiceRest > d) return below + 1n;
    return mode === "halfUp" || below >= 0n ? below + 1n : below;
  }

  const numerators = fc.bigInt({ min: -(10n ** 20n), max: 10n ** 20n });
  const denominators = fc.bigInt({ min: -(10n ** 8n), max: 10n ** 8n }).filter((d) => d !== 0n);

  it.each<RoundingMode>(["halfUp", "halfAwayFromZero"])("%s rounds every quotient to its nearest whole number", (mode) => {
    fc.assert(
      fc.property(numerators, denominators, (n, den) => {
        expect(divideToWhole(n, den, mode)).toBe(reference(n, den, mode));
      }),
      { numRuns: 2000 },
    );
  });

  it("keeps the ties that decide between the rules", () => {
    fc.assert(
      fc.property(fc.bigInt({ min: -(10n ** 12n), max: 10n ** 12n }), (k) => {
        // (2k + 1) / 2 is a tie for every k.
        expect(divideToWhole(2n * k + 1n, 2n, "halfUp")).toBe(reference(2n * k + 1n, 2n, "halfUp"));
        expect(divideToWhole(2n * k + 1n, 2n, "halfAwayFromZero")).toBe(reference(2n * k + 1n, 2n, "halfAwayFromZero"));
      }),
    );
  });
});
