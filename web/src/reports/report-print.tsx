// Printing a report: on the till's report printer when there is one, else
// through the web view's print of the paper layout, which is kept rendered
// off screen for it.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "../notify/toast-store";
import { usePrintHook } from "../printing/print-hook";
import type { ReportPayload } from "../till-core/report-rows";
import { reportRecord } from "./report-format";
import { ReportView } from "./report-view";

export function PrintReportButton({ paper, label }: { paper: ReportPayload; label: string }) {
  const { t } = useTranslation("pos");
  const printer = usePrintHook();
  const [busy, setBusy] = useState(false);
  const print = async () => {
    setBusy(true);
    try {
      if (printer.isThermalAvailable) {
        if (!(await printer.printReport(reportRecord(paper)))) toast.error(t("tillReports.printFailed"));
      } else {
        await printer.printPage();
      }
    } catch (error) {
      toast.error(t("tillReports.printFailed"), error instanceof Error ? error.message : String(error));
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <button type="button" className="report-button" onClick={() => void print()} disabled={busy || printer.isPrinting}>
        {label}
      </button>
      <div className="report-paper" aria-hidden="true">
        <ReportView payload={paper} />
      </div>
    </>
  );
}
