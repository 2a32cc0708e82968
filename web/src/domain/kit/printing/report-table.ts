// A report as a table, the one shape that exports and the printable view both
// read: header texts, rows of cells, and footer rows (the totals). A number
// is printed as it is and an empty cell stays blank.

export type ReportCell = string | number | null | undefined;

export interface ReportTable {
  headers: string[];
  rows: ReportCell[][];
  footerRows: ReportCell[][];
}

/** A cell as the paper shows it: numbers as they are written, nothing for an empty cell. */
export function cellText(cell: ReportCell): string {
  if (cell === null || cell === undefined) return "";
  if (typeof cell === "number") return Number.isFinite(cell) ? String(cell) : "";
  return cell;
}

/** The first column reads from the start of the line, the figures after it line up at the end. */
export function columnAlign(index: number): "start" | "end" {
  return index === 0 ? "start" : "end";
}
