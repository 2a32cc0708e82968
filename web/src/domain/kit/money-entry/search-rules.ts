// When the back office's party and product searches ask the server, and for
// how many results. A search waits for a pause in typing and for enough
// characters: the entry screens (lines typed from paper) answer sooner and
// show more at once than the pickers inside ordinary forms.
import { ENTRY_SEARCH_DEBOUNCE_MS, SEARCH_DEBOUNCE_MS } from "../search-pause";

export interface SearchRule {
  /** The fewest characters, trimmed, that make a query. */
  readonly minChars: number;
  /** How many results one request asks for. */
  readonly limit: number;
  /** How long after the last key the query is sent. */
  readonly waitMs: number;
}

export const SEARCH_RULES = {
  /** Products for an entry line: from 3 characters. */
  productEntry: { minChars: 3, limit: 12, waitMs: ENTRY_SEARCH_DEBOUNCE_MS },
  /** The customer of a sales entry screen. */
  customerEntry: { minChars: 2, limit: 12, waitMs: ENTRY_SEARCH_DEBOUNCE_MS },
  /** The supplier of a purchase entry screen. */
  supplierEntry: { minChars: 2, limit: 12, waitMs: ENTRY_SEARCH_DEBOUNCE_MS },
  /** A customer chosen in an ordinary form. */
  customerPicker: { minChars: 2, limit: 10, waitMs: SEARCH_DEBOUNCE_MS },
  /** A supplier chosen in an ordinary form or a filter. */
  supplierPicker: { minChars: 2, limit: 12, waitMs: SEARCH_DEBOUNCE_MS },
  /** A short list beside a filter, where a few names are enough. */
  partyFilter: { minChars: 2, limit: 8, waitMs: SEARCH_DEBOUNCE_MS },
} as const satisfies Record<string, SearchRule>;

export type SearchState = { kind: "idle" } | { kind: "short" } | { kind: "query"; query: string };

/** What the settled text asks for: nothing when empty, "keep typing" when too short, else the trimmed query. */
export function searchState(settled: string, rule: SearchRule): SearchState {
  const query = settled.trim();
  if (query === "") return { kind: "idle" };
  return [...query].length < rule.minChars ? { kind: "short" } : { kind: "query", query };
}
