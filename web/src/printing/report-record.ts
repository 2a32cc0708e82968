// A report as a screen hands it to the print hook, and the rows the till's
// `print_report` lays out.

export interface TableCell {
  text: string;
  align: "left" | "center" | "right";
  bold: boolean;
}

export type ReportRow =
  | { type: "labelValue"; label: string; value: string; bold: boolean }
  | { type: "separator" }
  | { type: "subtotal"; label: string; value: string }
  | { type: "tableHeader"; columns: string[] }
  | { type: "table"; cells: TableCell[] };

export interface ReportSection {
  title: string;
  rows: ReportRow[];
}

/** A report to print: its title, date (already written out), sections and footer lines. */
export interface ReportRecord {
  title: string;
  date: string;
  sections: ReportSection[];
  footerLines?: string[];
}
