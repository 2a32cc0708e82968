// A local cart's figures and the discount of a line. The server computes the
// authoritative totals; the till computes the same ones, exactly, for what it
// shows and for the basket it keeps while offline. Amounts arrive as the
// cart holds them (numbers or decimal text) and leave as numbers.
import { type Currency, liraLineUnits, liraToUsdFloor, rateText, usdToLira, wholeLira } from "../../../../contract/rules/currency";
import {
  type Decimal,
  ZERO,
  addValues,
  compareValues,
  decimalToText,
  divideFloor,
  divideRounded,
  maxValue,
  minValue,
  multiplyValues,
  pow10,
  rescaleUp,
  roundToScale,
  subtractValues,
  sumValues,
  toDecimal,
  unitsToText,
} from "../../../../contract/rules/decimal";

type Amount = number | string;

export interface CartTotals {
  subtotalUsd: number;
  subtotalLbp: number;
  discountTotalUsd: number;
  discountTotalLbp: number;
  deliveryFeeUsd: number;
  deliveryFeeLbp: number;
  deliveryFreeOverUsd: number | null;
  deliveryFreeOverLbp: number | null;
  deliveryFeeWaivedUsd: number;
  deliveryFeeWaivedLbp: number;
  totalUsd: number;
  totalLbp: number;
  priceCurrency: Currency;
}

export interface UsdCartLine {
  unitPriceUsd: Amount;
  quantity: Amount;
  discountAmount?: Amount | null;
}

export interface LiraCartLine {
  unitPriceLbp: Amount;
  quantity: Amount;
  discountAmountLbp?: Amount | null;
}

export type CartLine = UsdCartLine & Partial<LiraCartLine>;

export interface CartFees {
  deliveryFeeUsd?: Amount | null;
  deliveryFreeOverUsd?: Amount | null;
  deliveryFeeLbp?: Amount | null;
  deliveryFreeOverLbp?: Amount | null;
}

const num = (value: Decimal) => Number(decimalToText(value));
const dec = (value: Amount | null | undefined, label: "amount" | "quantity" = "amount"): Decimal =>
  value === null || value === undefined ? ZERO : toDecimal(value, label);
const present = (value: Amount | null | undefined): value is Amount => value !== null && value !== undefined;
const positive = (value: Decimal) => value.units > 0n;
const lira = (usd: Decimal, rate: Decimal) => Number(divideRounded(usd.units * rate.units, pow10(usd.scale + rate.scale)));

/** The fee charged: waived when a free-over threshold is set and the cart less its discount reaches it. */
function chargedFee(
  fee: Decimal,
  threshold: Decimal | null,
  reached: (threshold: Decimal) => boolean,
): { charged: Decimal; waived: Decimal } {
  const waive = threshold !== null && positive(fee) && reached(threshold);
  return waive ? { charged: ZERO, waived: fee } : { charged: fee, waived: ZERO };
}

/** A dollar-priced cart; every lira figure is the dollar figure at the rate, to the lira. */
export function cartTotalsUsd(lines: readonly UsdCartLine[], fee: CartFees, rate: number): CartTotals {
  const r = toDecimal(rate, "exchangeRate");
  const subtotal = sumValues(lines.map((line) => multiplyValues(dec(line.unitPriceUsd), dec(line.quantity, "quantity"))));
  const discount = sumValues(lines.map((line) => dec(line.discountAmount)));
  const threshold = present(fee.deliveryFreeOverUsd) ? dec(fee.deliveryFreeOverUsd) : null;
  const { charged, waived } = chargedFee(
    dec(fee.deliveryFeeUsd),
    threshold,
    (over) => roundToScale(subtractValues(subtotal, discount), 2) >= roundToScale(over, 2),
  );
  const total = addValues(subtractValues(subtotal, discount), charged);
  return {
    subtotalUsd: num(subtotal),
    subtotalLbp: lira(subtotal, r),
    discountTotalUsd: num(discount),
    discountTotalLbp: lira(discount, r),
    deliveryFeeUsd: num(charged),
    deliveryFeeLbp: lira(charged, r),
    deliveryFreeOverUsd: threshold ? num(threshold) : null,
    deliveryFreeOverLbp: null,
    deliveryFeeWaivedUsd: num(waived),
    deliveryFeeWaivedLbp: 0,
    totalUsd: num(total),
    totalLbp: lira(total, r),
    priceCurrency: "USD",
  };
}

