// A section of the sync page: its rows, each a button opening the row's
// details, or the section's empty state.
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import { rowSummary } from "./row-summary";
import type { SyncRow, SyncStatus } from "./sync-rows";

export function StatusMark({ status }: { status: SyncStatus }) {
  const { t } = useTranslation("pos");
  return <span className={`sync-status is-${status}`}>{t(`settingsApp.sync.status.${status}`)}</span>;
}

export function usdText(amount: string | null): string {
  return amount === null ? "" : localeFormat().formatUsdFromString(amount);
}

function RowLine({ row, onOpen }: { row: SyncRow; onOpen: () => void }) {
  const { t } = useTranslation("pos");
  const summary = rowSummary(row, t);
  return (
    <li>
      <button type="button" className="sync-row" onClick={onOpen}>
        <StatusMark status={row.syncStatus} />
        <span className="sync-row-main">
          <span className="sync-row-head">
            <span className="sync-row-time">{localeFormat().formatDateTime(row.rungAt)}</span>
            <bdi className="sync-row-title">{summary.title}</bdi>
          </span>
          {summary.details.length > 0 ? <span className="sync-row-details">{summary.details.join(" · ")}</span> : null}
          {summary.note ? <bdi className={`sync-row-note is-${summary.note.tone}`}>{summary.note.text}</bdi> : null}
        </span>
        <bdi className="sync-row-amount">{usdText(summary.amountUsd)}</bdi>
      </button>
    </li>
  );
}

export function RowList({
  title,
  rows,
  empty,
  onOpen,
}: {
  title: string;
  rows: readonly SyncRow[];
  empty: { title: string; text: string };
  onOpen: (row: SyncRow) => void;
}) {
  return (
    <section className="sync-section" aria-label={title}>
      <h2>{title}</h2>
      {rows.length === 0 ? (
        <div className="sync-empty">
          <strong>{empty.title}</strong>
          <span>{empty.text}</span>
        </div>
      ) : (
        <ul className="sync-rows">
          {rows.map((row) => (
            <RowLine key={row.id} row={row} onOpen={() => onOpen(row)} />
          ))}
        </ul>
      )}
    </section>
  );
}
