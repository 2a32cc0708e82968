// The settings page "Sync": the sales (and drawer movements) this till holds
// for the server and those that reached it in the last 30 days, with their
// details, Retry and Carry over, "Send now", and the sales set aside from a
// previous business. Nothing here deletes an outbox row.
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { toast } from "../../platform/notify/toast-store";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { RowDetail } from "./row-detail";
import { RowList } from "./row-list";
import { SetAsideSection } from "./set-aside-section";
import type { SyncRow } from "./sync-rows";
import { pageSyncSources, type SyncSources } from "./sync-sources";
import { useSyncRecords } from "./use-sync-records";
import "./sync.css";

function sendNow(sources: SyncSources, pending: number, t: (key: string, values?: Record<string, unknown>) => string): void {
  if (!sources.isReachable()) {
    toast.warning(t("settingsApp.sync.sendNow.offline"));
    return;
  }
  if (sources.kickRunners()) toast.success(t("settingsApp.sync.sendNow.sending", { count: pending }));
  else toast.warning(t("settingsApp.sync.sendNow.notRunning"));
}

function Banners({ durable, readFailed, blocked }: { durable: boolean | null; readFailed: boolean; blocked: number }) {
  const { t } = useTranslation("pos");
  return (
    <>
      {durable === false ? <p className="sync-banner">{t("settingsApp.sync.banner.notDurable")}</p> : null}
      {readFailed ? (
        <p className="sync-banner is-error" role="alert">
          {t("settingsApp.sync.banner.readFailed")}
        </p>
      ) : null}
      {blocked > 0 ? (
        <p className="sync-banner is-error" role="status">
          {t("settingsApp.sync.banner.blocked", { count: blocked })}
        </p>
      ) : null}
    </>
  );
}

export function SyncPage({ sources: given }: { sources?: SyncSources }) {
  const { t } = useTranslation("pos");
  const page = usePage();
  const sources = useMemo(() => given ?? pageSyncSources(page.server), [given, page.server]);
  const terminal = page.terminal.use().terminal;
  const selectedRegisterId = useTillSession((state) => state.registerId);
  const user = page.session((state) => state.user);
  const records = useSyncRecords(sources, {
    businessId: terminal?.businessId ?? null,
    terminalRegisterId: terminal?.registerId ?? null,
    selectedRegisterId,
  });
  const [openId, setOpenId] = useState<string | null>(null);
  const unsent = records.lists?.unsent ?? [];
  const synced = records.lists?.synced ?? [];
  const pending = unsent.filter((row) => row.syncStatus === "waiting").length;
  const blocked = unsent.length - pending;
  const open: SyncRow | null = [...unsent, ...synced].find((row) => row.id === openId) ?? null;
  const openRow = (row: SyncRow) => setOpenId(row.id);
  return (
    <div className="sync-page">
      <header className="sync-head">
        <div>
          <h1 className="page-title">{t("settingsApp.sync.title")}</h1>
          <p className="sync-subtitle">{t("settingsApp.sync.subtitle")}</p>
        </div>
        <button
          type="button"
          className="sync-button is-primary"
          disabled={pending === 0}
          onClick={() => (sendNow(sources, pending, t), records.reload())}
        >
          {t("settingsApp.sync.sendNow.button")}
        </button>
      </header>
      <Banners durable={records.durable} readFailed={records.readFailed} blocked={blocked} />
      <RowList
        title={t("settingsApp.sync.unsent.title")}
        rows={unsent}
        empty={{ title: t("settingsApp.sync.unsent.emptyTitle"), text: t("settingsApp.sync.unsent.emptyText") }}
        onOpen={openRow}
      />
      <RowList
        title={t("settingsApp.sync.synced.title")}
        rows={synced}
        empty={{ title: t("settingsApp.sync.synced.emptyTitle"), text: t("settingsApp.sync.synced.emptyText") }}
        onOpen={openRow}
      />
      {records.setAside.length > 0 ? (
        <SetAsideSection entries={records.setAside} mayCopy={hasPermission(user, "pos.terminals.manage")} sources={sources} />
      ) : null}
      {open ? <RowDetail key={open.id} row={open} sources={sources} onClose={() => setOpenId(null)} onChanged={records.reload} /> : null}
    </div>
  );
}
