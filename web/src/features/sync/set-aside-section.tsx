// The sales set aside from a business this device was paired to before:
// listed, never deleted, and copied out without the customers' details by
// someone who manages terminals.
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import { twoPlaces } from "../../domain/offline/history/offline-history";
import { parseObject, readSaleFacts } from "../../domain/offline/history/sale-payload";
import type { OutboxEntry } from "../../domain/offline/records";
import { toast } from "../../platform/notify/toast-store";
import { usdText } from "./row-list";
import { setAsideCopy, setAsideReceipt } from "./set-aside-copy";
import type { SyncSources } from "./sync-sources";

function businessOf(entry: OutboxEntry): string {
  return readSaleFacts(entry.payload)?.businessName ?? entry.businessId;
}

function totalOf(entry: OutboxEntry): string | null {
  const quoted = parseObject(entry.payload)?.quoted;
  return quoted && typeof quoted === "object" ? twoPlaces((quoted as Record<string, unknown>).totalUsd) : null;
}

export function SetAsideSection({
  entries,
  mayCopy,
  sources,
}: {
  entries: readonly OutboxEntry[];
  mayCopy: boolean;
  sources: SyncSources;
}) {
  const { t } = useTranslation("pos");
  const copy = () =>
    sources.copyText(setAsideCopy(entries)).then(
      () => toast.success(t("settingsApp.sync.setAside.copied")),
      () => toast.error(t("settingsApp.sync.setAside.copyFailed")),
    );
  return (
    <section className="sync-section" aria-label={t("settingsApp.sync.setAside.title")}>
      <div className="sync-section-head">
        <h2>{t("settingsApp.sync.setAside.title")}</h2>
        {mayCopy ? (
          <button type="button" className="sync-button" onClick={() => void copy()}>
            {t("settingsApp.sync.setAside.copy")}
          </button>
        ) : null}
      </div>
      <p className="sync-hint">{t("settingsApp.sync.setAside.hint", { count: entries.length })}</p>
      <ul className="sync-rows">
        {entries.map((entry) => (
          <li key={entry.clientRequestId} className="sync-row is-static">
            <span className="sync-row-main">
              <span className="sync-row-head">
                <bdi className="sync-row-title">{setAsideReceipt(entry)}</bdi>
                <span className="sync-row-time">{localeFormat().formatDateTime(entry.rungAt)}</span>
              </span>
              <span className="sync-row-details">{businessOf(entry)}</span>
            </span>
            <bdi className="sync-row-amount">{usdText(totalOf(entry))}</bdi>
          </li>
        ))}
      </ul>
    </section>
  );
}
