// What the customer cache stores to be searched and what a query searches
// for: the lower-case name, and the digits of a phone in international form
// (a number typed without its country code is read as Lebanese), so that
// "03 123 456", "+961 3 123456" and "3123456" all find the same person.
import { normalisePhone } from "../../lib/phone";

export interface CustomerSearchTerms {
  /** The query in lower case; empty when there is no query. */
  name: string;
  /** Digit strings to find in the stored phone digits; none unless the query looks like a phone. */
  digits: string[];
}

// Only what people put between the digits of a phone number.
const PHONE_LIKE = /^[\d\s+()\-./]+$/;

/** The digits a customer's phone is searched by, or null when it has none. */
export function phoneDigits(phone: string | null | undefined): string | null {
  if (!phone) return null;
  const digits = (normalisePhone(phone) ?? phone).replace(/\D/g, "");
  return digits === "" ? null : digits;
}

export function customerSortKey(name: string): string {
  return name.toLowerCase();
}

export function customerSearchTerms(query: string | null | undefined): CustomerSearchTerms {
  const name = (query ?? "").trim().toLowerCase();
  if (!PHONE_LIKE.test(name)) return { name, digits: [] };
  const digits = name.replace(/\D/g, "");
  if (digits === "") return { name, digits: [] };
  // A national number's leading zero is not stored: "01 234" also looks for "1234".
  const unpadded = digits.replace(/^0+/, "");
  return { name, digits: unpadded.length >= 3 && unpadded !== digits ? [digits, unpadded] : [digits] };
}

/** Whether every term is long enough for the trigram table to narrow the search. */
export function termsUseFullText(terms: CustomerSearchTerms): boolean {
  return [terms.name, ...terms.digits].every((term) => [...term].length >= 3);
}

/**
 * The full-text query: the name as a phrase in the search text, or any digit
 * string as a phrase in the phone digits. Double quotes are doubled, so the
 * query is always one FTS5 expression of phrases, whatever the person typed;
 * it is bound as one value, never put into the SQL text.
 */
export function fullTextQuery(terms: CustomerSearchTerms): string {
  const phrase = (text: string) => `"${text.replace(/"/g, '""')}"`;
  return [`search_text : ${phrase(terms.name)}`, ...terms.digits.map((digits) => `phone_digits : ${phrase(digits)}`)].join(" OR ");
}
