// A report's paper printed as the till prints reports: on the report printer
// (else the receipt printer) through the print hook, and, where there is no
// thermal printer or the print failed before any paper came out, the page's
// own print of the same paper.
import { useCallback, type ReactNode } from "react";
import type { ReportPaper } from "../../../domain/kit/printing/report-paper";
import { usePrintHook, type ReportRecord } from "../../printing/print-hook";
import { usePrintView } from "./print-view";
import { ReportPaperView } from "./report-paper-card";

/** The record `print_report` reads. */
export function reportRecordOf(paper: ReportPaper): ReportRecord {
  return {
    title: paper.title,
    date: paper.date,
    headerLines: paper.headerLines ?? [],
    sections: paper.sections,
    footerLines: paper.footerLines ?? [],
  };
}

export interface ReportPrinting {
  /** Render once in the screen that prints. */
  host: ReactNode;
  /** Answers whether it printed, on paper or through the page. */
  printReport(paper: ReportPaper): Promise<boolean>;
  isPrinting: boolean;
  isThermalAvailable: boolean;
}

export function useReportPrinting(): ReportPrinting {
  const hook = usePrintHook();
  const { host, print } = usePrintView();
  const { printReport: printOnTill } = hook;
  const printReport = useCallback(
    (paper: ReportPaper) => print("report-paper", <ReportPaperView paper={paper} />, () => printOnTill(reportRecordOf(paper))),
    [print, printOnTill],
  );
  return { host, printReport, isPrinting: hook.isPrinting, isThermalAvailable: hook.isThermalAvailable };
}
