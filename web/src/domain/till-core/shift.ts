// Counting the drawer at the close of a shift: the total typed or the notes
// counted, the difference from what the books expect in dollars and lira, the
// combined variance, when a reason and a supervisor's approval are asked, and
// when the dialog may go on.
import {
  type Decimal,
  ZERO,
  absValue,
  addValues,
  compareValues,
  decimalToText,
  divideRounded,
  multiplyValues,
  parseDecimal,
  pow10,
  roundToScale,
  subtractValues,
  sumValues,
  toDecimal,
  unitsToText,
} from "../../../../contract/rules/decimal";
import { asciiDigits } from "./quantity";

/** The lira notes a drawer is counted in. */
export const LIRA_NOTES: readonly number[] = [1000, 5000, 10000, 20000, 50000, 100000];

/** The dollar notes when the business has not set its own. */
export const DEFAULT_DENOMINATIONS: readonly number[] = [100, 50, 20, 10, 5, 1];

export interface NoteRow {
  value: number | string;
  /** The count as typed; empty, negative or not whole counts as 0. */
  count: string;
}

function noteCount(count: string): bigint {
  const text = count.trim();
  return /^\d+$/.test(text) ? BigInt(text) : 0n;
}

export function noteRowTotal(row: NoteRow): string {
  return decimalToText(multiplyValues(toDecimal(row.value, "amount"), { units: noteCount(row.count), scale: 0 }));
}

export function noteTableTotal(rows: readonly NoteRow[]): string {
  return decimalToText(sumValues(rows.map((row) => toDecimal(noteRowTotal(row), "amount"))));
}

/** A typed total: empty or not a number counts as 0. */
export function typedTotal(text: string): string {
  const trimmed = text.trim();
  return /^\d+(\.\d+)?$|^\.\d+$/.test(trimmed) ? trimmed : "0";
}

/** A typed total is given when it is a number of at least zero. */
export function typedTotalGiven(text: string): boolean {
  return /^\d+(\.\d+)?$|^\.\d+$/.test(text.trim());
}

export function countedAmount(way: "total" | "notes", total: string, rows: readonly NoteRow[]): string {
  return way === "total" ? typedTotal(total) : noteTableTotal(rows);
}

export interface CountStepFacts {
  unsent: number;
  summary: "loading" | "loaded" | "failed";
  dollarCountGiven: boolean;
  liraApart: boolean;
  liraCountGiven: boolean;
}

/** "Next" from the count to the summary. */
export function canReviewCount(f: CountStepFacts): boolean {
  return f.unsent === 0 && f.summary !== "loading" && f.dollarCountGiven && (!f.liraApart || f.liraCountGiven);
}

export interface CloseDifference {
  differenceUsd: string;
  differenceLbp: string | null;
  /** |dollar difference| + |lira difference ÷ rate, to the cent|. */
  combinedVariance: string;
}

type Money = number | string;

export function closeDifference(
  counted: Money,
  expected: Money,
  liraCounted: Money | null,
  liraExpected: Money | null,
  rate: number | null | undefined,
): CloseDifference {
  const usd = subtractValues(toDecimal(counted, "amount"), toDecimal(expected, "amount"));
  const lbp = liraCounted === null ? null : subtractValues(toDecimal(liraCounted, "amount"), toDecimal(liraExpected ?? 0, "amount"));
  let liraPart: Decimal = ZERO;
  if (lbp && rate && rate > 0) {
    const r = toDecimal(rate, "exchangeRate");
    liraPart = { units: divideRounded(lbp.units * 100n * pow10(r.scale), r.units * pow10(lbp.scale)), scale: 2 };
  }
  return {
    differenceUsd: decimalToText(usd),
    differenceLbp: lbp ? decimalToText(lbp) : null,
    combinedVariance: decimalToText(addValues(absValue(usd), absValue(liraPart))),
  };
}

/** What the variance asks for: a reason once it is half a cent or more; a supervisor when it exceeds the threshold. */
export function varianceAsks(
  combinedVariance: string,
  threshold: number | string | null,
): { reasonField: boolean; approvalNeeded: boolean } {
  const variance = parseDecimal(combinedVariance, "amount");
  const reasonField = compareValues(variance, { units: 5n, scale: 3 }) >= 0;
  const approvalNeeded =
    threshold !== null && compareValues(subtractValues(variance, toDecimal(threshold, "amount")), { units: 4n, scale: 3 }) > 0;
  return { reasonField: reasonField || approvalNeeded, approvalNeeded };
}

export interface ConfirmFacts {
  unsent: number;
  summaryRefused: boolean;
  thresholdSet: boolean;
  summaryLoaded: boolean;
  approvalNeeded: boolean;
  reason: string;
  pin: string;
}

