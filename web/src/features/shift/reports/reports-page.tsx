// The till's reports: the X report of the open shift, the Z report of a day
// for this till, one location or the whole business, and a cashier's
// performance. Each screen leads with its tiles; the X and Z reports print
// their paper layout.
import { useQuery } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { DailySummary } from "../../../../../contract/server";
import { hasPermission } from "../../../domain/account/permissions";
import { localeFormat } from "../../../platform/format/locale-format";
import { UserPicker } from "../../../platform/people/user-picker";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { useTerminalIdentity } from "../../../platform/terminal/identity";
import { subtractDecimal } from "../../../../../contract/rules/decimal";
import { type ReportFormat, type ReportRow, quantityText } from "../../../domain/till-core/report-rows";
import {
  roundingRows,
  scopeText,
  topItemName,
  xReportPayload,
  xReportScreenSections,
  zReportPayload,
  zReportScreenSections,
} from "../../../domain/till-core/reports";
import { LoadFailure } from "../../../platform/reports/load-failure";
import { useReportFormat } from "../../../platform/reports/report-format";
import { PrintReportButton } from "../../../platform/reports/report-print";
import { ReportSections } from "../../../platform/reports/report-view";
import "./reports.css";
import { registersQuery, shiftSummaryQuery } from "../../../platform/server/queries";

type Tab = "x" | "z" | "cashier";

function Tile(props: { label: string; value: string; note?: string; lines?: ReportRow[]; destructive?: boolean }) {
  return (
    <div className={`reports-tile${props.destructive ? " is-destructive" : ""}`}>
      <span>{props.label}</span>
      <strong>
        <bdi>{props.value}</bdi>
      </strong>
      {props.note ? <span>{props.note}</span> : null}
      {props.lines?.map((row, index) =>
        row.type === "labelValue" ? (
          <small key={index}>
            {row.label}: <bdi>{row.value}</bdi>
          </small>
        ) : null,
      )}
    </div>
  );
}

function useBusinessName(): string {
  return useTerminalIdentity().terminal?.businessName ?? "";
}

const usd = (fmt: ReportFormat, amount: string | number | null | undefined) => fmt.usd(String(amount ?? 0));

function XReport() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const shiftId = useTillSession((state) => state.shiftId);
  const fmt = useReportFormat();
  const businessName = useBusinessName();
  const summary = useQuery({
    ...shiftSummaryQuery(server, shiftId!),
    enabled: shiftId !== null,
    retry: false,
  });
  if (!shiftId) return <p className="report-notice">{t("tillReports.x.noShift")}</p>;
  if (summary.isPending) return <p className="report-notice">{t("tillReports.loadingReport")}</p>;
  if (summary.isError) return <LoadFailure error={summary.error} sentence={(message) => t("tillReports.loadError", { message })} />;
  const data = summary.data;
  if (!data) return <p className="report-notice">{t("tillReports.x.noData")}</p>;
  const payload = xReportPayload(data, { businessName, fetchedAt: summary.dataUpdatedAt }, fmt);
  const times = [`${t("reports.opened")}: ${fmt.dateTime(data.openedAt)}`];
  if (data.closedAt) times.push(`${t("tillReports.closed")}: ${fmt.dateTime(data.closedAt)}`);
  return (
    <>
      <div className="reports-head">
        <div>
          <h2>{t("reports.xTitle")}</h2>
          <p className="report-meta">{[data.registerName, data.cashierName].join(" — ")}</p>
          <p className="report-meta">{times.join(" — ")}</p>
        </div>
        <PrintReportButton paper={payload} label={t("tillReports.print")} />
      </div>
      <div className="reports-tiles">
        <Tile
          label={t("reports.totalSales")}
          value={usd(fmt, data.totalSalesUsd)}
          note={t("tillReports.transactionsCount", { count: data.transactionCount })}
        />
        <Tile
          label={t("reports.totalReturns")}
          value={usd(fmt, data.totalReturnsUsd)}
          note={t("tillReports.returnsCount", { count: data.returnCount })}
          destructive
        />
        <Tile
          label={t("reports.netSales")}
          value={usd(fmt, subtractDecimal(data.totalSalesUsd, data.totalReturnsUsd))}
          lines={roundingRows(data, fmt)}
        />
        <Tile label={t("reports.section.transactions")} value={fmt.count(data.transactionCount + data.returnCount)} />
      </div>
      <div className="reports-cards">
        <ReportSections sections={xReportScreenSections(data, fmt)} />
      </div>
    </>
  );
}