const text = (value: Decimal) => decimalToText(value);

/** A lira unit price as whole lira; one with decimals is refused. */
function wholeUnits(value: Decimal): bigint {
  return value.scale === 0 ? value.units : wholeLira(decimalToText(value), "liraAmount");
}

/** The dollar mirror of a lira amount, 0 when it is not positive. */
function mirror(value: Decimal, rate: string): Decimal {
  return positive(value) ? toDecimal(liraToUsdFloor(text(value), rate), "amount") : ZERO;
}

/** A lira-priced cart, exact in lira; its dollar figures are floors of the lira ones and add up. */
export function cartTotalsLira(lines: readonly LiraCartLine[], fee: CartFees, rate: number): CartTotals {
  const rt = rateText(rate);
  const gross = lines.map((line) => ({
    units: liraLineUnits(wholeUnits(dec(line.unitPriceLbp)), dec(line.quantity, "quantity")),
    scale: 0,
  }));
  const discounts = lines.map((line) => dec(line.discountAmountLbp));
  const subtotal = sumValues(gross);
  const discount = sumValues(discounts);
  const threshold = present(fee.deliveryFreeOverLbp) ? dec(fee.deliveryFreeOverLbp) : null;
  const { charged, waived } = chargedFee(
    dec(fee.deliveryFeeLbp),
    threshold,
    (over) => compareValues(subtractValues(subtotal, discount), over) >= 0,
  );
  const total = addValues(subtractValues(subtotal, discount), charged);
  const totalUsd = mirror(total, rt);
  const feeUsd = mirror(charged, rt);
  const discountUsd = sumValues(discounts.filter(positive).map((value) => mirror(value, rt)));
  const subtotalUsd = subtractValues(addValues(totalUsd, discountUsd), feeUsd);
  return {
    subtotalUsd: num(subtotalUsd),
    subtotalLbp: num(subtotal),
    discountTotalUsd: num(discountUsd),
    discountTotalLbp: num(discount),
    deliveryFeeUsd: num(feeUsd),
    deliveryFeeLbp: num(charged),
    deliveryFreeOverUsd: null,
    deliveryFreeOverLbp: threshold ? num(threshold) : null,
    deliveryFeeWaivedUsd: 0,
    deliveryFeeWaivedLbp: num(waived),
    totalUsd: num(totalUsd),
    totalLbp: num(total),
    priceCurrency: "LBP",
  };
}

/** A cart's figures in its own pricing currency. */
export function cartTotals(lines: readonly CartLine[], fees: CartFees, priceCurrency: Currency, rate: number): CartTotals {
  if (priceCurrency !== "LBP" || !(rate > 0)) return cartTotalsUsd(lines, fees, rate > 0 ? rate : 0);
  const rt = rateText(rate);
  const fromUsd = (usd: Amount | null | undefined) => (present(usd) ? usdToLira(text(dec(usd)), rt) : null);
  const liraFees: CartFees = {
    deliveryFeeLbp: present(fees.deliveryFeeLbp) ? fees.deliveryFeeLbp : fromUsd(fees.deliveryFeeUsd),
    deliveryFreeOverLbp: present(fees.deliveryFreeOverLbp) ? fees.deliveryFreeOverLbp : fromUsd(fees.deliveryFreeOverUsd),
  };
  const liraLines = lines.map((line) => ({
    unitPriceLbp: line.unitPriceLbp ?? 0,
    quantity: line.quantity,
    discountAmountLbp: line.discountAmountLbp,
  }));
  const totals = cartTotalsLira(liraLines, liraFees, rate);
  const over = totals.deliveryFreeOverLbp;
  return {
    ...totals,
    deliveryFreeOverUsd: over === null ? null : num(mirror(toDecimal(over, "amount"), rt)),
    deliveryFeeWaivedUsd: num(mirror(toDecimal(totals.deliveryFeeWaivedLbp, "amount"), rt)),
  };
}

export type DiscountType = "percentage" | "fixed" | "bogo" | "unit_price";

