// What the server takes of a till: the bounds of a sale it books from the
// outbox and the largest request body it reads. A sale rung offline is paid
// before the server sees it, so the till checks it against these bounds
// before it takes the money; the server stand-in refuses past them as the
// server does. Plain values and one pure check, with no imports, so that the
// page and the stand-in can both load it.

/** Lines in one sale. */
export const SALE_LINES_MAX = 500;
/** A line's quantity is above 0 and at most this. */
export const LINE_QUANTITY_MAX = 100_000;
/** A line's note and a drawer movement's notes, in UTF-16 code units as the server counts them. */
export const NOTE_MAX_CHARS = 500;
/** The largest request body the server reads; a larger one is answered 413 with the code PAYLOAD_TOO_LARGE. */
export const REQUEST_BODY_MAX_BYTES = 1024 * 1024;

/** What the server would refuse in a sale, the first thing found; `line` counts from 0. */
export type SaleLimitBreach =
  { kind: "tooManyLines"; lines: number } | { kind: "quantity"; line: number } | { kind: "noteTooLong"; line: number };

/** A quantity the server books: a finite number above 0 (so never -0) and at most the maximum. */
export function quantityTaken(quantity: unknown): boolean {
  return typeof quantity === "number" && Number.isFinite(quantity) && quantity > 0 && quantity <= LINE_QUANTITY_MAX;
}

/** The first bound of the server that the sale's lines break, or null when it takes them all. */
export function saleLimitBreach(lines: readonly { quantity: unknown; note?: string | null }[]): SaleLimitBreach | null {
  if (lines.length > SALE_LINES_MAX) return { kind: "tooManyLines", lines: lines.length };
  for (const [line, { quantity, note }] of lines.entries()) {
    if (!quantityTaken(quantity)) return { kind: "quantity", line };
    if (typeof note === "string" && note.length > NOTE_MAX_CHARS) return { kind: "noteTooLong", line };
  }
  return null;
}