function TopItems({ items, fmt }: { items: DailySummary["topItems"]; fmt: ReportFormat }) {
  const { t } = useTranslation("pos");
  return (
    <section className="report-section reports-top-items">
      <h4>{t("reports.section.topItems")}</h4>
      {items.length === 0 ? (
        <div className="reports-empty">
          <strong>{t("tillReports.z.noItems")}</strong>
          <span>{t("tillReports.z.nothingSold")}</span>
        </div>
      ) : (
        <table>
          <thead>
            <tr>
              <th scope="col">{t("tillReports.z.rank")}</th>
              <th scope="col">{t("reports.product")}</th>
              <th scope="col">{t("reports.quantity")}</th>
              <th scope="col">{t("reports.revenue")}</th>
            </tr>
          </thead>
          <tbody>
            {items.map((item, index) => (
              <tr key={`${item.productName} ${item.variantSku ?? ""}`}>
                <td>{fmt.count(index + 1)}</td>
                <td>
                  <bdi>{topItemName(item)}</bdi>
                </td>
                <td>
                  <bdi>{quantityText(item.totalQuantity)}</bdi>
                </td>
                <td>
                  <bdi>{usd(fmt, item.totalUsd)}</bdi>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}

function ZReport() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const registerId = useTillSession((state) => state.registerId);
  const fmt = useReportFormat();
  const businessName = useBusinessName();
  const [date, setDate] = useState(() => localeFormat().todayCalendarDay());
  const [scope, setScope] = useState<string>(registerId ? "till" : "business");
  const registers = useQuery(registersQuery(server));
  const locations = [
    ...new Map(
      (registers.data ?? [])
        .filter((register) => register.status === "active" && register.locationId)
        .map((register) => [register.locationId!, register.locationName]),
    ),
  ].sort(([, a], [, b]) => a.localeCompare(b));
  const input =
    scope === "till" && registerId ? { date, registerId } : scope.startsWith("loc:") ? { date, locationId: scope.slice(4) } : { date };
  const daily = useQuery({
    queryKey: procedureKey("pos.reports.dailySummary", input),
    queryFn: () => server.pos.reports.dailySummary.query(input),
    retry: false,
  });
  let body: ReactNode;
  if (daily.isPending) body = <p className="report-notice">{t("tillReports.loadingReport")}</p>;
  else if (daily.isError) body = <LoadFailure error={daily.error} sentence={(message) => t("tillReports.loadError", { message })} />;
  else {
    const data = daily.data;
    const payload = zReportPayload(data, { businessName, fetchedAt: daily.dataUpdatedAt }, fmt);
    body = (
      <>
        <div className="reports-head">
          <p className="report-meta">{scopeText(data.scope.registerName, data.scope.locationName, fmt.t)}</p>
          <PrintReportButton paper={payload} label={t("tillReports.print")} />
        </div>
        <div className="reports-tiles">
          <Tile label={t("reports.totalSales")} value={usd(fmt, data.totalSalesUsd)} />
          <Tile label={t("reports.totalReturns")} value={usd(fmt, data.totalReturnsUsd)} destructive />
          <Tile label={t("reports.netSalesUsd")} value={usd(fmt, data.netSalesUsd)} lines={roundingRows(data, fmt)} />
          <Tile label={t("reports.averageTransaction")} value={usd(fmt, data.averageTransactionUsd)} />
        </div>
        <div className="reports-cards">
          <ReportSections sections={zReportScreenSections(data, fmt)} />
          <TopItems items={data.topItems} fmt={fmt} />
        </div>
      </>
    );
  }
  return (
    <>
      <div className="reports-head">
        <div>
          <h2>{t("reports.zTitle")}</h2>
          <p className="report-meta">{t("tillReports.z.lead")}</p>
        </div>
        <div className="reports-filters">
          <label>
            {t("tillReports.z.date")}
            <input type="date" value={date} onChange={(event) => event.target.value && setDate(event.target.value)} />
          </label>
          <label>
            {t("tillReports.z.scope")}
            <select value={scope} onChange={(event) => setScope(event.target.value)}>
              {registerId ? <option value="till">{t("tillReports.z.thisTill")}</option> : null}
              {locations.map(([id, name]) => (
                <option key={id} value={`loc:${id}`}>
                  {name}
                </option>
              ))}
              <option value="business">{t("reports.wholeBusiness")}</option>
            </select>
          </label>
        </div>
      </div>
      {body}
    </>
  );
}

function CashierPerformance() {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const fmt = useReportFormat();
  const mayPick = hasPermission(user, "pos.user.view");
  const [picked, setPicked] = useState<string | null>(null);
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const cashierId = (mayPick ? picked : null) ?? user?.id ?? "";
  const input = { cashierId, ...(from ? { fromDate: from } : {}), ...(to ? { toDate: to } : {}) };
  const performance = useQuery({
    queryKey: procedureKey("pos.reports.cashierPerformance", input),
    queryFn: () => server.pos.reports.cashierPerformance.query(input),
    enabled: user !== null,
    retry: false,
  });
  const data = performance.data;
  return (
    <>
      <div className="reports-head">
        <div>
          <h2>{t("tillReports.cashier.title")}</h2>
          <p className="report-meta">{t("tillReports.cashier.lead")}</p>
        </div>
        <div className="reports-filters">
          {mayPick ? <UserPicker label={t("reports.cashier")} value={cashierId} onChange={(person) => setPicked(person.id)} /> : null}
          <label>
            {t("tillReports.cashier.from")}
            <input type="date" value={from} onChange={(event) => setFrom(event.target.value)} />
          </label>
          <label>
            {t("tillReports.cashier.to")}
            <input type="date" value={to} onChange={(event) => setTo(event.target.value)} />
          </label>
        </div>
      </div>
      {performance.isPending ? <p className="report-notice">{t("tillReports.loading")}</p> : null}
      {performance.isError ? (
        <LoadFailure error={performance.error} sentence={(message) => t("tillReports.loadError", { message })} />
      ) : null}
      {data ? (
        <>
          <p className="report-meta">
            {t("reports.cashier")}: <bdi>{data.cashierName}</bdi>
          </p>
          <div className="reports-tiles">
            <Tile label={t("reports.totalSales")} value={usd(fmt, data.totalSalesUsd)} />
            <Tile label={t("reports.section.transactions")} value={fmt.count(data.transactionCount)} />
            <Tile label={t("reports.averageTransaction")} value={usd(fmt, data.averageTransactionUsd)} />
            <Tile label={t("reports.returns")} value={fmt.count(data.returnCount)} />
          </div>
        </>
      ) : null}
    </>
  );
}

export function ReportsPage() {
  const { t } = useTranslation("pos");
  const { session } = usePage();
  const user = session((state) => state.user);
  const tabs: Tab[] = hasPermission(user, "pos.report.cashier_performance") ? ["x", "z", "cashier"] : ["x", "z"];
  const [tab, setTab] = useState<Tab>("x");
  return (
    <div className="reports-screen">
      <div className="reports-tabs" role="tablist">
        {tabs.map((name) => (
          <button key={name} type="button" role="tab" aria-selected={tab === name} onClick={() => setTab(name)}>
            {t(`tillReports.tab.${name}`)}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        {tab === "x" ? <XReport /> : null}
        {tab === "z" ? <ZReport /> : null}
        {tab === "cashier" ? <CashierPerformance /> : null}
      </div>
    </div>
  );
}
