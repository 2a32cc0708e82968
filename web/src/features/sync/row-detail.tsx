// The details of one sync row: what it is and where it stands, why it is
// stuck, how the server's booking differs, what was sold or moved; and the
// actions a blocked row offers: Retry, and Carry over with a supervisor.
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { SupervisorDialog } from "../../platform/approval/supervisor-dialog";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { localeFormat } from "../../platform/format/locale-format";
import { displayNumber } from "../../domain/receipt/receipt-builder";
import { toast } from "../../platform/notify/toast-store";
import { toServerCallError } from "../../domain/lib/call-error";
import { DrawerFacts, Fact, SaleItems } from "./row-contents";
import { ServerComparison } from "./server-comparison";
import { StatusMark } from "./row-list";
import { rowTitle } from "./row-summary";
import { stuckReason, type SyncRow } from "./sync-rows";
import type { CatalogueName, SyncSources } from "./sync-sources";

function CopyNumber({ number, sources }: { number: string; sources: SyncSources }) {
  const { t } = useTranslation("pos");
  const [copied, setCopied] = useState(false);
  const copy = () =>
    sources.copyText(number).then(
      () => setCopied(true),
      () => undefined,
    );
  return (
    <button type="button" className="sync-copy" onClick={() => void copy()}>
      {copied ? t("settingsApp.sync.detail.copied") : t("settingsApp.sync.detail.copy")}
    </button>
  );
}

function SyncFacts({ row }: { row: SyncRow }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const reason = row.syncStatus === "blocked" ? stuckReason(row.lastError) : null;
  const reasonKey = row.kind === "sale" ? "reason" : "drawerReason";
  // The number as the paper printed it: the provisional reference.
  const number = row.sale?.transactionNumber ? displayNumber(row.sale.transactionNumber) : null;
  const invoice = row.server?.invoiceNumber;
  return (
    <section className="sync-detail-section">
      <h3>{t("settingsApp.sync.detail.syncSection")}</h3>
      <dl className="sync-facts">
        {number ? (
          <Fact label={t("settingsApp.sync.detail.reference")}>
            <bdi>{number}</bdi>
            {invoice ? <> · {t("settingsApp.sync.detail.invoice", { number: invoice })}</> : null}
          </Fact>
        ) : null}
        <Fact label={t("settingsApp.sync.detail.rungAt")}>{fmt.formatDateTime(row.rungAt)}</Fact>
        {row.syncedAt !== null ? <Fact label={t("settingsApp.sync.detail.syncedAt")}>{fmt.formatDateTime(row.syncedAt)}</Fact> : null}
        {row.nextAttemptAt !== null ? (
          <Fact label={t("settingsApp.sync.detail.nextTry")}>{fmt.formatDateTime(row.nextAttemptAt)}</Fact>
        ) : null}
        {row.attempts > 0 ? <Fact label={t("settingsApp.sync.detail.attempts")}>{fmt.formatNumber(row.attempts)}</Fact> : null}
        {row.lastError ? (
          <Fact label={t("settingsApp.sync.detail.lastProblem")}>
            <bdi>{row.lastError}</bdi>
          </Fact>
        ) : null}
      </dl>
      {reason ? <p className="sync-reason">{t(`settingsApp.sync.${reasonKey}.${reason}`)}</p> : null}
    </section>
  );
}

/** Retry: the row goes back into the queue at once and the runners are woken. */
function useRetry(row: SyncRow, sources: SyncSources, onChanged: () => void) {
  const { t } = useTranslation("pos");
  return async () => {
    try {
      await sources.retry({ id: row.id, businessId: row.businessId, registerId: row.registerId }, sources.now());
    } catch (error) {
      toast.error(t("settingsApp.sync.retry.failed"), toServerCallError(error).message);
      return;
    }
    sources.kickRunners();
    onChanged();
    toast.success(t(sources.isReachable() ? "settingsApp.sync.retry.reachable" : "settingsApp.sync.retry.offline"));
  };
}

