// File names of exports, made from a report's name and its inputs: lower
// case, letters and digits kept, every run of anything else one hyphen.

function slugPart(text: string, keep: RegExp): string {
  return text
    .toLowerCase()
    .replace(keep, "-")
    .replace(/-+/g, "-")
    .replace(/^-+|-+$/g, "");
}

const NOT_LETTER_OR_DIGIT = /[^\p{L}\p{N}]+/gu;

/**
 * The parts joined by hyphens, each reduced to letters, digits and single
 * hyphens; `fallback` when nothing is left ("general-ledger-4111-2026-01-01-2026-03-31").
 */
export function fileSlug(parts: readonly (string | number | null | undefined)[], fallback = "export"): string {
  const joined = parts
    .filter((part) => part !== null && part !== undefined && part !== "")
    .map(String)
    .join("-");
  return slugPart(joined, NOT_LETTER_OR_DIGIT) || fallback;
}

/** A file name from a slug and an extension without its dot. */
export function exportFileName(slug: string, extension: "csv" | "xlsx" | "json" | "pdf"): string {
  return `${slug}.${extension}`;
}

/**
 * A name whose parts are already slugs or joined by "_": every character
 * other than letters, digits, "_" and "-" becomes "-".
 */
export function fileSafe(text: string): string {
  return text.replace(/[^\p{L}\p{N}_-]/gu, "-");
}
