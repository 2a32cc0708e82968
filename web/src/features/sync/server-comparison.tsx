// "Till and server" for a synced sale: the receipt number, time, totals and
// rate as the till rang them beside what the server booked, the differing
// ones marked, then a sentence for each difference.
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import { discrepancySentence, formatValue, type ValueFormat } from "./discrepancy-words";
import { fieldWords } from "./row-summary";
import type { SyncRow } from "./sync-rows";

export function valueFormat(): ValueFormat {
  const fmt = localeFormat();
  return {
    dateTime: (iso) => fmt.formatDateTime(iso),
    usd: (text) => fmt.formatUsdFromString(text),
    lira: (text) => fmt.formatCurrencyFromString(text, "LBP", 0),
    number: (text) => fmt.formatNumber(Number(text)),
  };
}

const text = (value: unknown): string => (typeof value === "number" || typeof value === "string" ? String(value) : "");

function compared(row: SyncRow): [field: string, till: string, server: string][] {
  const sale = row.sale;
  const server = row.server;
  const quoted = sale?.quoted ?? {};
  return [
    ["transactionNumber", sale?.transactionNumber ?? "", server?.transactionNumber ?? ""],
    ["rungAt", new Date(sale?.rungAt ?? row.rungAt).toISOString(), server?.createdAt ?? ""],
    ["totalUsd", text(quoted.totalUsd), server?.totalUsd ?? ""],
    ["totalLbp", text(quoted.totalLbp), server?.totalLbp ?? ""],
    ["exchangeRate", text(quoted.exchangeRateUsdToLbp), server?.exchangeRateUsdToLbp ?? ""],
  ];
}

export function ServerComparison({ row }: { row: SyncRow }) {
  const { t } = useTranslation("pos");
  const format = valueFormat();
  const differing = new Set(row.discrepancies.map((d) => d.field));
  return (
    <section className="sync-detail-section">
      <h3>{t("settingsApp.sync.detail.compare")}</h3>
      <table className="sync-compare">
        <thead>
          <tr>
            <th />
            <th scope="col">{t("settingsApp.sync.detail.till")}</th>
            <th scope="col">{t("settingsApp.sync.detail.server")}</th>
          </tr>
        </thead>
        <tbody>
          {compared(row).map(([field, till, server]) => (
            <tr key={field} className={differing.has(field) ? "is-different" : undefined}>
              <th scope="row">{fieldWords(field, t)}</th>
              <td>
                <bdi>{formatValue(field, till, format)}</bdi>
              </td>
              <td>
                <bdi>{formatValue(field, server, format)}</bdi>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {row.discrepancies.length > 0 ? (
        <ul className="sync-discrepancies">
          {row.discrepancies.map((d, index) => (
            <li key={`${d.field}-${index}`}>{discrepancySentence(d, t, format)}</li>
          ))}
        </ul>
      ) : null}
    </section>
  );
}
