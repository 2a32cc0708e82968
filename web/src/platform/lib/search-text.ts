// How a query finds navigation entries (the command palette, the navigation
// search): both sides normalised the settings area's way, the searched text
// cut into words at blanks and the separators paths and trails use. Every
// query word beginning a word scores 1, every one at least inside the text
// 0.5, a missing one 0.
export { normaliseSearchText } from "../settings/search-text";
import { normaliseSearchText } from "../settings/search-text";

const WORD_BREAKS = /[\s/›>_.:-]+/;

export const FULL_MATCH = 1;
export const INSIDE_MATCH = 0.5;

/** The words of a normalised text, as a query word may begin them. */
export function searchWords(text: string): string[] {
  return normaliseSearchText(text).split(WORD_BREAKS).filter(Boolean);
}

/** How well a query finds a text: 1, 0.5 or 0; an empty query finds everything. */
export function searchScore(query: string, text: string): number {
  const wanted = normaliseSearchText(query).split(" ").filter(Boolean);
  if (wanted.length === 0) return FULL_MATCH;
  const haystack = normaliseSearchText(text);
  if (!wanted.every((word) => haystack.includes(word))) return 0;
  const words = searchWords(text);
  return wanted.every((word) => words.some((candidate) => candidate.startsWith(word))) ? FULL_MATCH : INSIDE_MATCH;
}

export interface SearchableEntry {
  label: string;
  parentLabel?: string;
  groupLabel?: string;
  path: string;
}

/** What an entry is found by: its label, its parent's and its group's (each already translated) and its path. */
export function entrySearchText(entry: SearchableEntry): string {
  return [entry.label, entry.parentLabel, entry.groupLabel, entry.path].filter(Boolean).join(" ");
}
