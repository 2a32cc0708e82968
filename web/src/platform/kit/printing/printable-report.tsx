// The printable report view: the business's name as the heading, the report's
// title and period, then its table, the first column at the start and the
// figures at the end in tabular digits, the footer rows in bold. `usePrintReportTable`
// prints it through the page (the report as a PDF).
import { useCallback } from "react";
import { cellText, columnAlign, type ReportCell, type ReportTable } from "../../../domain/kit/printing/report-table";
import { printPage } from "../../printing/print-hook";
import { usePrintView } from "./print-view";

export interface PrintableReportProps {
  businessName: string;
  title: string;
  periodLabel?: string | null;
  table: ReportTable;
}

function Cells({ cells, head = false }: { cells: readonly ReportCell[]; head?: boolean }) {
  const Cell = head ? "th" : "td";
  return (
    <tr>
      {cells.map((cell, index) => (
        <Cell key={index} className={`is-${columnAlign(index)}`} scope={head ? "col" : undefined}>
          {cellText(cell)}
        </Cell>
      ))}
    </tr>
  );
}

export function PrintableReport({ businessName, title, periodLabel, table }: PrintableReportProps) {
  return (
    <article className="kit-printable-report">
      <h1>{businessName}</h1>
      <h2>{title}</h2>
      {periodLabel ? <p className="kit-printable-period">{periodLabel}</p> : null}
      <table>
        <thead>
          <Cells cells={table.headers} head />
        </thead>
        <tbody>
          {table.rows.map((row, index) => (
            <Cells key={index} cells={row} />
          ))}
        </tbody>
        {table.footerRows.length > 0 ? (
          <tfoot>
            {table.footerRows.map((row, index) => (
              <Cells key={index} cells={row} />
            ))}
          </tfoot>
        ) : null}
      </table>
    </article>
  );
}

/** The report's table printed through the page; render `host` once in the screen. */
export function usePrintReportTable(print: () => Promise<void> = printPage) {
  const { host, print: printView } = usePrintView();
  const printReport = useCallback(
    (report: PrintableReportProps) => printView("report", <PrintableReport {...report} />, print),
    [printView, print],
  );
  return { host, printReport };
}