export interface LineDiscount {
  discount: number;
  effectiveUnitPrice: number;
  lineTotal: number;
}

/** The raw discount of a line before its cap, in the line's own currency. */
function rawDiscount(type: string, unit: Decimal, quantity: Decimal, gross: Decimal, value: Decimal): Decimal {
  switch (type) {
    case "percentage": {
      const percent = minValue(value, HUNDRED);
      return { units: gross.units * percent.units, scale: gross.scale + percent.scale + 2 };
    }
    case "fixed":
      return minValue(value, gross);
    case "bogo": {
      if (compareValues(quantity, value) <= 0) return ZERO;
      const group = addValues(value, { units: 1n, scale: 0 });
      const scale = Math.max(quantity.scale, group.scale);
      const free = divideFloor(rescaleUp(quantity, scale), rescaleUp(group, scale));
      return multiplyValues({ units: free, scale: 0 }, unit);
    }
    case "unit_price":
      return maxValue(ZERO, multiplyValues(subtractValues(unit, value), quantity));
    default:
      return ZERO;
  }
}

function cappedDiscount(type: string, unit: Decimal, quantity: Decimal, gross: Decimal, value: Decimal, cap: Decimal | null): Decimal {
  let discount = rawDiscount(type, unit, quantity, gross, value);
  if (cap && positive(cap)) discount = minValue(discount, cap);
  return minValue(discount, gross);
}

const HUNDRED: Decimal = { units: 100n, scale: 0 };
const negative = (...values: Decimal[]) => values.some((value) => value.units < 0n);

/** A dollar line's discount, to the cent, with its effective unit price and line total. */
export function lineDiscount(unitPrice: Amount, quantity: Amount, type: string, value: Amount, cap?: Amount | null): LineDiscount {
  const unit = dec(unitPrice);
  const q = dec(quantity, "quantity");
  const v = dec(value);
  const gross = multiplyValues(unit, q);
  if (negative(unit, q, v)) return { discount: 0, effectiveUnitPrice: num(unit), lineTotal: num(maxValue(gross, ZERO)) };
  const exact = cappedDiscount(type, unit, q, gross, v, present(cap) ? dec(cap) : null);
  const discount = { units: roundToScale(exact, 2), scale: 2 };
  const lineTotal = subtractValues(gross, discount);
  const effective =
    q.units === 0n ? 0 : Number(unitsToText(divideRounded(lineTotal.units * pow10(q.scale + 10), q.units * pow10(lineTotal.scale)), 10));
  return { discount: num(discount), effectiveUnitPrice: effective, lineTotal: num(lineTotal) };
}

/** A lira line's discount, to the lira; the gross is the line's `liraLineTotal`. */
export function lineDiscountLira(
  unitLira: Amount,
  quantity: Amount,
  grossLira: Amount,
  type: string,
  value: Amount,
  cap?: Amount | null,
): number {
  const unit = dec(unitLira);
  const q = dec(quantity, "quantity");
  const v = dec(value);
  const gross = dec(grossLira);
  if (negative(unit, q, v, gross)) return 0;
  const exact = cappedDiscount(type, unit, q, gross, v, present(cap) ? dec(cap) : null);
  return Number(roundToScale(exact, 0));
}

/** The dollar value sent beside a fixed lira discount: at least one cent. */
export function fixedLiraDiscountUsd(discountLira: Amount, rate: number): number {
  const amount = dec(discountLira);
  const r = toDecimal(rateText(rate), "exchangeRate");
  if (r.units <= 0n) return 0.01;
  const cents = divideRounded(amount.units * 100n * pow10(r.scale), r.units * pow10(amount.scale));
  return Number(unitsToText(cents > 1n ? cents : 1n, 2));
}

/** Loyalty points as dollars of credit, to the cent; 0 unless both are positive. */
export function loyaltyCredit(points: Amount, pointsPerDollar: Amount): number {
  const p = dec(points);
  const rate = dec(pointsPerDollar);
  if (!positive(p) || !positive(rate)) return 0;
  return Number(unitsToText(divideRounded(p.units * 100n * pow10(rate.scale), rate.units * pow10(p.scale)), 2));
}
