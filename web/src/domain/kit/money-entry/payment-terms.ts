// The choices of the payment-terms picker. The business's terms are offered
// by name (Arabic in an Arabic interface) with their days, beside "not set"
// and a custom number of days; a business with no terms types the days.
import type { PaymentTerm } from "../../../../../contract/server";
import { normaliseDigits } from "../../decimal";

export const MAX_TERM_DAYS = 365;

export type TermsChoice = { kind: "unset" } | { kind: "term"; term: PaymentTerm } | { kind: "custom" };

export function termName(term: PaymentTerm, language: string): string {
  return (language === "ar" ? term.nameAr?.trim() : "") || term.name;
}

/**
 * The choice that shows a number of days: the first term of those days
 * (the default one first when several share them), "custom" for days no
 * term has, "not set" for none.
 */
export function choiceForDays(days: number | null, terms: readonly PaymentTerm[]): TermsChoice {
  if (days === null) return { kind: "unset" };
  const same = terms.filter((term) => term.days === days);
  const term = same.find((t) => t.isDefault) ?? same[0];
  return term ? { kind: "term", term } : { kind: "custom" };
}

/** Typed days: null when blank; a whole number from 0 to 365, or "invalid". */
export function readTermDays(typed: string): number | null | "invalid" {
  const text = normaliseDigits(typed).trim();
  if (text === "") return null;
  if (!/^\d{1,3}$/.test(text)) return "invalid";
  const days = Number(text);
  return days <= MAX_TERM_DAYS ? days : "invalid";
}
