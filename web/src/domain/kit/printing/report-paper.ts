// The report paper: the record a thermal printer prints and a screen shows as
// the same paper. Its rows are the till's report rows; consecutive table rows
// form one table, which a new table header starts.
import type { ReportRow, ReportSection, TableCell } from "../../till-core/report-rows";

export type PaperWidth = "58mm" | "80mm";

export interface ReportPaper {
  title: string;
  /** The date line, already written out. */
  date: string;
  headerLines?: string[];
  sections: ReportSection[];
  footerLines?: string[];
  /** The roll it is laid out for; 80 mm unless said. */
  paperWidth?: PaperWidth;
}

export const paperWidthOf = (paper: Pick<ReportPaper, "paperWidth">): PaperWidth => paper.paperWidth ?? "80mm";

/** A run of rows as a screen draws them: one row, or one table. */
export type PaperBlock =
  | { kind: "row"; row: Exclude<ReportRow, { type: "tableHeader" } | { type: "table" }> }
  | { kind: "table"; columns: string[] | null; rows: TableCell[][] };

export function paperBlocks(rows: readonly ReportRow[]): PaperBlock[] {
  const blocks: PaperBlock[] = [];
  for (const row of rows) {
    const last = blocks.at(-1);
    if (row.type === "tableHeader") blocks.push({ kind: "table", columns: row.columns, rows: [] });
    else if (row.type === "table" && last?.kind === "table") last.rows.push(row.cells);
    else if (row.type === "table") blocks.push({ kind: "table", columns: null, rows: [row.cells] });
    else blocks.push({ kind: "row", row });
  }
  return blocks;
}
