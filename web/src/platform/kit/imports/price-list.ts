// Reading a supplier's price list: which columns hold the code, the sell
// price, the cost and the name, and which decimal mark the prices use,
// decided by a vote of the price cells, since a list written with decimal
// commas and one written with thousands commas look alike cell by cell.
import { firstMatching, headerText, PRICE_LIST_WORDS } from "./header-words";
import type { ReadCell } from "./read-sheet";

export interface PriceListColumns {
  hasHeader: boolean;
  code: number | null;
  sell: number | null;
  cost: number | null;
  name: number | null;
}

/** Guessed in the order code, sell, cost, name, none taking an earlier one's column. */
export function guessPriceListColumns(firstRow: readonly ReadCell[]): PriceListColumns {
  const header = firstRow.map(headerText);
  const code = firstMatching(header, PRICE_LIST_WORDS.code);
  const sell = firstMatching(header, PRICE_LIST_WORDS.sell, [code]);
  const cost = firstMatching(header, PRICE_LIST_WORDS.cost, [code, sell]);
  const name = firstMatching(header, PRICE_LIST_WORDS.name, [code, sell, cost]);
  if (code === null && cost === null) return { hasHeader: false, code: 0, sell: null, cost: 1, name: null };
  return { hasHeader: true, code, sell, cost, name };
}

export type DecimalMark = "." | ",";

const COMMA_VOTES = [/,\d{1,2}$/, /\.\d{3},/];
const DOT_VOTES = [/\.\d{1,2}$/, /,\d{3}\./];

/** The decimal mark most of the price texts use; a tie gives ".". Numbers (not texts) do not vote. */
export function voteDecimalMark(cells: readonly ReadCell[]): DecimalMark {
  let comma = 0;
  let dot = 0;
  for (const cell of cells) {
    if (typeof cell !== "string") continue;
    const text = cell.trim();
    if (COMMA_VOTES.some((pattern) => pattern.test(text))) comma++;
    else if (DOT_VOTES.some((pattern) => pattern.test(text))) dot++;
  }
  return comma > dot ? "," : ".";
}

/** The decimal mark of the list's cost and sell columns, the header row left out. */
export function priceListDecimalMark(rows: readonly (readonly ReadCell[])[], columns: PriceListColumns): DecimalMark {
  const body = columns.hasHeader ? rows.slice(1) : rows;
  const cells = body.flatMap((row) => [columns.cost, columns.sell].flatMap((c) => (c === null ? [] : [row[c] ?? ""])));
  return voteDecimalMark(cells);
}

/** The longest text kept of a cell. */
export const PRICE_CELL_MAX = 500;
export const PRICE_LIST_MAX_ROWS = 2000;

/** A cell as the list sends it: trimmed and cut, a number with at most six decimals in the list's mark. */
export function priceCellText(cell: ReadCell, mark: DecimalMark): string {
  if (typeof cell === "number") {
    if (!Number.isFinite(cell)) return "";
    const text = cell.toFixed(6).replace(/\.?0+$/, "");
    return mark === "," ? text.replace(".", ",") : text;
  }
  return cell.trim().slice(0, PRICE_CELL_MAX);
}

/** The list's rows as texts, fully empty rows skipped. */
export function priceListRows(rows: readonly (readonly ReadCell[])[], mark: DecimalMark): string[][] {
  return rows.map((row) => row.map((cell) => priceCellText(cell, mark))).filter((row) => row.some((cell) => cell !== ""));
}
