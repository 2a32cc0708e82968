// The one way the page writes a CSV cell, line and text, for every list and
// report it exports: spreadsheet programs run a cell that starts like a
// formula, so such a cell is written with an apostrophe in front, except a
// plain signed decimal such as "-12.50", which must stay a number.

/** A cell as the exports take it: text, a number, or nothing. */
export type SheetCell = string | number | null | undefined;
export type SheetRow = readonly SheetCell[];

export const BYTE_ORDER_MARK = "\uFEFF";
export const CSV_LINE_END = "\r\n";
export const CSV_TYPE = "text/csv;charset=utf-8;";

const PLAIN_DECIMAL = /^-?\d+(?:\.\d+)?$/;
const FORMULA_START = /^[=+\-@\t\r]/;
const NEEDS_QUOTES = /[",\r\n]/;

/** A number as its plain decimal text: never an exponent, nothing for a value that is not finite. */
export function plainNumber(value: number): string {
  if (!Number.isFinite(value)) return "";
  const text = String(value);
  if (!/e/i.test(text)) return text;
  return value.toLocaleString("en-US", { useGrouping: false, maximumFractionDigits: 20 });
}

/** Text a spreadsheet would read as a formula, with the apostrophe that keeps it text. */
export function neutralised(text: string): string {
  return FORMULA_START.test(text) && !PLAIN_DECIMAL.test(text) ? `'${text}` : text;
}

export function csvCell(cell: SheetCell): string {
  if (cell === null || cell === undefined) return "";
  if (typeof cell === "number") return plainNumber(cell);
  const text = neutralised(cell);
  return NEEDS_QUOTES.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function csvLine(row: SheetRow): string {
  return row.map(csvCell).join(",");
}

/** The header line, then each row, joined by CR LF (no byte order mark: `exportCsv` adds it). */
export function csvText(headers: readonly string[], rows: readonly SheetRow[]): string {
  return [headers, ...rows].map(csvLine).join(CSV_LINE_END);
}