/** "Confirm Close". */
export function canConfirmClose(f: ConfirmFacts): boolean {
  if (f.unsent > 0) return false;
  if (f.summaryRefused) return true;
  if (f.thresholdSet && !f.summaryLoaded) return false;
  return !f.approvalNeeded || (f.reason.trim() !== "" && f.pin.trim() !== "");
}

/** A dollar discrepancy within a dollar either way reads "OK". */
export function discrepancyStanding(discrepancy: Money): "ok" | "over" | "short" {
  const value = toDecimal(discrepancy, "amount");
  if (compareValues(absValue(value), { units: 1n, scale: 0 }) <= 0) return "ok";
  return value.units > 0n ? "over" : "short";
}

/** A lira difference is "OK" only at exactly zero; otherwise it carries its sign. */
export function liraDifferenceStanding(difference: Money): { ok: true } | { ok: false; sign: "+" | "−"; amount: string } {
  const value = toDecimal(difference, "amount");
  if (value.units === 0n) return { ok: true };
  return { ok: false, sign: value.units > 0n ? "+" : "−", amount: decimalToText(absValue(value)) };
}

// Opening a shift: the float typed in dollars and, where the business offers
// lira, in lira. The fields are plain text, so that what the browser would
// quietly read as 0 or as a thousand million ("abc", "1e9") is refused here
// in words instead of opening the drawer on the wrong float.

export type FloatCurrency = "USD" | "LBP";

/** Why a typed opening float is refused. */
export type FloatRefusal = "notNumber" | "negative" | "tooManyDecimals" | "notWholeLira" | "tooLarge";

export type OpeningFloat = { ok: true; amount: string } | { ok: false; refusal: FloatRefusal };

/** The largest float either field takes: dollars to the cent, whole lira. */
export const MAX_OPENING_FLOAT: Record<FloatCurrency, Decimal> = {
  USD: { units: 9_999_999_999n, scale: 2 },
  LBP: { units: 9_999_999_999n, scale: 0 },
};

const PLAIN_NUMBER = /^(\d+(\.\d*)?|\.\d+)$/;
const GROUPED_NUMBER = /^\d{1,3}([,\u066C]\d{3})+(\.\d*)?$/;

/** A typed opening float: empty is 0; digits of either script, grouped by thousands or not. */
export function readOpeningFloat(typed: string, currency: FloatCurrency): OpeningFloat {
  let text = asciiDigits(typed).trim();
  if (text === "") return { ok: true, amount: "0" };
  if (/^[-\u2212]/.test(text)) return { ok: false, refusal: PLAIN_NUMBER.test(text.slice(1).trim()) ? "negative" : "notNumber" };
  if (GROUPED_NUMBER.test(text)) text = text.replace(/[,\u066C]/g, "");
  if (!PLAIN_NUMBER.test(text)) return { ok: false, refusal: "notNumber" };
  const value = parseDecimal(text.endsWith(".") ? text.slice(0, -1) : text, "amount");
  const decimalsAllowed = currency === "USD" ? 2 : 0;
  if (decimalsOf(value) > decimalsAllowed) {
    return { ok: false, refusal: currency === "LBP" ? "notWholeLira" : "tooManyDecimals" };
  }
  if (compareValues(value, MAX_OPENING_FLOAT[currency]) > 0) return { ok: false, refusal: "tooLarge" };
  return { ok: true, amount: unitsToText(roundToScale(value, decimalsAllowed), decimalsAllowed) };
}

/** Decimals that carry a digit other than a trailing zero. */
function decimalsOf(value: Decimal): number {
  let { units, scale } = value;
  while (scale > 0 && units % 10n === 0n) {
    units /= 10n;
    scale -= 1;
  }
  return scale;
}

/** What the float check offers to record, from the counted float less the books. */
export type FloatMove = { kind: "fromSafe" | "toSafe"; amount: string } | { kind: "noSafe"; amount: string };

export function floatMove(check: { difference: string; vaultName: string | null }): FloatMove {
  const difference = toDecimal(check.difference, "amount");
  const amount = decimalToText(absValue(difference));
  if (check.vaultName === null) return { kind: "noSafe", amount };
  return { kind: difference.units > 0n ? "fromSafe" : "toSafe", amount };
}

/** The currencies the float check asks about, in order. */
export function floatCheckCurrencies(offersLira: boolean): FloatCurrency[] {
  return offersLira ? ["USD", "LBP"] : ["USD"];
}

/** The shift in force: the server's answer once it has answered, else the one the till stored. */
export function shiftInForce(answer: { id: string } | null | undefined, storedShiftId: string | null): string | null {
  return answer === undefined ? storedShiftId : (answer?.id ?? null);
}
