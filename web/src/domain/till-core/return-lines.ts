// The lines of an earlier sale as the returns screen offers them: whether the
// sale may be returned at all, what each line has left, what was paid for one
// unit, which quantities may be chosen and whether the chosen ones hold.
import {
  compareValues,
  decimalToText,
  divideFloor,
  maxValue,
  minValue,
  multiplyValues,
  pow10,
  subtractValues,
  toDecimal,
  trimZeros,
  unitsToText,
  ZERO,
  type Decimal,
} from "../../../../contract/rules/decimal";

export interface ReturnSaleLine {
  id: string;
  variantId: string;
  productName: string;
  quantity: number | string;
  unitPriceUsd: string;
  discountAmount: string | null;
  returnedQuantity: number | string;
  availableQuantity: number | string;
  packConfigId?: string | null;
  packUnitsPerPack?: number | null;
}

export interface ReturnSale {
  type: string;
  status: string;
}

/** Why a looked-up sale cannot be returned, or null when it can. */
export type ReturnLookupRefusal = "notFound" | "notSale" | "notCompleted";

export function returnLookupRefusal(sale: ReturnSale | null): ReturnLookupRefusal | null {
  if (!sale) return "notFound";
  if (sale.type !== "sale") return "notSale";
  if (sale.status !== "completed") return "notCompleted";
  return null;
}

const ONE: Decimal = { units: 1n, scale: 0 };

/** Cents of a value, halves toward plus infinity. */
export function centsHalfUp(value: Decimal): bigint {
  if (value.scale <= 2) return value.units * pow10(2 - value.scale);
  const divisor = pow10(value.scale - 2);
  return divideFloor(2n * value.units + divisor, 2n * divisor);
}

/** The line's price times its quantity less its discount, never below 0, in cents. */
export function netPaidCents(line: Pick<ReturnSaleLine, "quantity" | "unitPriceUsd" | "discountAmount">): bigint {
  const gross = multiplyValues(toDecimal(line.unitPriceUsd, "unitPrice"), toDecimal(line.quantity, "quantity"));
  const net = subtractValues(gross, toDecimal(line.discountAmount ?? "0", "amount"));
  const cents = centsHalfUp(net);
  return cents > 0n ? cents : 0n;
}

/** What one unit cost after the discount, dividing by at least 1 so a tiny or zero quantity cannot inflate it. */
export function paidUnitPrice(line: Pick<ReturnSaleLine, "quantity" | "unitPriceUsd" | "discountAmount">): string {
  const quantity = maxValue(toDecimal(line.quantity, "quantity"), ONE);
  const cents = netPaidCents(line) * pow10(quantity.scale);
  return unitsToText(divideFloor(2n * cents + quantity.units, 2n * quantity.units), 2);
}

/** The list price is struck through beside the paid one only when the line had a discount. */
export function lineWasDiscounted(line: Pick<ReturnSaleLine, "discountAmount">): boolean {
  return compareValues(toDecimal(line.discountAmount ?? "0", "amount"), ZERO) > 0;
}

/** What may still come back: bought less already returned, no more than the server allows, never below 0. */
function remainingValue(line: ReturnSaleLine): Decimal {
  const bought = subtractValues(toDecimal(line.quantity, "quantity"), toDecimal(line.returnedQuantity, "quantity"));
  return maxValue(minValue(bought, toDecimal(line.availableQuantity, "quantity")), ZERO);
}

function quantityText(value: Decimal): string {
  return trimZeros(decimalToText(value));
}

export function remainingQuantity(line: ReturnSaleLine): string {
  return quantityText(remainingValue(line));
}

/** How a line's availability is shown: all of it, part of it ("{{available}} of {{total}}"), or nothing left. */
export type ReturnAvailability = { kind: "full" } | { kind: "partial"; available: string; total: string } | { kind: "exhausted" };

export function lineAvailability(line: ReturnSaleLine): ReturnAvailability {
  const left = remainingValue(line);
  const total = toDecimal(line.quantity, "quantity");
  if (left.units === 0n) return { kind: "exhausted" };
  if (compareValues(left, total) < 0) return { kind: "partial", available: quantityText(left), total: quantityText(total) };
  return { kind: "full" };
}

