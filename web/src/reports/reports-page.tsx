// The till's reports: the X report of the open shift, the Z report of a day
// for this till, one location or the whole business, and a cashier's
// performance. The X and Z reports are drawn as they print.
import { useQuery } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../access/permissions";
import { localeFormat } from "../format/locale-format";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { useTillSession } from "../session/till-session";
import { useTerminalIdentity } from "../terminal/identity";
import { amountText } from "../till-core/display";
import { subtractDecimal } from "../till-core/decimal";
import { scopeText, xReportPayload, zReportPayload } from "../till-core/reports";
import { LoadFailure } from "./load-failure";
import { useReportFormat } from "./report-format";
import { PrintReportButton } from "./report-print";
import { ReportView } from "./report-view";
import "./reports.css";

type Tab = "x" | "z" | "cashier";

function Tile({ label, value, note, destructive = false }: { label: string; value: string; note?: string; destructive?: boolean }) {
  return (
    <div className={`reports-tile${destructive ? " is-destructive" : ""}`}>
      <span>{label}</span>
      <strong>
        <bdi>{value}</bdi>
      </strong>
      {note ? <span>{note}</span> : null}
    </div>
  );
}

function useBusinessName(): string {
  return useTerminalIdentity().terminal?.businessName ?? "";
}

function XReport() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const shiftId = useTillSession((state) => state.shiftId);
  const fmt = useReportFormat();
  const businessName = useBusinessName();
  const summary = useQuery({
    queryKey: procedureKey("pos.reports.shiftSummary", { shiftId }),
    queryFn: () => server.pos.reports.shiftSummary.query({ shiftId: shiftId! }),
    enabled: shiftId !== null,
    retry: false,
  });
  if (!shiftId) return <p className="report-notice">{t("tillReports.x.noShift")}</p>;
  if (summary.isPending) return <p className="report-notice">{t("tillReports.loadingReport")}</p>;
  if (summary.isError) return <LoadFailure error={summary.error} sentence={(message) => t("tillReports.loadError", { message })} />;
  const data = summary.data;
  const payload = xReportPayload(data, { businessName, fetchedAt: summary.dataUpdatedAt }, fmt);
  const opened = `${t("reports.opened")}: ${localeFormat().formatDateTime(data.openedAt)}`;
  return (
    <>
      <div className="reports-head">
        <div>
          <h2>{t("reports.xTitle")}</h2>
          <p className="report-meta">{[data.registerName, data.cashierName].join(" — ")}</p>
          <p className="report-meta">{opened}</p>
        </div>
        <PrintReportButton paper={payload} label={t("tillReports.print")} />
      </div>
      <div className="reports-tiles">
        <Tile
          label={t("reports.totalSales")}
          value={amountText(data.totalSalesUsd, "USD")}
          note={t("tillReports.transactionsCount", { count: data.transactionCount })}
        />
        <Tile
          label={t("reports.totalReturns")}
          value={amountText(data.totalReturnsUsd, "USD")}
          note={t("tillReports.returnsCount", { count: data.returnCount })}
          destructive
        />
        <Tile label={t("reports.netSales")} value={amountText(subtractDecimal(data.totalSalesUsd, data.totalReturnsUsd), "USD")} />
        <Tile label={t("reports.section.transactions")} value={fmt.count(data.transactionCount + data.returnCount)} />
      </div>
      <ReportView payload={{ ...payload, title: "", headerLines: [], footerLines: [] }} />
    </>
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
  const registers = useQuery({ queryKey: procedureKey("pos.register.list"), queryFn: () => server.pos.register.list.query() });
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
        <p className="report-meta">{scopeText(data.scope.registerName, data.scope.locationName, fmt.t)}</p>
        <PrintReportButton paper={payload} label={t("tillReports.print")} />
        <div className="reports-tiles">
          <Tile label={t("reports.totalSales")} value={amountText(data.totalSalesUsd, "USD")} />
          <Tile label={t("reports.totalReturns")} value={amountText(data.totalReturnsUsd, "USD")} destructive />
          <Tile label={t("reports.netSalesUsd")} value={amountText(data.netSalesUsd, "USD")} />
          <Tile label={t("reports.averageTransaction")} value={amountText(data.averageTransactionUsd, "USD")} />
        </div>
        {data.topItems.length === 0 ? <p className="report-notice">{t("tillReports.z.nothingSold")}</p> : null}
        <ReportView payload={{ ...payload, title: "", headerLines: [], footerLines: [] }} />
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
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  const input = { cashierId: user?.id ?? "", ...(from ? { fromDate: from } : {}), ...(to ? { toDate: to } : {}) };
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
          <p className="report-meta">{`${t("reports.cashier")}: ${data.cashierName}`}</p>
          <div className="reports-tiles">
            <Tile label={t("reports.totalSales")} value={amountText(data.totalSalesUsd, "USD")} />
            <Tile label={t("reports.section.transactions")} value={String(data.transactionCount)} />
            <Tile label={t("reports.averageTransaction")} value={amountText(data.averageTransactionUsd, "USD")} />
            <Tile label={t("reports.returns")} value={String(data.returnCount)} />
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
