// How one receipt writes amounts, dates and numbers. The till's own formats
// in the receipt's language normally; built-in plain ones when none are
// given; and, for a sale that recorded the currencies in force when it was
// made, those currencies, so a reprint shows what the customer paid in.
import type { LocaleFormat } from "../format/locale-format";
import type { CurrencySnapshot } from "./receipt-record";

export interface ReceiptFormatters {
  formatPrimary(amount: number): string;
  formatSecondary(amount: number): string;
  formatDateTime(instant: string): string;
  formatCalendarDay(day: string): string;
  businessDayKey?: (instant: string) => string;
  formatNumber?: (value: number) => string;
}

export const BUILT_IN_FORMATTERS: ReceiptFormatters = {
  formatPrimary: (amount) => amount.toFixed(2),
  formatSecondary: (amount) => amount.toFixed(0),
  formatDateTime: (instant) => instant,
  formatCalendarDay: (day) => day,
};

/** The till's formatters in one language. */
export function tillFormatters(format: LocaleFormat): ReceiptFormatters {
  return {
    formatPrimary: format.formatPrimary,
    formatSecondary: format.formatSecondary,
    formatDateTime: format.formatDateTime,
    formatCalendarDay: format.formatCalendarDay,
    businessDayKey: format.businessDayKey,
    formatNumber: (value) => format.formatNumber(value),
  };
}

function currencyFormat(locale: string, code: string, decimals: number): (amount: number) => string {
  const format = new Intl.NumberFormat(locale, {
    style: "currency",
    currency: code,
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
  });
  return (amount) => format.format(amount);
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