/** The sale as a whole: lines with something left, out of all, and whether a return can start. */
export function saleAvailability(lines: readonly ReturnSaleLine[]): {
  available: number;
  total: number;
  someExhausted: boolean;
  canStart: boolean;
} {
  const available = lines.filter((line) => remainingValue(line).units > 0n).length;
  return { available, total: lines.length, someExhausted: available < lines.length, canStart: available > 0 };
}

function isWhole(value: Decimal): boolean {
  return value.units % pow10(value.scale) === 0n;
}

/** A line takes "−" and "+" only when what is left is a whole number above 1; a weighed rest comes back whole. */
export function lineTakesSteps(line: ReturnSaleLine): boolean {
  const left = remainingValue(line);
  return isWhole(left) && compareValues(left, ONE) > 0;
}

/** Ticking a line chooses all that is left of it; null when nothing is. */
export function tickQuantity(line: ReturnSaleLine): string | null {
  const left = remainingValue(line);
  return left.units > 0n ? quantityText(left) : null;
}

/** One more or one fewer of a ticked line, kept between 1 and what is left. */
export function stepQuantity(line: ReturnSaleLine, chosen: string, step: 1 | -1): string {
  if (!lineTakesSteps(line)) return chosen;
  const left = remainingValue(line);
  const current = toDecimal(chosen, "quantity");
  const next = divideFloor(current.units, pow10(current.scale)) + BigInt(step);
  const wholeLeft = left.units / pow10(left.scale);
  return String(next < 1n ? 1n : next > wholeLeft ? wholeLeft : next);
}

/** "Select All": every line with something left, each with all of it. */
export function selectAll(lines: readonly ReturnSaleLine[]): Record<string, string> {
  const chosen: Record<string, string> = {};
  for (const line of lines) {
    const quantity = tickQuantity(line);
    if (quantity !== null) chosen[line.id] = quantity;
  }
  return chosen;
}

export type ReturnSelectionProblem = "unknownLine" | "nothingLeft" | "notPositive" | "moreThanLeft" | "partOfRest";

/** Each chosen line's problem; an empty answer means the selection may be sent. */
export function checkReturnSelection(
  lines: readonly ReturnSaleLine[],
  chosen: Readonly<Record<string, string>>,
): Record<string, ReturnSelectionProblem> {
  const byId = new Map(lines.map((line) => [line.id, line]));
  const problems: Record<string, ReturnSelectionProblem> = {};
  for (const [itemId, text] of Object.entries(chosen)) {
    const line = byId.get(itemId);
    const problem = line ? selectionProblem(line, toDecimal(text, "quantity")) : "unknownLine";
    if (problem) problems[itemId] = problem;
  }
  return problems;
}

function selectionProblem(line: ReturnSaleLine, quantity: Decimal): ReturnSelectionProblem | null {
  const left = remainingValue(line);
  if (left.units === 0n) return "nothingLeft";
  if (quantity.units <= 0n) return "notPositive";
  if (compareValues(quantity, left) > 0) return "moreThanLeft";
  // A line without steps comes back whole; one with steps in whole units.
  if (lineTakesSteps(line) ? !isWhole(quantity) : compareValues(quantity, left) !== 0) return "partOfRest";
  return null;
}

/** The selection may go on to be confirmed: at least one line, none with a problem. */
export function selectionReady(lines: readonly ReturnSaleLine[], chosen: Readonly<Record<string, string>>): boolean {
  return Object.keys(chosen).length > 0 && Object.keys(checkReturnSelection(lines, chosen)).length === 0;
}

/** "Items to Return": the units chosen, a fractional quantity counting as one item. */
export function itemsToReturn(chosen: Readonly<Record<string, string>>): number {
  let count = 0n;
  for (const text of Object.values(chosen)) {
    const quantity = toDecimal(text, "quantity");
    if (quantity.units <= 0n) continue;
    count += isWhole(quantity) ? quantity.units / pow10(quantity.scale) : 1n;
  }
  return Number(count);
}
