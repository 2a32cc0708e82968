// Quantities typed at the till: cleaned as they are typed (Arabic digits,
// either decimal mark), checked against the product's precision when the
// line is committed, and written back without trailing zeros.
import { parseDecimal, trimZeros, unitsToText, roundToScale } from "../../../../contract/rules/decimal";

export const MAX_QUANTITY_DECIMALS = 4;

/** A product's quantity precision: its own when set, else 3 for goods sold by weight and 0 otherwise. */
export function quantityPrecision(product: { decimalPrecision?: number | null; productType?: string | null }): number {
  if (typeof product.decimalPrecision === "number" && Number.isInteger(product.decimalPrecision)) return product.decimalPrecision;
  return product.productType === "weighted" ? 3 : 0;
}

/** How many decimals may be typed: the precision within 0..4, though a precision of 0 still lets four be typed (the commit refuses them). */
export function typedDecimalsAllowed(precision: number): number {
  const clamped = Math.min(MAX_QUANTITY_DECIMALS, Math.max(0, Math.trunc(precision)));
  return clamped === 0 ? MAX_QUANTITY_DECIMALS : clamped;
}

const ARABIC_INDIC = /[\u0660-\u0669]/g;
const EXTENDED_ARABIC_INDIC = /[\u06F0-\u06F9]/g;

/** Arabic-Indic digits as ASCII and the Arabic decimal separator as a point. */
export function asciiDigits(text: string): string {
  return text
    .replace(ARABIC_INDIC, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(EXTENDED_ARABIC_INDIC, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/\u066B/g, ".");
}

/**
 * Whether typed text holds something no quantity is written with: a sign,
 * an exponent or a letter. Such text is refused, not cleaned: "1e9" must not
 * become 19, nor "-0" a zero that looks typed on purpose.
 */
export function notQuantityText(text: string): boolean {
  return /[^\d.,\s\u0660-\u0669\u06F0-\u06F9\u066B]/.test(text);
}

/** Cleans typed quantity text, keeping at most `decimals` decimals. */
export function cleanQuantityText(text: string, decimals: number): string {
  const kept = asciiDigits(text)
    .replace(",", ".")
    .replace(/[^\d.]/g, "");
  const point = kept.indexOf(".");
  let whole = point < 0 ? kept : kept.slice(0, point);
  let fraction = point < 0 ? null : kept.slice(point + 1).replace(/\./g, "");
  if (fraction !== null) fraction = decimals > 0 ? fraction.slice(0, decimals) : null;
  whole = whole.replace(/^0+(?=\d)/, "");
  if (fraction !== null && whole === "") whole = "0";
  return fraction === null ? whole : `${whole}.${fraction}`;
}

/** A quantity written with its precision's decimals, trailing zeros removed. */
export function formatQuantity(quantity: number | string, precision: number): string {
  const value = parseDecimal(typeof quantity === "number" ? String(quantity) : quantity, "quantity");
  const decimals = Math.min(MAX_QUANTITY_DECIMALS, Math.max(0, precision));
  return trimZeros(unitsToText(roundToScale(value, decimals), decimals));
}

export type QuantityCommit = { kind: "cancel" } | { kind: "refuse"; key: "quantity.wholeOnly" } | { kind: "commit"; quantity: number };

/** What committing the typed quantity of a line does. */
export function commitQuantity(text: string, precision: number): QuantityCommit {
  const cleaned = cleanQuantityText(text, MAX_QUANTITY_DECIMALS);
  if (!/^\d+(\.\d*)?$/.test(cleaned)) return { kind: "cancel" };
  const value = parseDecimal(cleaned.replace(/\.$/, ""), "quantity");
  if (value.units <= 0n) return { kind: "cancel" };
  const decimals = trimZeros(cleaned.includes(".") ? cleaned : `${cleaned}.`).split(".")[1]?.length ?? 0;
  if (decimals > Math.max(0, precision)) return { kind: "refuse", key: "quantity.wholeOnly" };
  return { kind: "commit", quantity: Number(cleaned) };
}
