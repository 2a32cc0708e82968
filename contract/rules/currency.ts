// Conversions between dollars (kept in cents) and Lebanese lira (kept whole),
// each with the rounding its use calls for: half away from zero for prices
// and worths, toward minus infinity for the dollar mirror of a lira amount,
// toward zero for what a lira due is worth in dollars.
import { refuse } from "./errors.js";
import {
  type Decimal,
  divideFloor,
  divideRounded,
  fixedText,
  parseDecimal,
  pow10,
  rescaleUp,
  unitsToText,
  centsToText,
  multiplyValues,
  roundToScale,
} from "./decimal.js";

export type Currency = "USD" | "LBP";

/** Lira inside a settlement are held at this many decimals. */
export const LIRA_SCALE = 10;

/** The largest lira amount a price or a sale may hold. */
export const LARGEST_LIRA = 9_999_999_999n;

/** The rate as the till sends it: lira per dollar with exactly four decimals. */
export function rateText(rate: number | string): string {
  return fixedText(rate, 4, "exchangeRate");
}

/** The rate parsed and checked to be above zero. */
export function positiveRate(rate: string): Decimal {
  const value = parseDecimal(rate, "exchangeRate");
  if (value.units <= 0n) refuse("money.error.rateNotPositive", { text: rate });
  return value;
}

/** Whole lira or a refusal naming what the value is. */
export function wholeLira(text: string, label: "amount" | "liraAmount" | "amountDue" | "total" = "liraAmount"): bigint {
  const value = parseDecimal(text, label);
  const factor = pow10(value.scale);
  if (value.units % factor !== 0n) refuse("money.error.notWholeLira", { label: { key: `money.label.${label}` }, text });
  return value.units / factor;
}

/** A dollar amount in whole lira, half away from zero. */
export function usdToLira(usdText: string, rate: string): string {
  const usd = parseDecimal(usdText, "dollarAmount");
  const r = parseDecimal(rate, "exchangeRate");
  return divideRounded(usd.units * r.units, pow10(usd.scale + r.scale)).toString();
}

/** The dollar mirror of a lira amount: cents rounded toward minus infinity. */
export function liraToUsdFloor(liraText: string, rate: string): string {
  const lira = parseDecimal(liraText, "liraAmount");
  const r = positiveRate(rate);
  return centsToText(divideFloor(lira.units * 100n * pow10(r.scale), r.units * pow10(lira.scale)));
}

/** A whole-lira unit price times a quantity, to whole lira half away from zero. */
export function liraLineTotal(unitLira: string, quantity: string): string {
  return liraLineUnits(wholeLira(unitLira, "liraAmount"), parseDecimal(quantity, "quantity")).toString();
}

/** Whole lira of a whole-lira unit price times a quantity. */
export function liraLineUnits(unitLira: bigint, quantity: Decimal): bigint {
  return divideRounded(unitLira * quantity.units, pow10(quantity.scale));
}

/** What an amount in either currency is worth in cents, half away from zero. */
export function valueInUsdCents(amount: string, currency: Currency, rate: string): bigint {
  const value = parseDecimal(amount, "amount");
  if (currency === "USD") return roundToScale(value, 2);
  const r = positiveRate(rate);
  return divideRounded(value.units * pow10(r.scale) * 100n, r.units * pow10(value.scale));
}

/** An amount in either currency as lira at scale 10, exactly. */
export function liraScaled(amount: string, currency: Currency, rate: string): bigint {
  const value = parseDecimal(amount, "amount");
  if (currency === "LBP") {
    if (value.scale > LIRA_SCALE) refuse("money.error.liraTooManyDecimals", { text: amount });
    return rescaleUp(value, LIRA_SCALE);
  }
  const product = multiplyValues(value, positiveRate(rate));
  if (product.scale > LIRA_SCALE) refuse("money.error.dollarTooManyDecimals", { amount, rate });
  return rescaleUp(product, LIRA_SCALE);
}

/** Lira at scale 10 as text. */
export function scaledLiraText(units: bigint): string {
  return unitsToText(units, LIRA_SCALE);
}

/** Lira features (lira tenders, lira change, lira rounding) are offered for a dollar-and-lira business once its rounding is known. */
export function liraFeaturesOffered(currency: { primary: string; secondary: string | null }, roundingKnown: boolean): boolean {
  return currency.primary === "USD" && currency.secondary === "LBP" && roundingKnown;
}
