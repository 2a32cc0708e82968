// How the selling screens write amounts: the shared amount text (dollars to
// the cent, lira whole), the rate line, and which currency a cart line's
// amount is shown in. Amounts are written in the page's language, as the
// language's number format writes money, so the cart, its dialogs and the
// order tabs beside them read alike; English keeps the till's own "$12.50"
// and "1,250,000 LBP". A right-to-left language's amount is isolated, so its
// sign stays where the language puts it in any paragraph around it.
import type { Currency } from "../../../../contract/rules/currency";
import { decimalToText, divideRounded, pow10, toDecimal, unitsToText } from "../../../../contract/rules/decimal";
import { pageAmountWriting, TILL_WRITING, type AmountWriting } from "./amount-writing";

export { TILL_WRITING, type AmountWriting } from "./amount-writing";

export type AmountSign = "+" | "-" | "auto" | undefined;

const USD = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD", minimumFractionDigits: 2, maximumFractionDigits: 2 });
const WHOLE = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

const localeFormats = new Map<string, Intl.NumberFormat>();

function localeMoney(n: number, currency: Currency, signed: boolean, locale: string): string {
  const key = `${locale}:${currency}:${signed}`;
  let format = localeFormats.get(key);
  if (!format) {
    const decimals = currency === "USD" ? 2 : 0;
    format = new Intl.NumberFormat(locale, {
      style: "currency",
      currency,
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
      signDisplay: signed ? "always" : "auto",
    });
    localeFormats.set(key, format);
  }
  return format.format(n);
}

/** The number an amount shows; numeric text that is not a number counts as 0. */
function shownValue(value: number | string): number {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/**
 * The shared amount text: "$12.50", "1,250,000 LBP" in English, the language's
 * own money format in the others, with "+" or "-" on the absolute value when
 * asked ("auto": by the value's sign).
 */
export function amountText(
  value: number | string,
  currency: Currency,
  sign?: AmountSign,
  writing: AmountWriting = pageAmountWriting(),
): string {
  const n = shownValue(value);
  const magnitude = sign ? Math.abs(n) : n;
  const prefix = !sign ? "" : sign === "auto" ? (n >= 0 ? "+" : "-") : sign;
  if (writing.locale === TILL_WRITING.locale) {
    const body = currency === "USD" ? USD.format(magnitude) : `${WHOLE.format(magnitude)} LBP`;
    return `${prefix}${body}`;
  }
  const text = localeMoney(prefix === "-" ? -magnitude : magnitude, currency, prefix !== "", writing.locale);
  return writing.rtl ? `\u2068${text}\u2069` : text;
}

/** "1 USD = LL 89,500". */
export function rateLine(rate: number): string {
  return `1 USD = LL ${WHOLE.format(rate)}`;
}

export type LineCurrency = "primary" | "secondary";

/** The toggle's labels: in a lira-priced cart "LBP" names the primary position, so "primary" is the cart's own currency. */
export function lineCurrencyLabels(liraPriced: boolean): Record<LineCurrency, Currency> {
  return liraPriced ? { primary: "LBP", secondary: "USD" } : { primary: "USD", secondary: "LBP" };
}

/** The amount a cart line shows and its currency, by the cart's pricing and the line currency chosen. */
export function lineAmountShown(
  line: { usd: number | string; lbp?: number | string | null },
  liraPriced: boolean,
  lineCurrency: LineCurrency,
  rate: number,
): { amount: string; currency: Currency } {
  if (liraPriced) {
    return lineCurrency === "secondary"
      ? { amount: decimalToText(toDecimal(line.usd, "amount")), currency: "USD" }
      : { amount: decimalToText(toDecimal(line.lbp ?? 0, "amount")), currency: "LBP" };
  }
  if (lineCurrency === "primary") return { amount: decimalToText(toDecimal(line.usd, "amount")), currency: "USD" };
  const usd = toDecimal(line.usd, "amount");
  const r = toDecimal(rate, "exchangeRate");
  return { amount: unitsToText(divideRounded(usd.units * r.units, pow10(usd.scale + r.scale)), 0), currency: "LBP" };
}
