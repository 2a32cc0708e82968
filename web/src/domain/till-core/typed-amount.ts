// What a cashier typed into an amount field, read the way the page's language
// writes numbers. In French the comma is the decimal mark and a space (plain,
// no-break or narrow) groups the thousands; in English and Arabic a comma
// only groups thousands. A comma that fits neither is a typing mistake: the
// text is refused rather than read as some other amount, since dropping the
// comma of "12,50" would take a tender of twelve and a half for 1,250.
// A dot is a decimal mark in every language, as the quick-tender buttons
// write it.
import type { Language } from "../lib/languages";

const PLAIN = /^\d+(?:\.\d+)?$/;
const COMMA_GROUPS = /^\d{1,3}(?:,\d{3})+(?:\.\d+)?$/;
const SPACE_GROUPS = /^\d{1,3}(?:[ \u00a0\u202f]\d{3})+(?:[.,]\d+)?$/;
const FRENCH_PLAIN = /^\d+(?:[.,]\d+)?$/;

/**
 * The typed text as a plain decimal ("1250.5"): "" when nothing was typed,
 * null when it is not an amount in this language. How many decimals a field
 * allows is the field's own rule.
 */
export function readTypedAmount(typed: string, language: Language): string | null {
  const text = typed.trim();
  if (text === "") return "";
  if (language === "fr") {
    if (!FRENCH_PLAIN.test(text) && !SPACE_GROUPS.test(text)) return null;
    return text.replace(/[ \u00a0\u202f]/g, "").replace(",", ".");
  }
  if (PLAIN.test(text)) return text;
  return COMMA_GROUPS.test(text) ? text.replace(/,/g, "") : null;
}
