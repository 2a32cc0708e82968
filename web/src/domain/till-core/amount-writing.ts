// The language the selling screens write amounts in. Kept apart from the
// amount text itself, so the one place that applies the page's language can
// set it without loading the till's rules with the first screen.

/** The language amounts are written in: its formatting locale, and whether it reads right to left. */
export interface AmountWriting {
  locale: string;
  rtl: boolean;
}

/** The till's own writing, "$12.50" and "1,250,000 LBP": English, and the report paper. */
export const TILL_WRITING: AmountWriting = { locale: "en-US", rtl: false };
let pageWriting: AmountWriting = TILL_WRITING;

/** Follows the page's language; its caller is the one place the language is applied. */
export function writeAmountsIn(writing: AmountWriting): void {
  pageWriting = writing;
}

/** How the page writes amounts now. */
export function pageAmountWriting(): AmountWriting {
  return pageWriting;
}
