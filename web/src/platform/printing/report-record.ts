// A report as a screen hands it to the print hook; its sections are the
// till's report sections, laid out by the till's `print_report`.
import type { ReportSection } from "../../domain/till-core/reports";

/** A report to print: its title, date (already written out), further header lines, sections and footer lines. */
export interface ReportRecord {
  title: string;
  date: string;
  /** Printed beneath the date. */
  headerLines?: string[];
  sections: ReportSection[];
  footerLines?: string[];
}
