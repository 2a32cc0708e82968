// How the selling screens write amounts: the shared amount text (dollars to
// the cent, lira whole with " LBP", always in the "en-US" format), the rate
// line, and which currency a cart line's amount is shown in.
import type { Currency } from "./currency";
import { decimalToText, divideRounded, pow10, toDecimal, unitsToText } from "./decimal";

export type AmountSign = "+" | "-" | "auto" | undefined;

const USD = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD", minimumFractionDigits: 2, maximumFractionDigits: 2 });
const WHOLE = new Intl.NumberFormat("en-US", { maximumFractionDigits: 0 });

/** The number an amount shows; numeric text that is not a number counts as 0. */
function shownValue(value: number | string): number {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

/** The shared amount text: "$12.50", "1,250,000 LBP", with "+" or "-" before the absolute value when asked. */
export function amountText(value: number | string, currency: Currency, sign?: AmountSign): string {
  const n = shownValue(value);
  const magnitude = sign ? Math.abs(n) : n;
  const body = currency === "USD" ? USD.format(magnitude) : `${WHOLE.format(magnitude)} LBP`;
  if (!sign) return body;
  const prefix = sign === "auto" ? (n >= 0 ? "+" : "-") : sign;
  return `${prefix}${body}`;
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
