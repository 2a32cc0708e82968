// What a return gives back: each line's share of what was paid, the whole
// return with the sale's rounding spread over it, its lira value at the sale's
// own rate, the request that records it, when the cashier's limit sends it to
// a supervisor, and what is handed back once it is done.
//
// Refunds are cumulative: each return takes the difference between what all
// returns so far are worth and what the earlier ones were, so partial returns
// of a line add up to exactly what was paid for it.
import { addValues, divideFloor, pow10, toDecimal, unitsToText, type Decimal } from "../../../../contract/rules/decimal";
import { centsHalfUp, netPaidCents, type ReturnSaleLine } from "./return-lines";

/** Integer division with halves toward plus infinity (the denominator above 0). */
function halfUp(numerator: bigint, denominator: bigint): bigint {
  return divideFloor(2n * numerator + denominator, 2n * denominator);
}

/** cents × min(max(q, 0), quantity) ÷ quantity, to whole cents; 0 for a line of no quantity. */
function proratedCents(cents: bigint, q: Decimal, quantity: Decimal): bigint {
  if (quantity.units <= 0n) return 0n;
  const scale = Math.max(q.scale, quantity.scale);
  const part = q.units * pow10(scale - q.scale);
  const whole = quantity.units * pow10(scale - quantity.scale);
  const taken = part < 0n ? 0n : part > whole ? whole : part;
  return halfUp(cents * taken, whole);
}

/** One line's refund for `returning` more units, in dollars, before the sale's rounding. */
export function lineRefund(line: ReturnSaleLine, returning: string): string {
  const quantity = toDecimal(line.quantity, "quantity");
  const now = toDecimal(returning, "quantity");
  if (quantity.units <= 0n || now.units <= 0n) return "0.00";
  const cents = netPaidCents(line);
  const before = toDecimal(line.returnedQuantity, "quantity");
  return unitsToText(proratedCents(cents, addValues(before, now), quantity) - proratedCents(cents, before, quantity), 2);
}

/** The whole return in dollars: every line's share before and after it, with the sale's rounding spread in proportion. */
export function returnRefund(
  lines: readonly ReturnSaleLine[],
  chosen: Readonly<Record<string, string>>,
  roundingUsd: string | null,
): string {
  let paid = 0n;
  let before = 0n;
  let after = 0n;
  for (const line of lines) {
    const cents = netPaidCents(line);
    const quantity = toDecimal(line.quantity, "quantity");
    const returned = toDecimal(line.returnedQuantity, "quantity");
    const now = toDecimal(chosen[line.id] ?? "0", "quantity");
    paid += cents;
    before += proratedCents(cents, returned, quantity);
    after += proratedCents(cents, now.units > 0n ? addValues(returned, now) : returned, quantity);
  }
  const roundingCents = centsHalfUp(toDecimal(roundingUsd ?? "0", "amount"));
  const spread = (x: bigint) => (paid === 0n ? x : x + halfUp(roundingCents * x, paid));
  const refund = spread(after) - spread(before);
  return unitsToText(refund > 0n ? refund : 0n, 2);
}

export interface ReturnSaleTotals {
  totalUsd: string;
  totalLbp: string;
  exchangeRateUsdToLbp: string | number;
}

/** Lira per dollar as the sale was settled: its lira total over its dollar total, else its recorded rate. */
function saleRate(sale: ReturnSaleTotals): { lira: Decimal; usd: Decimal } {
  const usd = toDecimal(sale.totalUsd, "total");
  const lira = toDecimal(sale.totalLbp, "total");
  if (usd.units > 0n && lira.units > 0n) return { lira, usd };
  return { lira: toDecimal(sale.exchangeRateUsdToLbp, "exchangeRate"), usd: { units: 1n, scale: 0 } };
}

/** A dollar amount of the return in whole lira at the sale's rate, halves upward. */
export function returnLiraValue(usdAmount: string, sale: ReturnSaleTotals): string {
  const amount = toDecimal(usdAmount, "dollarAmount");
  const { lira, usd } = saleRate(sale);
  const numerator = amount.units * lira.units * pow10(usd.scale);
  const denominator = pow10(amount.scale + lira.scale) * usd.units;
  return halfUp(numerator, denominator).toString();
}

export type ReturnKind = "refund" | "exchange";

/**
 * What the return is worth in both currencies: "Refund Amount" for a refund,
 * "Exchange Credit" for an exchange, whose credit the next sale on the
 * register spends; the supervisor's approval describes the same figures.
 */
export function returnAmount(
  lines: readonly ReturnSaleLine[],
  chosen: Readonly<Record<string, string>>,
  sale: ReturnSaleTotals & { roundingUsd: string | null },
  kind: ReturnKind,
): { kind: ReturnKind; usd: string; lbp: string } {
  const usd = returnRefund(lines, chosen, sale.roundingUsd);
  return { kind, usd, lbp: returnLiraValue(usd, sale) };
}

export interface ReturnRequest {
  originalTransactionId: string;
  lines: { itemId: string; quantity: number }[];
  type: ReturnKind;
  reason?: string;
  serials?: { variantId: string; serial: string }[];
  registerId?: string;
}

/** The request that records the return: the reason trimmed, and what is empty left out. */
export function returnRequest(input: {
  originalTransactionId: string;
  chosen: Readonly<Record<string, string>>;
  type: ReturnKind;
  reason: string;
  serials: readonly { variantId: string; serial: string }[];
  registerId: string | null;
}): ReturnRequest {
  const request: ReturnRequest = {
    originalTransactionId: input.originalTransactionId,
    lines: Object.entries(input.chosen).map(([itemId, quantity]) => ({ itemId, quantity: Number(quantity) })),
    type: input.type,
  };
  const reason = input.reason.trim();
  if (reason !== "") request.reason = reason;
  if (input.serials.length > 0) request.serials = [...input.serials];
  if (input.registerId) request.registerId = input.registerId;
  return request;
}

/** The domain code of a refund above the cashier's own limit; a supervisor may then approve it. */
export const RETURN_OVER_LIMIT = "RETURN_OVER_LIMIT";

export interface RefundLeg {
  method: "cash" | "card" | "cod";
  currency: string;
  amountUsd: string;
  amountNative: string;
}

export type HandBackRow = { kind: "cash"; currency: string; amount: string } | { kind: "card" | "account"; amount: string };

function sumCents(amounts: readonly string[]): bigint {
  return amounts.reduce((sum, amount) => sum + centsHalfUp(toDecimal(amount, "amount")), 0n);
}

/** "Hand back": cash per currency in its own money (lira whole), then the card, then the customer's account; legs of 0 are not counted. */
export function handBackRows(legs: readonly RefundLeg[]): HandBackRow[] {
  const given = legs.filter((leg) => toDecimal(leg.method === "cash" ? leg.amountNative : leg.amountUsd, "amount").units > 0n);
  const rows: HandBackRow[] = [];
  const currencies = [...new Set(given.filter((leg) => leg.method === "cash").map((leg) => leg.currency))];
  for (const currency of currencies) {
    const cents = sumCents(given.filter((leg) => leg.method === "cash" && leg.currency === currency).map((leg) => leg.amountNative));
    rows.push({ kind: "cash", currency, amount: currency === "LBP" ? halfUp(cents, 100n).toString() : unitsToText(cents, 2) });
  }
  for (const [method, kind] of [
    ["card", "card"],
    ["cod", "account"],
  ] as const) {
    const of = given.filter((leg) => leg.method === method);
    if (of.length > 0) rows.push({ kind, amount: unitsToText(sumCents(of.map((leg) => leg.amountUsd)), 2) });
  }
  return rows;
}
