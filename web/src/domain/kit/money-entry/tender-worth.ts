// What one tender row is worth in dollars, and what several are worth
// together. The rows hold what the person typed, so anything unreadable,
// zero or negative is worth nothing rather than an error: the total simply
// does not grow until the row makes sense. Dollars are rounded half up to
// cents; lira are divided by the row's rate (lira per dollar) and the
// quotient rounded half up to cents, on exact decimals throughout.
import { type Decimal, addValues, divideDecimal, normaliseDigits, roundCentsHalfUp } from "../../decimal";

export type TenderCurrency = "USD" | "LBP";

const CENTS_ZERO: Decimal = { units: 0n, scale: 2 };
const PLAIN_NUMBER = /^\d+(?:\.\d*)?$|^\.\d+$/;

/** A typed amount or rate above zero as an exact decimal, or null for anything else. */
export function positiveTyped(text: string | null | undefined): Decimal | null {
  const plain = normaliseDigits(text ?? "").trim();
  if (!PLAIN_NUMBER.test(plain)) return null;
  const [whole = "", fraction = ""] = plain.split(".");
  const units = BigInt((whole || "0") + fraction);
  return units > 0n ? { units, scale: fraction.length } : null;
}

/** The dollar worth of an amount in a currency at a rate (lira per dollar), in cents (scale 2). */
export function tenderWorth(amount: string, currency: string, rate: string | null | undefined): Decimal {
  const value = positiveTyped(amount);
  if (value === null) return CENTS_ZERO;
  if (currency.toUpperCase() !== "LBP") return roundCentsHalfUp(value);
  const perDollar = positiveTyped(rate);
  if (perDollar === null) return CENTS_ZERO;
  return divideDecimal(value, perDollar, 2, "halfUp") ?? CENTS_ZERO;
}

export interface Tender {
  readonly amount: string;
  readonly currency: string;
  readonly exchangeRateUsdToLbp?: string | null;
}

/** The rows' total: the sum of their worths, in cents. */
export function tendersTotal(rows: readonly Tender[]): Decimal {
  return rows.reduce<Decimal>((sum, row) => addValues(sum, tenderWorth(row.amount, row.currency, row.exchangeRateUsdToLbp)), CENTS_ZERO);
}
