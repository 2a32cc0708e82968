// A report as a screen hands it to the print hook; its sections are the
// till's report sections, laid out by the till's `print_report`.
import type { ReportSection } from "../../domain/till-core/reports";

/** A report to print: its title, date (already written out), sections and footer lines. */
export interface ReportRecord {
  title: string;
  date: string;
  sections: ReportSection[];
  footerLines?: string[];
}