function CarryOver({
  row,
  sources,
  onCarried,
  onCancel,
}: {
  row: SyncRow;
  sources: SyncSources;
  onCarried: () => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation("pos");
  const [error, setError] = useState<string | null>(null);
  const [submitting, setSubmitting] = useState(false);
  const sale = row.kind === "sale";
  const submit = (supervisorPin: string, reason: string) => {
    setSubmitting(true);
    setError(null);
    const key = { id: row.id, businessId: row.businessId, registerId: row.registerId };
    const override = { supervisorPin: supervisorPin.trim(), reason: reason.trim() };
    (sale ? sources.carrySale(key, override) : sources.carryDrawerEvent(key, override)).then(
      () => {
        toast.success(t("settingsApp.sync.carry.done"));
        onCarried();
      },
      (failure: unknown) => {
        setSubmitting(false);
        setError(toServerCallError(failure).message);
      },
    );
  };
  return (
    <SupervisorDialog
      headline={t(sale ? "settingsApp.sync.carry.headline" : "settingsApp.sync.carry.drawerHeadline")}
      description={t(sale ? "settingsApp.sync.carry.text" : "settingsApp.sync.carry.drawerText")}
      error={error}
      submitting={submitting}
      onSubmit={submit}
      onCancel={onCancel}
    />
  );
}

function useProductNames(row: SyncRow, sources: SyncSources): Record<string, CatalogueName> {
  const [names, setNames] = useState<Record<string, CatalogueName>>({});
  const variantIds = (row.sale?.lines ?? []).map((line) => line.variantId).join(",");
  useEffect(() => {
    if (variantIds === "") return undefined;
    let live = true;
    // Without the catalogue the lines show their variant ids.
    sources.productNames(row.businessId, variantIds.split(",")).then(
      (found) => live && setNames(found),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [sources, row.businessId, variantIds]);
  return names;
}

export function RowDetail({
  row,
  sources,
  onClose,
  onChanged,
}: {
  row: SyncRow;
  sources: SyncSources;
  onClose: () => void;
  onChanged: () => void;
}) {
  const { t } = useTranslation("pos");
  const [carrying, setCarrying] = useState(false);
  const retry = useRetry(row, sources, onChanged);
  const names = useProductNames(row, sources);
  const blocked = row.syncStatus === "blocked";
  const title = rowTitle(row, t);
  const footer = (
    <>
      {blocked && stuckReason(row.lastError) === "shiftClosed" ? (
        <button type="button" className="chooser-secondary" onClick={() => setCarrying(true)}>
          {t("settingsApp.sync.carry.button")}
        </button>
      ) : null}
      {blocked ? (
        <button type="button" className="chooser-primary" onClick={() => void retry().then(onClose)}>
          {t("settingsApp.sync.retry.button")}
        </button>
      ) : null}
      <button type="button" className="chooser-secondary" onClick={onClose}>
        {t("settingsApp.sync.detail.close")}
      </button>
    </>
  );
  return (
    <ChooserDialog
      wide
      title={title}
      description={
        <span className="sync-detail-heading">
          <StatusMark status={row.syncStatus} />
          <span>{t("settingsApp.sync.detail.rung", { time: localeFormat().formatDateTime(row.rungAt) })}</span>
          {row.receiptNumber ? <CopyNumber number={row.receiptNumber} sources={sources} /> : null}
        </span>
      }
      onClose={onClose}
      footer={footer}
    >
      <SyncFacts row={row} />
      {row.kind === "sale" && row.server ? <ServerComparison row={row} /> : null}
      {row.kind === "sale" ? <SaleItems row={row} names={names} /> : <DrawerFacts row={row} />}
      {carrying ? (
        <CarryOver
          row={row}
          sources={sources}
          onCancel={() => setCarrying(false)}
          onCarried={() => {
            setCarrying(false);
            onChanged();
            onClose();
          }}
        />
      ) : null}
    </ChooserDialog>
  );
}
