// The codes a till scans, as the server reads them: GTIN check digits
// (EAN-13, UPC-A, GTIN-14), GS1 element strings with their application
// identifiers, and in-store scale labels carrying a weight or a price.
// The server reads them on its own, so the page's reading is tested
// against an independent one.

export const groupSeparator = "\u001d";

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

export function isValidGtin(code: string): boolean {
  return /^(\d{8}|\d{12,14})$/.test(code) && checkDigit(code.slice(0, -1)) === code.slice(-1);
}

/** A GTIN of any length written as the 14 digits GS1 strings carry. */
export function gtin14(code: string): string {
  return code.padStart(14, "0");
}

export interface Gs1Reading {
  gtin: string;
  /** The GTIN as shops file it: 13 digits for an EAN-13, 12 for a UPC-A. */
  candidates: string[];
  expiry: string | null;
  lot: string | null;
  serial: string | null;
}

// Application identifiers a till meets on food and pharmacy packs: fixed
// lengths, and the maxima of the variable ones.
const fixedLength: Record<string, number> = { "00": 18, "01": 14, "02": 14, "11": 6, "12": 6, "13": 6, "15": 6, "16": 6, "17": 6 };
const maxLength: Record<string, number> = {
  "10": 20,
  "21": 20,
  "22": 20,
  "30": 8,
  "37": 8,
  "240": 30,
  "241": 30,
  "250": 30,
  "90": 30,
  "91": 90,
  "92": 90,
};

function knownAi(text: string, at: number): string | null {
  for (const n of [2, 3, 4]) {
    const ai = text.slice(at, at + n);
    if (ai in fixedLength || ai in maxLength) return ai;
  }
  return null;
}

function bracketedElements(text: string): Map<string, string> | null {
  const elements = new Map<string, string>();
  const pattern = /\((\d{2,4})\)([^(]*)/gy;
  let end = 0;
  for (const match of text.matchAll(pattern)) {
    elements.set(match[1]!, match[2]!.trim());
    end = match.index + match[0].length;
  }
  return end === text.length && elements.size > 0 ? elements : null;
}

function rawElements(text: string): Map<string, string> | null {
  const elements = new Map<string, string>();
  let at = 0;
  while (at < text.length) {
    if (text[at] === groupSeparator) {
      at++;
      continue;
    }
    const ai = knownAi(text, at);
    const separator = text.indexOf(groupSeparator, at);
    const fieldEnd = separator < 0 ? text.length : separator;
    if (ai === null) {
      // Data the server does not know is kept only once the pack's GTIN has been read.
      if (!elements.has("01")) return null;
      elements.set(`?${at}`, text.slice(at, fieldEnd));
      at = fieldEnd;
      continue;
    }
    const from = at + ai.length;
    const fixed = fixedLength[ai];
    if (fixed !== undefined) {
      const value = text.slice(from, from + fixed);
      if (!/^\d+$/.test(value) || value.length !== fixed) return null;
      elements.set(ai, value);
      at = from + fixed;
    } else {
      const value = text.slice(from, fieldEnd);
      if (value.length < 1 || value.length > maxLength[ai]!) return null;
      elements.set(ai, value);
      at = fieldEnd;
    }
  }
  return elements;
}

/** YYMMDD as an ISO date, the century within 49 years back and 50 ahead; day 00 is the month's last. */
export function gs1Date(digits: string, today = new Date()): string | null {
  if (!/^\d{6}$/.test(digits)) return null;
  const yy = Number(digits.slice(0, 2));
  const month = Number(digits.slice(2, 4));
  let day = Number(digits.slice(4, 6));
  if (month < 1 || month > 12) return null;
  const thisYear = today.getUTCFullYear();
  let year = Math.floor(thisYear / 100) * 100 + yy;
  if (year - thisYear >= 51) year -= 100;
  else if (thisYear - year >= 50) year += 100;
  const lastDay = new Date(Date.UTC(year, month, 0)).getUTCDate();
  if (day === 0) day = lastDay;
  if (day > lastDay) return null;
  return `${year}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

/** A scanned GS1 element string, or null when the text is not one (or names no valid GTIN). */
export function readGs1(scan: string, today = new Date()): Gs1Reading | null {
  let text = scan.trim();
  const symbology = /^\](d2|C1|Q3|e0|d1)/.exec(text);
  if (symbology) text = text.slice(symbology[0].length);
  const looksGs1 = symbology !== null || text.startsWith("(") || text.includes(groupSeparator) || /^01\d{14}(10|11|17|21|30)/.test(text);
  if (!looksGs1) return null;
  const elements = text.startsWith("(") ? bracketedElements(text) : rawElements(text);
  const gtin = elements?.get("01");
  if (!elements || !gtin || !/^\d{14}$/.test(gtin) || !isValidGtin(gtin)) return null;
  const expiryDigits = elements.get("17");
  const expiry = expiryDigits === undefined ? null : gs1Date(expiryDigits, today);
  if (expiryDigits !== undefined && expiry === null) return null;
  const candidates = [gtin, gtin.slice(1), gtin.slice(2)].filter((_, i) => i === 0 || gtin.startsWith("0".repeat(i)));
  return { gtin, candidates, expiry, lot: elements.get("10") ?? null, serial: elements.get("21") ?? null };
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
