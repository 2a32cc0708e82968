// How one receipt writes amounts, dates and numbers. The till's own formats
// in the receipt's language normally; built-in plain ones when none are
// given; and, for a sale that recorded the currencies in force when it was
// made, those currencies, so a reprint shows what the customer paid in.
// Amounts that read right to left (Arabic ones lead with a right-to-left
// mark) go to paper isolated: the till lays a paragraph out by its first
// strong character, and an amount column's end is its left side for a
// right-to-left paragraph. Isolated, the amount keeps its own order and the
// column's end is the paper's right edge.
import type { CurrencySnapshot } from "./receipt-record";

export interface ReceiptFormatters {
  formatPrimary(amount: number): string;
  formatSecondary(amount: number): string;
  formatDateTime(instant: string): string;
  formatCalendarDay(day: string): string;
  businessDayKey?: (instant: string) => string;
  formatNumber?: (value: number) => string;
  /** A count or a sum of quantities in the language's digits, ungrouped, as the paper's count lines take it. */
  formatCount?: (value: number) => string;
  /** A share in percent (5 for five per cent), as the language writes it. */
  formatPercent?: (value: number) => string;
}

export const BUILT_IN_FORMATTERS: ReceiptFormatters = {
  formatPrimary: (amount) => amount.toFixed(2),
  formatSecondary: (amount) => amount.toFixed(0),
  formatDateTime: (instant) => instant,
  formatCalendarDay: (day) => day,
};

const FIRST_STRONG_ISOLATE = "\u2068";
const POP_DIRECTIONAL_ISOLATE = "\u2069";
const RIGHT_TO_LEFT_MARKS = new Set(["\u200F", "\u061C"]);
const RIGHT_TO_LEFT_LETTER = /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}]/u;

/** Whether a text's first strong character reads right to left. */
function readsRightToLeft(text: string): boolean {
  for (const character of text) {
    if (RIGHT_TO_LEFT_MARKS.has(character)) return true;
    if (character === "\u200E") return false;
    if (/\p{L}/u.test(character)) return RIGHT_TO_LEFT_LETTER.test(character);
  }
  return false;
}

/** An amount as the paper takes it: isolated when it reads right to left, else as it is. */
export function amountForPaper(text: string): string {
  return readsRightToLeft(text) ? FIRST_STRONG_ISOLATE + text + POP_DIRECTIONAL_ISOLATE : text;
}

const forPaper =
  (format: (amount: number) => string) =>
  (amount: number): string =>
    amountForPaper(format(amount));

/** What the page's formats of one language offer the receipt: its caller hands them in. */
export interface LanguageFormat {
  formatPrimary(amount: number): string;
  formatSecondary(amount: number): string;
  formatDateTime(instant: string): string;
  formatCalendarDay(day: string): string;
  businessDayKey(instant: string): string;
  formatNumber(value: number, options?: Intl.NumberFormatOptions): string;
  formatPercent(value: number): string;
}

/** The till's formatters in one language. */
export function tillFormatters(format: LanguageFormat): ReceiptFormatters {
  return {
    formatPrimary: forPaper(format.formatPrimary),
    formatSecondary: forPaper(format.formatSecondary),
    formatDateTime: format.formatDateTime,
    formatCalendarDay: format.formatCalendarDay,
    businessDayKey: format.businessDayKey,
    formatNumber: (value) => format.formatNumber(value),
    formatCount: (value) => format.formatNumber(value, { maximumFractionDigits: 4, useGrouping: false }),
    formatPercent: format.formatPercent,
  };
}

function currencyFormat(locale: string, code: string, decimals: number): (amount: number) => string {
  const format = new Intl.NumberFormat(locale, {
    style: "currency",
    currency: code,
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
  });
  return (amount) => amountForPaper(format.format(amount));
}

/** The formatters of a record: its own currencies when it names them, else those given. */
export function formattersForRecord(
  given: ReceiptFormatters | null | undefined,
  snapshot: CurrencySnapshot | null | undefined,
): ReceiptFormatters {
  const base = given ?? BUILT_IN_FORMATTERS;
  if (!snapshot?.primary) return base;
  const locale = snapshot.primaryLocale || "en-US";
  try {
    const formatPrimary = currencyFormat(locale, snapshot.primary, snapshot.primaryDecimals ?? 2);
    const formatSecondary = snapshot.secondary
      ? currencyFormat(locale, snapshot.secondary, snapshot.secondaryDecimals ?? 2)
      : base.formatSecondary;
    return { ...base, formatPrimary, formatSecondary };
  } catch {
    // A locale or currency code the platform cannot format keeps the given ones.
    return base;
  }
}
