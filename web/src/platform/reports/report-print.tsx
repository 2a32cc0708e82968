// Printing a report through the print hook: on the till's report printer
// when there is one, else through the web view's print of the paper layout,
// which is kept rendered off screen for it.
import { usePrintHook } from "../printing/print-hook";
import type { ReportPayload } from "../../domain/till-core/report-rows";
import { reportRecord } from "./report-format";
import { ReportView } from "./report-view";

export function PrintReportButton({ paper, label }: { paper: ReportPayload; label: string }) {
  const printer = usePrintHook();
  // The hook shows a failure itself, and prints the page when there is no report printer.
  const print = () => void printer.printReport(reportRecord(paper));
  return (
    <>
      <button type="button" className="report-button" onClick={print} disabled={printer.isPrinting}>
        {label}
      </button>
      <div className="report-paper" aria-hidden="true">
        <ReportView payload={paper} />
      </div>
    </>
  );
}
