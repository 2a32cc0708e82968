// Each rounding rule of the money arithmetic against a slow reference written
// here with plain integers: the candidates on either side of the exact value
// are compared by distance, so an off-by-one cent shows as a counterexample.
import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { divideRounded } from "./decimal.js";
import { liraToUsdFloor, usdToLira } from "./currency.js";
import { convertLiraDue, roundToStep } from "./cash-rounding.js";

/** The integers just below and just above n / d (d > 0), with the remainder's distance doubled. */
function around(n: number, d: number): { below: number; above: number; twiceRest: number } {
  // A guess from floating point, then corrected by plain integer comparisons.
  let below = Math.trunc(n / d);
  while (below * d > n) below -= 1;
  while ((below + 1) * d <= n) below += 1;
  return { below, above: below + 1, twiceRest: 2 * (n - below * d) };
}

function halfAwayReference(n: number, d: number): number {
  const { below, above, twiceRest } = around(n, d);
  if (twiceRest === 0) return below;
  if (twiceRest < d) return below;
  if (twiceRest > d) return above;
  return n < 0 ? below : above;
}

const cents = (text: string) => Number(text.replace(".", ""));
const rates = fc.integer({ min: 1, max: 150_000 });

describe("rounding rules against a plain-integer reference", () => {
  it("half away from zero", () => {
    fc.assert(
      fc.property(fc.integer({ min: -2_000_000, max: 2_000_000 }), fc.integer({ min: 1, max: 5000 }), (n, d) => {
        expect(Number(divideRounded(BigInt(n), BigInt(d)))).toBe(halfAwayReference(n, d));
      }),
    );
  });

  it("half away from zero: dollars to lira", () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 10_000_000 }), rates, fc.integer({ min: 0, max: 9999 }), (c, whole, frac) => {
        // c cents at a rate of whole.frac: lira = c · (whole · 10⁴ + frac) / 10⁶.
        const rateUnits = whole * 10_000 + frac;
        const rate = `${whole}.${String(frac).padStart(4, "0")}`;
        const exact = BigInt(c) * BigInt(rateUnits);
        const reference = (exact * 2n + 1_000_000n) / 2_000_000n;
        expect(usdToLira((c / 100).toFixed(2), rate)).toBe(reference.toString());
      }),
    );
  });

  it("floor toward minus infinity: the dollar mirror of lira", () => {
    fc.assert(
      fc.property(fc.integer({ min: -50_000_000, max: 500_000_000 }), rates, (lira, rate) => {
        const { below } = around(lira * 100, rate);
        expect(cents(liraToUsdFloor(String(lira), `${rate}.0000`))).toBe(below);
      }),
    );
  });

  it("truncation toward zero: a lira due in dollars", () => {
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 500_000_000 }), fc.integer({ min: 0, max: 9 }), rates, (lira, tenth, rate) => {
        // lira.tenth at the rate: cents = lira.tenth · 100 / rate, toward zero.
        const { below } = around(lira * 1000 + tenth * 100, rate * 10);
        expect(cents(convertLiraDue(`${lira}.${tenth}`, "USD", `${rate}.0000`))).toBe(below);
      }),
    );
  });

  it("to a step: nearest with an exact half down unless ties up, and up and down", () => {
    const steps = fc.constantFrom(1, 5, 25, 100, 250, 1000, 5000);
    const modes = fc.constantFrom<"nearest" | "up" | "down">("nearest", "up", "down");
    fc.assert(
      fc.property(fc.integer({ min: 0, max: 5_000_000 }), steps, modes, fc.boolean(), (amount, step, mode, tiesUp) => {
        const { below, above, twiceRest } = around(amount, step);
        let multiple: number;
        if (twiceRest === 0 || mode === "down") multiple = below;
        else if (mode === "up") multiple = above;
        else if (twiceRest === step) multiple = tiesUp ? above : below;
        else multiple = twiceRest > step ? above : below;
        // The same amount and step in cents, so the step's decimals are exercised too.
        expect(roundToStep(String(amount), { step: String(step), mode }, tiesUp)).toBe(String(multiple * step));
        expect(roundToStep((amount / 100).toFixed(2), { step: (step / 100).toFixed(2), mode }, tiesUp)).toBe(
          ((multiple * step) / 100).toFixed(2),
        );
      }),
    );
  });
});
