// GS1 element strings as scanners deliver them (bracketed, or raw with group
// separators and symbology identifiers), the GTIN check digit, and the codes
// a GS1 scan is looked up by.

/** The separator that ends a variable-length element in a raw GS1 string (FNC1, as scanners send it). */
export const GROUP_SEPARATOR = "\u001d";

export interface Gs1Code {
  gtin: string;
  catalogueCode: string;
  expiry: string | null;
  productionDate: string | null;
  lot: string | null;
  serial: string | null;
  /** Every element read, by application identifier; unknown data after the GTIN under "?" and its position. */
  elements: Record<string, string>;
}

const SYMBOLOGY = /^\](d2|C1|Q3|e0|d1)/;
const FIXED: Record<string, number> = { "00": 18, "01": 14, "02": 14, "11": 6, "12": 6, "13": 6, "15": 6, "16": 6, "17": 6 };
const VARIABLE: Record<string, number> = {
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
const RAW_GS1 = /^01\d{14}(10|11|17|21|30)/;

/** The GS1 mod-10 check of a GTIN-8, -12, -13 or -14. */
export function isValidGtin(digits: string): boolean {
  if (!/^\d+$/.test(digits) || ![8, 12, 13, 14].includes(digits.length)) return false;
  let sum = 0;
  for (let i = digits.length - 2, weight = 3; i >= 0; i--, weight = 4 - weight) sum += Number(digits[i]) * weight;
  return (10 - (sum % 10)) % 10 === Number(digits[digits.length - 1]);
}

function readBracketed(text: string): Record<string, string> | null {
  const elements: Record<string, string> = {};
  const pair = /\((\d{2,4})\)([^(]*)/y;
  let at = 0;
  while (at < text.length) {
    pair.lastIndex = at;
    const match = pair.exec(text);
    if (!match) return null;
    elements[match[1]!] = match[2]!.trim();
    at = pair.lastIndex;
  }
  return elements;
}

function identifierAt(text: string, at: number): string | null {
  for (const length of [2, 3, 4]) {
    const ai = text.slice(at, at + length);
    if (ai in FIXED || ai in VARIABLE) return ai;
  }
  return null;
}

function readRaw(text: string): Record<string, string> | null {
  const elements: Record<string, string> = {};
  let at = 0;
  while (at < text.length) {
    if (text[at] === GROUP_SEPARATOR) {
      at++;
      continue;
    }
    const ai = identifierAt(text, at);
    const end = text.indexOf(GROUP_SEPARATOR, at);
    const upTo = end < 0 ? text.length : end;
    if (ai === null) {
      if (!("01" in elements)) return null;
      elements[`?${at}`] = text.slice(at, upTo);
      at = upTo;
      continue;
    }
    const start = at + ai.length;
    if (ai in FIXED) {
      const value = text.slice(start, start + FIXED[ai]!);
      if (!new RegExp(`^\\d{${FIXED[ai]}}$`).test(value)) return null;
      elements[ai] = value;
      at = start + value.length;
    } else {
      const value = text.slice(start, upTo);
      if (value.length < 1 || value.length > VARIABLE[ai]!) return null;
      elements[ai] = value;
      at = upTo;
    }
  }
  return elements;
}

/** YYMMDD as an ISO date, the century within 49 years back or 50 ahead; day 00 is the month's last. */
export function gs1Date(yymmdd: string, currentYear: number): string | null {
  const match = /^(\d{2})(\d{2})(\d{2})$/.exec(yymmdd);
  if (!match) return null;
  const month = Number(match[2]);
  if (month < 1 || month > 12) return null;
  let year = Math.floor(currentYear / 100) * 100 + Number(match[1]);
  if (year - currentYear >= 51) year -= 100;
  else if (currentYear - year >= 50) year += 100;
  const length = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const day = Number(match[3]) === 0 ? length : Number(match[3]);
  if (day > length) return null;
  return `${String(year).padStart(4, "0")}-${match[2]}-${String(day).padStart(2, "0")}`;
}

/** Reads a GS1 element string, or null when the text is not one or is malformed. */
export function parseGs1(text: string, currentYear: number): Gs1Code | null {
  let body = text.trim();
  const marked = SYMBOLOGY.test(body);
  if (marked) body = body.replace(SYMBOLOGY, "");
  const bracketed = body.startsWith("(");
  if (!marked && !bracketed && !body.includes(GROUP_SEPARATOR) && !RAW_GS1.test(body)) return null;
  const elements = bracketed ? readBracketed(body) : readRaw(body);
  const gtin = elements?.["01"];
  if (!elements || !gtin || !/^\d{14}$/.test(gtin) || !isValidGtin(gtin)) return null;
  const dates: Record<string, string | null> = {};
  for (const ai of ["11", "17"]) {
    if (elements[ai] === undefined) continue;
    dates[ai] = gs1Date(elements[ai]!, currentYear);
    if (dates[ai] === null) return null;
  }
  return {
    gtin,
    catalogueCode: gtin.startsWith("0") ? gtin.slice(1) : gtin,
    expiry: dates["17"] ?? null,
    productionDate: dates["11"] ?? null,
    lot: elements["10"] ?? null,
    serial: elements["21"] ?? null,
    elements,
  };
}

/** The codes to look a GS1 scan up by, in order, without repeats. */
export function gs1Candidates(parsed: Gs1Code, raw: string): string[] {
  const { gtin } = parsed;
  const codes = [
    parsed.catalogueCode,
    gtin,
    gtin.startsWith("00") ? gtin.slice(2) : "",
    gtin.startsWith("000000") ? gtin.slice(6) : "",
    raw.trim(),
  ];
  return [...new Set(codes.filter((code) => code !== ""))];
}

/** Whether a pack is past its expiry on the till's local day, and whether the business then blocks it. */
export function gs1Standing(
  expiry: string | null,
  localDay: string,
  expiredStock: string | null | undefined,
): { expired: boolean; blocked: boolean } {
  const expired = expiry !== null && expiry < localDay;
  return { expired, blocked: expired && expiredStock === "block" };
}
