// What a cashier types into a discount becomes: the discount the preview
// shows and the request the server is sent, or the reason nothing is sent.
// A line is priced in dollars, or in whole lira in a lira-priced cart; the
// server is always sent a dollar `value`, with the lira beside it.
import { fixedLiraDiscountUsd, lineDiscount, lineDiscountLira } from "./cart";
import { liraLineTotal, rateText, usdToLira } from "../../../../contract/rules/currency";

/** The line as a discount sees it: its unit price in the line's currency and its quantity. */
export interface DiscountLine {
  unitPrice: string;
  quantity: number;
  /** The cart's rate when the line is priced in lira, else null. */
  liraRate: number | null;
}

export interface DiscountRequest {
  type: "percentage" | "fixed" | "unit_price" | "bogo";
  value: number;
  valueLbp?: number;
}

export type DiscountProblem = "empty" | "notNumber" | "percentRange" | "notPositive" | "wholeLira" | "overLine" | "notBelowPrice";

export type DiscountEntry = { ok: true; request: DiscountRequest; discount: number } | { ok: false; problem: DiscountProblem };

export type DiscountMode = "percentage" | "fixed" | "price";

const NUMBER = /^\d+(?:\.\d+)?$/;

/** A typed amount, or the problem with it; "1e3", "-5" and "abc" are not amounts. */
function typedAmount(text: string): number | DiscountProblem {
  const trimmed = text.trim();
  if (trimmed === "") return "empty";
  if (!NUMBER.test(trimmed)) return "notNumber";
  return Number(trimmed);
}

export function lineGross(line: DiscountLine): number {
  if (line.liraRate !== null) return Number(liraLineTotal(line.unitPrice, String(line.quantity)));
  return lineDiscount(line.unitPrice, line.quantity, "fixed", 0).lineTotal;
}

/** The discount of a type and value on a line, in the line's currency. */
export function discountOn(line: DiscountLine, type: string, value: number, cap?: number | null): number {
  if (line.liraRate === null) return lineDiscount(line.unitPrice, line.quantity, type, value, cap).discount;
  return lineDiscountLira(line.unitPrice, line.quantity, lineGross(line), type, value, cap);
}

/** The dollars sent for a lira amount, with the lira beside them. */
function liraRequest(type: DiscountRequest["type"], lira: number, rate: number): DiscountRequest {
  return { type, value: fixedLiraDiscountUsd(lira, rate), valueLbp: lira };
}

/** The line dialog's percentage, fixed amount or target unit price. */
export function discountEntry(line: DiscountLine, mode: DiscountMode, text: string): DiscountEntry {
  const amount = typedAmount(text);
  if (typeof amount === "string") return { ok: false, problem: amount };
  const lira = line.liraRate;
  if (mode !== "percentage" && lira !== null && !Number.isInteger(amount)) return { ok: false, problem: "wholeLira" };
  switch (mode) {
    case "percentage":
      if (!(amount > 0 && amount <= 100)) return { ok: false, problem: "percentRange" };
      return { ok: true, request: { type: "percentage", value: amount }, discount: discountOn(line, "percentage", amount) };
    case "fixed": {
      if (!(amount > 0)) return { ok: false, problem: "notPositive" };
      // The server would cap it at the line; a cashier who typed more meant something else.
      if (amount > lineGross(line)) return { ok: false, problem: "overLine" };
      const request = lira !== null ? liraRequest("fixed", amount, lira) : { type: "fixed" as const, value: amount };
      return { ok: true, request, discount: discountOn(line, "fixed", amount) };
    }
    case "price": {
      const discount = discountOn(line, "unit_price", amount);
      if (!(amount < Number(line.unitPrice)) || !(discount > 0)) return { ok: false, problem: "notBelowPrice" };
      // A price of nothing is the whole line off.
      if (amount === 0) return { ok: true, request: { type: "percentage", value: 100 }, discount };
      const request = lira !== null ? liraRequest("unit_price", amount, lira) : { type: "unit_price" as const, value: amount };
      return { ok: true, request, discount };
    }
  }
}

/** The share of the gross a discount takes, with one decimal. */
export function discountPercent(discount: number, gross: number): string {
  return gross > 0 ? ((discount / gross) * 100).toFixed(1) : "0.0";
}

export type LinePriceChange =
  | { kind: "none" }
  | { kind: "refuse"; problem: "notNumber" | "wholeLira" | "overLine" }
  | { kind: "remove" }
  | { kind: "fixed"; request: DiscountRequest };

/**
 * A line total typed in place of the shown one: the fixed discount that
 * makes it, the line's discount removed when the total is back at the gross
 * or above, or nothing when it is the total already.
 */
export function linePriceChange(line: DiscountLine, net: number, discounted: boolean, text: string): LinePriceChange {
  const amount = typedAmount(text);
  if (amount === "empty") return { kind: "none" };
  if (typeof amount === "string") return { kind: "refuse", problem: "notNumber" };
  const gross = lineGross(line);
  if (amount > gross) return { kind: "refuse", problem: "overLine" };
  const lira = line.liraRate;
  if (lira !== null) {
    if (!Number.isInteger(amount)) return { kind: "refuse", problem: "wholeLira" };
    if (amount === net) return { kind: "none" };
    const off = gross - amount;
    if (off <= 0) return discounted ? { kind: "remove" } : { kind: "none" };
    return { kind: "fixed", request: liraRequest("fixed", off, lira) };
  }
  if (Math.abs(amount - net) < 0.005) return { kind: "none" };
  const off = Math.round((gross - amount) * 100) / 100;
  if (off <= 0) return discounted ? { kind: "remove" } : { kind: "none" };
  return { kind: "fixed", request: { type: "fixed", value: off } };
}

/** A discount rule as the dialogs offer it. */
export interface RuleFacts {
  type: string;
  value: string;
  maxDiscountUsd: string | null;
}

/** A rule's value and cap in the line's currency: a fixed amount and a cap are dollars, so a lira line converts them. */
export function ruleTerms(rule: RuleFacts, liraRate: number | null): { value: number; cap: number | null } {
  const toLine = (usd: string) => (liraRate === null ? Number(usd) : Number(usdToLira(usd, rateText(liraRate))));
  const value = rule.type === "fixed" ? toLine(rule.value) : Number(rule.value);
  return { value, cap: rule.maxDiscountUsd === null ? null : toLine(rule.maxDiscountUsd) };
}

export function ruleDiscount(line: DiscountLine, rule: RuleFacts): number {
  const { value, cap } = ruleTerms(rule, line.liraRate);
  return discountOn(line, rule.type, value, cap);
}

/** Several lines under one discount: the sum of their gross and of their discounts. */
export function bulkDiscount(
  lines: readonly DiscountLine[],
  discount: (line: DiscountLine) => number,
): { gross: number; discount: number } {
  let gross = 0;
  let off = 0;
  for (const line of lines) {
    gross += lineGross(line);
    off += discount(line);
  }
  // Cents summed as floats drift; the sum is shown to the cent (or the lira).
  return { gross: Math.round(gross * 100) / 100, discount: Math.round(off * 100) / 100 };
}
