// Exact decimal numbers for money, rates and quantities. An amount is decimal
// text between functions and a pair of an unbounded integer and a scale (the
// digits after the point) inside them; no sum of money goes through binary
// floating point. The products of amounts and rates outgrow 128 bits, hence
// BigInt.
import { refuse, type TextValue } from "./errors.js";

export interface Decimal {
  units: bigint;
  scale: number;
}

/** What a value is, for the sentences that refuse it ("amount", "exchange rate", ...). */
export type ValueLabel =
  | "amount"
  | "amountDue"
  | "dollarAmount"
  | "liraAmount"
  | "exchangeRate"
  | "quantity"
  | "unitPrice"
  | "step"
  | "taxRate"
  | "total"
  | "count";

export function labelText(label: ValueLabel): TextValue {
  return { key: `money.label.${label}` };
}

const DECIMAL = /^([+-]?)(\d+(?:\.\d+)?|\.\d+)$/;

// Powers of ten are asked for on every operation; the small ones are kept.
const POWERS: bigint[] = Array.from({ length: 48 }, (_, i) => 10n ** BigInt(i));

export function pow10(n: number): bigint {
  return POWERS[n] ?? 10n ** BigInt(n);
}

/** Reads decimal text: an optional sign, then digits with optional decimals, or a point and digits. */
export function parseDecimal(text: string, label: ValueLabel): Decimal {
  const match = typeof text === "string" ? DECIMAL.exec(text.trim()) : null;
  if (!match) refuse("money.error.notDecimal", { label: labelText(label), text: String(text) });
  const [, sign, body] = match as unknown as [string, string, string];
  const point = body.indexOf(".");
  const digits = point < 0 ? body : body.slice(0, point) + body.slice(point + 1);
  const units = BigInt(digits === "" ? "0" : digits);
  return { units: sign === "-" ? -units : units, scale: point < 0 ? 0 : body.length - point - 1 };
}

/** Integer division rounding half away from zero. */
export function divideRounded(numerator: bigint, denominator: bigint): bigint {
  if (denominator === 0n) throw new RangeError("division by zero");
  if (denominator < 0n) return divideRounded(-numerator, -denominator);
  if (numerator < 0n) return -divideRounded(-numerator, denominator);
  return (2n * numerator + denominator) / (2n * denominator);
}

/** Integer division rounding toward minus infinity. */
export function divideFloor(numerator: bigint, denominator: bigint): bigint {
  if (denominator < 0n) return divideFloor(-numerator, -denominator);
  const q = numerator / denominator;
  return numerator % denominator !== 0n && numerator < 0n ? q - 1n : q;
}

/** Integer division rounding toward plus infinity. */
export function divideCeil(numerator: bigint, denominator: bigint): bigint {
  return -divideFloor(-numerator, denominator);
}

/** The same value at a larger scale. */
export function rescaleUp(value: Decimal, scale: number): bigint {
  return value.units * pow10(scale - value.scale);
}

/** The value at `scale` decimals, rounded half away from zero when digits are dropped. */
export function roundToScale(value: Decimal, scale: number): bigint {
  return value.scale <= scale ? rescaleUp(value, scale) : divideRounded(value.units, pow10(value.scale - scale));
}

/** Writes units at a scale as decimal text ("-0.05", "12.00", "895000"). */
export function unitsToText(units: bigint, scale: number): string {
  const negative = units < 0n;
  const digits = (negative ? -units : units).toString().padStart(scale + 1, "0");
  const whole = digits.slice(0, digits.length - scale);
  const text = scale > 0 ? `${whole}.${digits.slice(digits.length - scale)}` : whole;
  return negative ? `-${text}` : text;
}

export function decimalToText(value: Decimal): string {
  return unitsToText(value.units, value.scale);
}

/** Parses, then brings to cents (half away from zero beyond two decimals). */
export function toCents(text: string, label: ValueLabel): bigint {
  return roundToScale(parseDecimal(text, label), 2);
}

export function centsToText(cents: bigint): string {
  return unitsToText(cents, 2);
}

/** A number as decimal text, in its shortest exact form, never with an exponent. */
export function numberToDecimal(value: number, label: ValueLabel): string {
  if (typeof value !== "number" || !Number.isFinite(value) || Math.abs(value) >= 1e21) {
    refuse("money.error.notFinite", { label: labelText(label), value: String(value) });
  }
  const shortest = String(value);
  if (!/e/i.test(shortest)) return shortest;
  return value.toFixed(20).replace(/0+$/, "").replace(/\.$/, "");
}

/** Text or a number, as a decimal. */
export function toDecimal(value: string | number, label: ValueLabel): Decimal {
  return parseDecimal(typeof value === "number" ? numberToDecimal(value, label) : value, label);
}

/** A number written with exactly `decimals` decimals, rounded half away from zero on its decimal form. */
export function fixedText(value: number | string, decimals: number, label: ValueLabel): string {
  return unitsToText(roundToScale(toDecimal(value, label), decimals), decimals);
}

function common(a: Decimal, b: Decimal): [bigint, bigint, number] {
  const scale = Math.max(a.scale, b.scale);
  return [rescaleUp(a, scale), rescaleUp(b, scale), scale];
}

export function compareDecimal(a: string, b: string): -1 | 0 | 1 {
  return compareValues(parseDecimal(a, "amount"), parseDecimal(b, "amount"));
}

export function compareValues(a: Decimal, b: Decimal): -1 | 0 | 1 {
  const [x, y] = common(a, b);
  return x > y ? 1 : x < y ? -1 : 0;
}

export function subtractDecimal(a: string, b: string): string {
  return decimalToText(subtractValues(parseDecimal(a, "amount"), parseDecimal(b, "amount")));
}

export function subtractValues(a: Decimal, b: Decimal): Decimal {
  const [x, y, scale] = common(a, b);
  return { units: x - y, scale };
}

export function addValues(a: Decimal, b: Decimal): Decimal {
  const [x, y, scale] = common(a, b);
  return { units: x + y, scale };
}

export function multiplyValues(a: Decimal, b: Decimal): Decimal {
  return { units: a.units * b.units, scale: a.scale + b.scale };
}

export function sumValues(values: readonly Decimal[]): Decimal {
  let scale = 0;
  for (const value of values) if (value.scale > scale) scale = value.scale;
  let units = 0n;
  for (const value of values) units += value.scale === scale ? value.units : value.units * pow10(scale - value.scale);
  return { units, scale };
}

export function minValue(a: Decimal, b: Decimal): Decimal {
  return compareValues(a, b) <= 0 ? a : b;
}

export function maxValue(a: Decimal, b: Decimal): Decimal {
  return compareValues(a, b) >= 0 ? a : b;
}

export function isZero(value: Decimal): boolean {
  return value.units === 0n;
}

export function signOf(value: Decimal): -1 | 0 | 1 {
  return value.units > 0n ? 1 : value.units < 0n ? -1 : 0;
}

export function absValue(value: Decimal): Decimal {
  return value.units < 0n ? { units: -value.units, scale: value.scale } : value;
}

export const ZERO: Decimal = { units: 0n, scale: 0 };

/** The value as the nearest number, for callers that keep numbers (the server's cart). */
export function valueToNumber(value: Decimal): number {
  return Number(decimalToText(value));
}

/** Drops trailing zeros after the point ("2.500" → "2.5", "3.000" → "3"). */
export function trimZeros(text: string): string {
  return text.includes(".") ? text.replace(/0+$/, "").replace(/\.$/, "") : text;
}
