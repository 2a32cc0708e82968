// The tender rows of a receipt or a payment: each row is money counted in
// one currency by one method into (or out of) one box. A row keeps the text
// the person typed; its dollar worth comes from tender-worth. Switching a
// row's method or currency clears its box (the old box may not take it), and
// a row switched to lira with no rate takes the default rate. At least one
// row always stays. "Pay in full", where the rows stand against what is due
// (settled within half a cent), and the rows as a request sends them are
// here too.
import {
  type Decimal,
  TOLERANCE,
  decimalToText,
  fixedDecimalText,
  normaliseDigits,
  roundCentsHalfUp,
  sideOf,
  subtractValues,
} from "../../decimal";
import { type TenderCurrency, positiveTyped, tenderWorth, tendersTotal } from "./tender-worth";

export interface TenderRow {
  /** Random, only to tell rows apart on screen. */
  readonly key: string;
  readonly method: string;
  readonly currency: TenderCurrency;
  readonly amount: string;
  /** Lira per dollar, as typed; only lira rows use it. */
  readonly exchangeRateUsdToLbp: string;
  readonly treasuryAccountId: string | null;
  readonly reference: string;
}

export const AMOUNT_DECIMALS = 2;
export const RATE_DECIMALS = 6;

export function newTenderRow(key: string, fields: Partial<Omit<TenderRow, "key">> = {}, defaultRate = ""): TenderRow {
  const currency = fields.currency ?? "USD";
  return {
    key,
    method: fields.method ?? "cash",
    currency,
    amount: fields.amount ?? "",
    exchangeRateUsdToLbp: fields.exchangeRateUsdToLbp ?? (currency === "LBP" ? defaultRate : ""),
    treasuryAccountId: fields.treasuryAccountId ?? null,
    reference: fields.reference ?? "",
  };
}

export type TenderRowChange = Partial<Omit<TenderRow, "key">>;

/** The row after a change, with the box cleared when the method or currency moved and a lira row's rate filled. */
export function changeTenderRow(row: TenderRow, change: TenderRowChange, defaultRate: string): TenderRow {
  const next = { ...row, ...change };
  const moved = next.method !== row.method || next.currency !== row.currency;
  const treasuryAccountId = moved && change.treasuryAccountId === undefined ? null : next.treasuryAccountId;
  // Only a switch to lira fills the rate: a rate the person just emptied is one they are retyping.
  const needsRate = next.currency === "LBP" && row.currency !== "LBP" && next.exchangeRateUsdToLbp.trim() === "";
  return { ...next, treasuryAccountId, exchangeRateUsdToLbp: needsRate ? defaultRate : next.exchangeRateUsdToLbp };
}

/** The rows without one; the last row stays. */
export function removeTenderRow(rows: readonly TenderRow[], key: string): TenderRow[] {
  if (rows.length <= 1) return [...rows];
  return rows.filter((row) => row.key !== key);
}

export function rowWorth(row: TenderRow): Decimal {
  return tenderWorth(row.amount, row.currency, row.exchangeRateUsdToLbp);
}

/**
 * "Pay in full": the first dollar row carries what the other rows leave of
 * the total, in cents (left empty when nothing is left); a dollar row is
 * added when there is none.
 */
export function payInFull(rows: readonly TenderRow[], total: Decimal, newKey: string): TenderRow[] {
  const dollarAt = rows.findIndex((row) => row.currency === "USD");
  const others = rows.filter((_, index) => index !== dollarAt);
  const left = subtractValues(roundCentsHalfUp(total), tendersTotal(others));
  const amount = left.units > 0n ? fixedDecimalText(left, AMOUNT_DECIMALS, "halfUp") : "";
  if (dollarAt < 0) return [...rows, newTenderRow(newKey, { amount })];
  return rows.map((row, index) => (index === dollarAt ? { ...row, amount } : row));
}

export type SettleStatus = { kind: "owed"; amount: Decimal } | { kind: "over"; amount: Decimal } | { kind: "settled" };

/** Where the rows stand against the amount due: still owed, more than due, or settled within half a cent. */
export function settleStatus(rows: readonly TenderRow[], due: Decimal): SettleStatus {
  const remaining = subtractValues(due, tendersTotal(rows));
  const side = sideOf(remaining, TOLERANCE.settlement);
  if (side === "above") return { kind: "owed", amount: remaining };
  if (side === "below") return { kind: "over", amount: { units: -remaining.units, scale: remaining.scale } };
  return { kind: "settled" };
}

export interface SentTender {
  method: string;
  currency: TenderCurrency;
  amount: string;
  exchangeRateUsdToLbp?: string;
  treasuryAccountId?: string;
  reference?: string;
}

/** The rows as a request carries them: only rows worth something, the rate only on lira rows that have one, the box when chosen, the reference trimmed when given. */
export function sentTenders(rows: readonly TenderRow[]): SentTender[] {
  return rows
    .filter((row) => rowWorth(row).units > 0n)
    .map((row) => {
      const amount = fixedDecimalText(positiveTyped(row.amount)!, AMOUNT_DECIMALS, "halfUp");
      const sent: SentTender = { method: row.method, currency: row.currency, amount };
      const rate = row.currency === "LBP" ? positiveTyped(row.exchangeRateUsdToLbp) : null;
      if (rate) sent.exchangeRateUsdToLbp = decimalToText(rate);
      if (row.treasuryAccountId) sent.treasuryAccountId = row.treasuryAccountId;
      if (row.reference.trim()) sent.reference = row.reference.trim();
      return sent;
    });
}

/**
 * Whether text typed so far may stand in an amount or rate field: digits
 * (Arabic-Indic ones too) with at most one point and at most `decimals`
 * after it. A keystroke that breaks it is not taken.
 */
export function acceptsTyping(text: string, decimals: number): boolean {
  const plain = normaliseDigits(text);
  return new RegExp(`^\\d*(?:\\.\\d{0,${decimals}})?$`).test(plain);
}
