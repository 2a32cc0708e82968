// The shift report of one shift: the full layout on screen, and the paper
// layout printed on the report printer or through the web view's print.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { shiftReportPayload } from "../../domain/till-core/shift-report";
import { LoadFailure } from "./load-failure";
import { useReportFormat } from "./report-format";
import { PrintReportButton } from "./report-print";
import { ReportView } from "./report-view";

export function ShiftReport({ shiftId }: { shiftId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const fmt = useReportFormat();
  const report = useQuery({
    queryKey: procedureKey("pos.reports.shiftClose", { shiftId }),
    queryFn: () => server.pos.reports.shiftClose.query({ shiftId }),
    retry: false,
  });
  if (report.isPending) return <p className="report-notice">{t("tillReports.loadingReport")}</p>;
  if (report.isError) return <LoadFailure error={report.error} sentence={() => t("tillReports.shiftReportFailed")} />;
  const fetchedAt = report.dataUpdatedAt;
  return (
    <div className="shift-report">
      <p className="report-notice">{t("tillReports.printoutNote")}</p>
      <PrintReportButton paper={shiftReportPayload(report.data, "paper", fetchedAt, fmt)} label={t("tillReports.printShiftReport")} />
      <ReportView payload={shiftReportPayload(report.data, "screen", fetchedAt, fmt)} />
    </div>
  );
}
