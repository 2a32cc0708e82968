// A page that shows the back office's tiles, charts and paper together with
// one demo business's figures, and a list that exports itself as CSV and as a
// workbook, for the browser tests and their screenshots. No navigation leads
// here.
import { AlertTriangle, CheckCircle2, ShoppingBag } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { ReportPaper } from "../../domain/kit/printing/report-paper";
import { localeFormat } from "../../platform/format/locale-format";
import { useLocale } from "../../platform/i18n/locale-store";
import { exportCsv } from "../../platform/kit/exports/export-csv";
import { exportFileName, fileSlug } from "../../platform/kit/exports/file-names";
import { exportXlsx } from "../../platform/kit/exports/xlsx";
import { BarChart, LineChart, PieChart, Sparkline } from "../../platform/kit/charts/charts";
import { HeatMap } from "../../platform/kit/charts/heat-map";
import { useReportPrinting } from "../../platform/kit/printing/print-report-paper";
import { ReportPaperCard } from "../../platform/kit/printing/report-paper-card";
import { AlertCard } from "../../platform/kit/tiles/alert-card";
import { DataTableCard } from "../../platform/kit/tiles/data-table-card";
import { MetricTile } from "../../platform/kit/tiles/metric-tile";
import { CountBadge } from "../../platform/kit/tiles/polled-badge";
import { toast } from "../../platform/notify/toast-store";
import "./views-demo.css";

const DAYS = ["2026-12-08", "2026-12-09", "2026-12-10", "2026-12-11", "2026-12-12", "2026-12-13", "2026-12-14"];
const NET = [812.5, 964.25, 701, 1120.75, 1488.4, 1650.1, 1204.5];
const LAST_WEEK = [760, 901.5, 745.25, 1010, 1390.6, 1702.3, 1100];
const HOURS = [
  [8, 3],
  [9, 6],
  [10, 9],
  [11, 12],
  [12, 18],
  [13, 22],
  [14, 15],
  [17, 11],
  [18, 16],
  [19, 20],
  [20, 9],
] as const;

// A refund, and a customer name typed as a formula: what an export must keep
// a number and must not let a spreadsheet run.
const ORDERS = [
  { number: "S-1164", customer: "Hanna Haddad", total: 48.5 },
  { number: "S-1163", customer: "Rami Khoury", total: 12.75 },
  { number: "S-1162", customer: "Nour Aziz", total: 130 },
  { number: "S-1161", customer: "=SUM(A1)", total: -12.5 },
];

function OrderExports() {
  const { t } = useTranslation("pos");
  const headers = [t("kitDemo.order"), t("kitDemo.customer"), t("kitDemo.total")];
  // Totals leave as decimal text, which the CSV keeps as written and the workbook makes numbers.
  const rows = ORDERS.map((order) => [order.number, order.customer, order.total.toFixed(2)]);
  const slug = fileSlug([t("kitDemo.recentOrders")]);
  const run = (saving: Promise<string>) => {
    saving.catch((error: unknown) => toast.error(t("kitSheets.exportFailed"), error instanceof Error ? error.message : undefined));
  };
  return (
    <p className="kit-demo-exports">
      <button type="button" className="kit-tile-button" onClick={() => run(exportCsv(exportFileName(slug, "csv"), headers, rows))}>
        {t("kitDemo.exportCsv")}
      </button>
      <button
        type="button"
        className="kit-tile-button"
        onClick={() => run(exportXlsx(exportFileName(slug, "xlsx"), t("kitDemo.recentOrders"), headers, rows))}
      >
        {t("kitDemo.exportXlsx")}
      </button>
    </p>
  );
}

