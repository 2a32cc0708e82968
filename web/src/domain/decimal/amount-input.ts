// What a person types as an amount, a quantity or a rate, read into an exact
// decimal. Typed digits may be Arabic-Indic or extended Arabic-Indic
// (Persian) with the Arabic decimal separator; they are read as ASCII first.
// A reader answers a value or a code saying what is wrong, never throws: the
// field shows the sentence of the code.
import type { Decimal } from "../../../../contract/rules/decimal";

const ARABIC_INDIC_ZERO = 0x0660;
const EXTENDED_ARABIC_INDIC_ZERO = 0x06f0;
const ARABIC_DECIMAL_SEPARATOR = "\u066B";

/** The text with Arabic-Indic and Persian digits as ASCII digits and U+066B as ".". */
export function normaliseDigits(text: string): string {
  return text.replace(/[\u0660-\u0669\u06F0-\u06F9\u066B]/g, (char) => {
    if (char === ARABIC_DECIMAL_SEPARATOR) return ".";
    const code = char.charCodeAt(0);
    return String(code - (code >= EXTENDED_ARABIC_INDIC_ZERO ? EXTENDED_ARABIC_INDIC_ZERO : ARABIC_INDIC_ZERO));
  });
}

/**
 * An amount typed into a grid cell, reduced to what can be read: digits
 * normalised, everything but digits and "." removed, and only the first "."
 * kept ("١٢٫٥٠ $" → "12.50", "1.2.3" → "1.23").
 */
export function cleanGridAmount(text: string): string {
  const kept = normaliseDigits(text).replace(/[^0-9.]/g, "");
  const point = kept.indexOf(".");
  return point < 0 ? kept : kept.slice(0, point + 1) + kept.slice(point + 1).replace(/\./g, "");
}

export interface AmountPattern {
  /** The most digits after the point; 0 for whole numbers. */
  readonly decimals: number;
  /** Whether a leading "-" is accepted. */
  readonly signed: boolean;
  /** Whether the value must be above zero. */
  readonly positive?: boolean;
  /** The most digits before the point. */
  readonly wholeDigits?: number;
}

/** The patterns the back office's fields keep coming back to. */
export const AMOUNT_PATTERN = {
  money: { decimals: 2, signed: false },
  signedMoney: { decimals: 2, signed: true },
  quantity: { decimals: 4, signed: false },
  signedQuantity: { decimals: 4, signed: true },
  rate: { decimals: 6, signed: false },
  wholeLira: { decimals: 0, signed: false },
  signedWholeLira: { decimals: 0, signed: true },
  /** A catalogue price in dollars: 1 to 7 digits, up to 2 decimals, above zero. */
  catalogPrice: { decimals: 2, signed: false, positive: true, wholeDigits: 7 },
} as const satisfies Record<string, AmountPattern>;

export type AmountInputError = "empty" | "notNumber" | "negative" | "tooManyDecimals" | "tooManyDigits" | "notPositive";

export type AmountInput = { ok: true; value: Decimal; text: string } | { ok: false; error: AmountInputError };

const NUMBER = /^(-?)(\d*)(?:\.(\d*))?$/;

/**
 * Reads typed text by a pattern. The answer's text is the value as it will
 * be sent: ASCII digits, no "+" and no spare leading zeros ("007.5" → "7.5").
 */
export function readAmount(typed: unknown, pattern: AmountPattern): AmountInput {
  if (typeof typed !== "string" && typeof typed !== "number") return { ok: false, error: "empty" };
  const text = normaliseDigits(String(typed)).trim();
  if (text === "") return { ok: false, error: "empty" };
  const match = NUMBER.exec(text);
  const [, sign = "", whole = "", fraction = ""] = match ?? [];
  if (!match || (whole === "" && fraction === "")) return { ok: false, error: "notNumber" };
  if (sign === "-" && !pattern.signed) return { ok: false, error: "negative" };
  if (fraction.length > pattern.decimals) return { ok: false, error: "tooManyDecimals" };
  const digits = whole.replace(/^0+(?=\d)/, "") || "0";
  if (pattern.wholeDigits !== undefined && digits.length > pattern.wholeDigits) return { ok: false, error: "tooManyDigits" };
  const magnitude = BigInt(digits + fraction);
  const units = sign === "-" ? -magnitude : magnitude;
  if (pattern.positive && units <= 0n) return { ok: false, error: "notPositive" };
  const written = fraction === "" ? digits : `${digits}.${fraction}`;
  return { ok: true, value: { units, scale: fraction.length }, text: units < 0n ? `-${written}` : written };
}
