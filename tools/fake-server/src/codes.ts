// The codes a till scans, as the server reads them: GTIN check digits
// (EAN-13, UPC-A, GTIN-14), GS1 element strings by the rule the page reads
// them with, looked up as the server files a pack, and in-store scale labels
// carrying a weight or a price.
import { isValidGtin, parseGs1 } from "../../../contract/rules/gs1.js";

/** The GS1 mod-10 check digit of the digits before it. */
export function checkDigit(body: string): string {
  let sum = 0;
  for (let i = 0; i < body.length; i++) {
    const fromRight = body.length - 1 - i;
    sum += Number(body[i]) * (fromRight % 2 === 0 ? 3 : 1);
  }
  return String((10 - (sum % 10)) % 10);
}

export function withCheckDigit(body: string): string {
  return body + checkDigit(body);
}

export interface Gs1Reading {
  gtin: string;
  /** The GTIN as shops file it: 13 digits for an EAN-13, 12 for a UPC-A. */
  candidates: string[];
  expiry: string | null;
  lot: string | null;
  serial: string | null;
}

/** A scanned GS1 element string, or null when the text is not one (or names no valid GTIN). */
export function readGs1(scan: string, today = new Date()): Gs1Reading | null {
  const parsed = parseGs1(scan, today.getUTCFullYear());
  if (!parsed) return null;
  const { gtin } = parsed;
  const candidates = [gtin, gtin.slice(1), gtin.slice(2)].filter((_, i) => i === 0 || gtin.startsWith("0".repeat(i)));
  return { gtin, candidates, expiry: parsed.expiry, lot: parsed.lot, serial: parsed.serial };
}

export interface ScaleLabelFormat {
  prefixes: string[];
  itemCodeDigits: number;
  kind: "weight" | "price";
  valueCheckDigit: boolean;
}

export interface ScaleLabelReading {
  itemCode: string;
  kind: "weight" | "price";
  /** Kilograms with three decimals, or dollars with two. */
  value: string;
}

export function valueDigitsOf(format: ScaleLabelFormat): number {
  return 13 - 2 - format.itemCodeDigits - (format.valueCheckDigit ? 1 : 0) - 1;
}

function decimalText(digits: string, decimals: number): string {
  const n = Number(digits);
  return (n / 10 ** decimals).toFixed(decimals);
}

export function readScaleLabel(code: string, formats: readonly ScaleLabelFormat[]): ScaleLabelReading | null {
  if (!/^\d{13}$/.test(code) || !isValidGtin(code)) return null;
  const format = formats.find((f) => f.prefixes.includes(code.slice(0, 2)));
  if (!format) return null;
  const itemCode = code.slice(2, 2 + format.itemCodeDigits);
  const from = 2 + format.itemCodeDigits + (format.valueCheckDigit ? 1 : 0);
  const value = code.slice(from, from + valueDigitsOf(format));
  if (/^0+$/.test(itemCode) || /^0+$/.test(value)) return null;
  return { itemCode, kind: format.kind, value: decimalText(value, format.kind === "weight" ? 3 : 2) };
}

/**
 * A label as the shop's scales print it: the prefix, the item code, the value
 * check digit when the format has one, the weight in grams or the price in
 * cents, and the EAN-13 check digit.
 */
export function printScaleLabel(format: ScaleLabelFormat, prefix: string, itemCode: string, value: number): string {
  const digits = valueDigitsOf(format);
  const valueText = String(value).padStart(digits, "0");
  if (valueText.length > digits) throw new Error(`A value of ${value} does not fit ${digits} digits.`);
  const item = itemCode.padStart(format.itemCodeDigits, "0");
  const valueCheck = format.valueCheckDigit ? checkDigit(valueText) : "";
  return withCheckDigit(`${prefix}${item}${valueCheck}${valueText}`);
}

/** Thousandths of a kilogram bought for a price at a unit price, both in cents; null when either is not above zero. */
export function weightFromPrice(priceCents: number, unitPriceCents: number): string | null {
  if (priceCents <= 0 || unitPriceCents <= 0) return null;
  const grams = Math.round((priceCents * 1000) / unitPriceCents);
  return grams > 0 ? (grams / 1000).toFixed(3) : null;
}

/** Two PLUs name the same item when they agree once leading zeros are dropped. */
export function samePlu(a: string, b: string): boolean {
  const x = a.replace(/^0+/, "");
  return x !== "" && x === b.replace(/^0+/, "");
}