export function KitViewsDemo() {
  const { t } = useTranslation("pos");
  useLocale((state) => state.locale);
  const format = localeFormat();
  const money = (value: number) => format.formatPrimary(value);
  const rows = DAYS.map((day, index) => ({ day, net: NET[index], before: LAST_WEEK[index] }));
  const cells = [1, 2, 3, 4, 5, 6, 7].flatMap((weekday) =>
    HOURS.map(([hour, value]) => ({ weekday, hour, value: weekday >= 5 ? value * 2 : value, amount: money(value * 14.5) })),
  );
  const paper: ReportPaper = {
    title: t("kitDemo.paperTitle"),
    date: format.formatCalendarDay("2026-12-14"),
    headerLines: [t("kitDemo.business")],
    paperWidth: "80mm",
    sections: [
      {
        title: t("kitDemo.sales"),
        rows: [
          { type: "labelValue", label: t("kitDemo.gross"), value: money(1254.5) },
          { type: "labelValue", label: t("kitDemo.refunds"), value: `-${money(50)}` },
          { type: "separator" },
          { type: "subtotal", label: t("kitDemo.net"), value: money(1204.5) },
        ],
      },
    ],
    footerLines: [t("kitDemo.footer")],
  };
  const printing = useReportPrinting();
  return (
    <div className="kit-demo">
      <h1 className="page-title">{t("kitDemo.title")}</h1>
      <div className="kit-demo-tiles">
        <MetricTile
          title={t("kitDemo.netToday")}
          value={money(1204.5)}
          trend="up"
          description={
            <>
              {t("kitDemo.lastWeek", { value: money(1100) })}
              <Sparkline title={t("kitDemo.netToday")} values={NET} height={32} width={140} />
            </>
          }
        />
        <MetricTile
          title={t("kitDemo.refundsToday")}
          value={money(50)}
          trend="down"
          upIsGood={false}
          description={t("kitDemo.refundsNote")}
        />
        <MetricTile
          title={t("kitDemo.openOrders")}
          value={
            <>
              7 <CountBadge count={7} tone="warning" />
            </>
          }
          trend="flat"
        />
        <MetricTile title={t("kitDemo.shortfalls")} value={<CountBadge count={132} tone="danger" />} />
      </div>
      <div className="kit-demo-alerts">
        <AlertCard title={t("kitDemo.stockAlert")} icon={AlertTriangle} tone="warning">
          {t("kitDemo.stockAlertText")}
        </AlertCard>
        <AlertCard title={t("kitDemo.backupAlert")} icon={CheckCircle2} tone="success" />
      </div>
      <div className="kit-demo-grid">
        <section className="kit-tile">
          <h3 className="kit-tile-title">{t("kitDemo.trend")}</h3>
          <LineChart
            title={t("kitDemo.trend")}
            rows={rows}
            x="day"
            series={[
              { key: "net", label: t("kitDemo.thisWeek") },
              { key: "before", label: t("kitDemo.lastWeekSeries"), dashed: true },
            ]}
            formatValue={money}
            formatX={(day) => format.formatWeekday(DAYS.indexOf(String(day)) + 1)}
          />
        </section>
        <section className="kit-tile">
          <h3 className="kit-tile-title">{t("kitDemo.byCashier")}</h3>
          <BarChart
            title={t("kitDemo.byCashier")}
            rows={[
              { name: "Lina Saad", net: 3120.5 },
              { name: "Karim Nassar", net: 2480 },
              { name: "Rana Khoury", net: 1340.25 },
            ]}
            x="name"
            series={[{ key: "net", label: t("kitDemo.net") }]}
            formatValue={money}
          />
        </section>
        <section className="kit-tile">
          <h3 className="kit-tile-title">{t("kitDemo.payments")}</h3>
          <PieChart
            title={t("kitDemo.payments")}
            slices={[
              { label: t("kitDemo.cash"), value: 4120.5 },
              { label: t("kitDemo.card"), value: 2310 },
              { label: t("kitDemo.onAccount"), value: 510.25 },
            ]}
            formatValue={money}
          />
        </section>
        <section className="kit-tile">
          <h3 className="kit-tile-title">{t("kitDemo.busyHours")}</h3>
          <HeatMap
            title={t("kitDemo.busyHours")}
            cells={cells}
            describe={(value, amount) => t("kitDemo.hourCell", { value, amount: amount ?? money(0) })}
          />
        </section>
      </div>
      <div className="kit-demo-grid">
        <div>
          <DataTableCard
            title={t("kitDemo.recentOrders")}
            icon={ShoppingBag}
            columns={[
              { key: "number", header: t("kitDemo.order"), cell: (row) => row.number },
              { key: "customer", header: t("kitDemo.customer"), cell: (row) => row.customer },
              { key: "total", header: t("kitDemo.total"), align: "end", cell: (row) => money(row.total) },
            ]}
            rows={ORDERS}
            rowKey={(row) => row.number}
            caption={t("kitDemo.recentCaption")}
          />
          <OrderExports />
        </div>
        <section className="kit-tile">
          <h3 className="kit-tile-title">{t("kitDemo.paperTitle")}</h3>
          <ReportPaperCard paper={paper} />
          <p>
            <button
              type="button"
              className="kit-tile-button"
              disabled={printing.isPrinting}
              onClick={() => void printing.printReport(paper)}
            >
              {t("kitDemo.print")}
            </button>
          </p>
        </section>
      </div>
      {printing.host}
    </div>
  );
}
