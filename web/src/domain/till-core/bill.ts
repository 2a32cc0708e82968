// The unpaid bill of an open order: its rows (a deal as one row with its
// contents, other lines with their gross) and its totals, with the lira
// cash rounding of a lira-priced cart shown as a row of its own so the rows
// add up to the total the customer is asked for.
import { type CashRoundingConfig, cashRoundedTotalLbp, usdValueOfLiraTotal } from "../../../../contract/rules/cash-rounding";
import { type Currency, liraLineTotal } from "../../../../contract/rules/currency";
import { decimalToText, multiplyValues, roundToScale, sumValues, toDecimal, unitsToText } from "../../../../contract/rules/decimal";

type Amount = number | string;

/** What a bill reads of one cart line. */
export interface BillLineSource {
  itemId: string;
  productName: string;
  variantSku: string;
  quantity: number;
  uomAbbreviation: string;
  unitPriceUsd: Amount;
  unitPriceLbp: Amount | null;
  bundleGroupId: string | null;
  bundleName: string | null;
}

export type BillRow =
  | { kind: "deal"; key: string; name: string; contents: string[]; gross: string }
  | { kind: "item"; key: string; name: string; sku: string; quantity: string | null; gross: string };

/** A line's gross: dollars to the cent, or whole lira for a lira-priced cart. */
function lineGross(line: BillLineSource, liraPriced: boolean): string {
  const quantity = toDecimal(line.quantity, "quantity");
  if (liraPriced) return liraLineTotal(decimalToText(toDecimal(line.unitPriceLbp ?? 0, "liraAmount")), decimalToText(quantity));
  return unitsToText(roundToScale(multiplyValues(toDecimal(line.unitPriceUsd, "amount"), quantity), 2), 2);
}

function sum(amounts: readonly string[], scale: number): string {
  return unitsToText(roundToScale(sumValues(amounts.map((a) => toDecimal(a, "amount"))), scale), scale);
}

function quantityText(line: BillLineSource): string | null {
  if (line.quantity === 1) return null;
  return line.uomAbbreviation && line.uomAbbreviation !== "unit" ? `${line.quantity} ${line.uomAbbreviation}` : String(line.quantity);
}

/** The bill's rows in cart order; a deal's row stands where its first line stood. */
export function billRows(lines: readonly BillLineSource[], liraPriced: boolean): BillRow[] {
  const rows: BillRow[] = [];
  const deals = new Map<string, { row: Extract<BillRow, { kind: "deal" }>; grosses: string[] }>();
  for (const line of lines) {
    const gross = lineGross(line, liraPriced);
    if (!line.bundleGroupId) {
      rows.push({ kind: "item", key: line.itemId, name: line.productName, sku: line.variantSku, quantity: quantityText(line), gross });
      continue;
    }
    let deal = deals.get(line.bundleGroupId);
    if (!deal) {
      const row = { kind: "deal" as const, key: line.bundleGroupId, name: line.bundleName ?? "", contents: [], gross: "0" };
      deal = { row, grosses: [] };
      deals.set(line.bundleGroupId, deal);
      rows.push(row);
    }
    deal.row.contents.push(line.quantity === 1 ? line.productName : `${line.quantity} × ${line.productName}`);
    deal.grosses.push(gross);
  }
  for (const { row, grosses } of deals.values()) row.gross = sum(grosses, liraPriced ? 0 : 2);
  return rows;
}

/** What a bill reads of the cart's totals. */
export interface BillCartTotals {
  priceCurrency: Currency;
  exchangeRateUsdToLbp: number;
  subtotalUsd: Amount;
  subtotalLbp: Amount;
  discountTotalUsd: Amount;
  discountTotalLbp: Amount;
  deliveryFeeUsd: Amount;
  deliveryFeeLbp: Amount;
  deliveryFeeWaivedUsd: Amount;
  deliveryFeeWaivedLbp: Amount;
  deliveryFreeOverUsd: Amount | null;
  deliveryFreeOverLbp: Amount | null;
  totalUsd: Amount;
  totalLbp: Amount;
}

export interface BillTotals {
  /** The currency of the rows, the subtotal, the discount, the fee and the rounding. */
  currency: Currency;
  subtotal: string;
  discount: string | null;
  /** The fee charged, or the threshold over which it was waived. */
  fee: { kind: "charged"; amount: string } | { kind: "free"; over: string } | null;
  /** Lira-priced carts only: the cash rounding, when it is not zero. */
  rounding: string | null;
  total: string;
  /** The other currency's total, when the till offers both. */
  other: { currency: Currency; amount: string } | null;
  /** What the dollar figures of the printed bill say. */
  totalUsd: string;
  totalLbp: string;
}

const positive = (amount: Amount | null) => amount !== null && Number(amount) > 0;

export function billTotals(cart: BillCartTotals, rounding: CashRoundingConfig, liraOffered: boolean): BillTotals {
  const rate = cart.exchangeRateUsdToLbp;
  const liraPriced = cart.priceCurrency === "LBP" && rate > 0;
  const totalUsd = Number(cart.totalUsd);
  const totalLbp = Number(cart.totalLbp);
  const roundedLbp = cashRoundedTotalLbp(totalUsd, totalLbp, rate, cart.priceCurrency, rounding, liraOffered || liraPriced);
  const dollars = usdValueOfLiraTotal(totalUsd, totalLbp, rate, cart.priceCurrency).toFixed(2);
  const pick = (usd: Amount, lbp: Amount) => decimalToText(toDecimal(liraPriced ? lbp : usd, "amount"));
  const discount = pick(cart.discountTotalUsd, cart.discountTotalLbp);
  const fee = pick(cart.deliveryFeeUsd, cart.deliveryFeeLbp);
  const waived = liraPriced ? cart.deliveryFeeWaivedLbp : cart.deliveryFeeWaivedUsd;
  const over = liraPriced ? cart.deliveryFreeOverLbp : cart.deliveryFreeOverUsd;
  const subtotal = pick(cart.subtotalUsd, cart.subtotalLbp);
  // Lira are whole, so the difference is exact in a number.
  const liraRounding = liraPriced ? roundedLbp - Number(subtotal) + Number(discount) - Number(fee) : 0;
  return {
    currency: liraPriced ? "LBP" : "USD",
    subtotal,
    discount: positive(discount) ? discount : null,
    fee: positive(waived)
      ? { kind: "free", over: decimalToText(toDecimal(over ?? 0, "amount")) }
      : positive(fee)
        ? { kind: "charged", amount: fee }
        : null,
    rounding: liraRounding === 0 ? null : String(liraRounding),
    total: liraPriced ? String(roundedLbp) : decimalToText(toDecimal(cart.totalUsd, "amount")),
    other: liraPriced ? { currency: "USD", amount: dollars } : liraOffered ? { currency: "LBP", amount: String(roundedLbp) } : null,
    totalUsd: dollars,
    totalLbp: String(roundedLbp),
  };
}
