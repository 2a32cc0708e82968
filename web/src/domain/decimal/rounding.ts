// The roundings the back office's figures are written with, on exact
// decimals. Three rules meet in the same pages and differ only on a tie:
// "half up" sends the half up the number line (the value times 100 rounded to
// the nearest whole number: -0.125 becomes -0.12), "half away from zero"
// sends it away from zero (-0.125 becomes -0.13), and a ratio of whole cents
// rounded half up (a refund's share of a line) is the first rule on integers.
import { type Decimal, divideFloor, divideRounded, pow10, rescaleUp, unitsToText } from "../../../../contract/rules/decimal";

export type RoundingMode = "halfUp" | "halfAwayFromZero";

/** numerator ÷ denominator as a whole number, a tie going the way `mode` says. */
export function divideToWhole(numerator: bigint, denominator: bigint, mode: RoundingMode): bigint {
  if (denominator === 0n) throw new RangeError("division by zero");
  if (mode === "halfAwayFromZero") return divideRounded(numerator, denominator);
  return divideFloor(2n * numerator + denominator, 2n * denominator);
}

/** The value at `scale` decimals; digits beyond it are dropped by `mode`. */
export function roundDecimal(value: Decimal, scale: number, mode: RoundingMode): Decimal {
  if (value.scale <= scale) return { units: rescaleUp(value, scale), scale };
  return { units: divideToWhole(value.units, pow10(value.scale - scale), mode), scale };
}

/** The value in cents, half up: the rule of journal lines, allocations and remittances. */
export function roundCentsHalfUp(value: Decimal): Decimal {
  return roundDecimal(value, 2, "halfUp");
}

/** a ÷ b at `scale` decimals, rounded by `mode` from the exact quotient; null when b is zero. */
export function divideDecimal(a: Decimal, b: Decimal, scale: number, mode: RoundingMode): Decimal | null {
  if (b.units === 0n) return null;
  // a.units/10^a.scale ÷ b.units/10^b.scale, counted in units of 10^-scale.
  const shift = scale + b.scale - a.scale;
  const numerator = shift >= 0 ? a.units * pow10(shift) : a.units;
  const denominator = shift >= 0 ? b.units : b.units * pow10(-shift);
  return { units: divideToWhole(numerator, denominator, mode), scale };
}

/** The value written with exactly `scale` decimals ("27.00", "-0.12"), rounded by `mode`. */
export function fixedDecimalText(value: Decimal, scale: number, mode: RoundingMode): string {
  return unitsToText(roundDecimal(value, scale, mode).units, scale);
}
