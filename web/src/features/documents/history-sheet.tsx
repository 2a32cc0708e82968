// "Delivery history": every time a document was printed, sent or handed
// over, retractions included; with the permission, a record that still
// counts can be retracted, with a reason.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { DeliveryRecord, DocumentRef } from "../../../../contract/server";
import { hasPermission, refusalSubject } from "../../domain/account/permissions";
import { MissingPermissionPanel } from "../../platform/access/refusal";
import { localeFormat } from "../../platform/format/locale-format";
import { toast } from "../../platform/notify/toast-store";
import { toServerCallError } from "../../domain/lib/call-error";
import { usePage } from "../../platform/session/page-objects";
import { historyKey, refreshDelivery } from "./document-delivery";
import { RECORD_PERMISSION } from "./delivery-rules";
import { DeliveryBadge } from "./delivery-badge";

const CHANNEL_KEYS: Record<string, string> = {
  thermal_print: "thermalPrint",
  browser_print: "browserPrint",
  remote_print: "remotePrint",
  whatsapp: "whatsapp",
  hand_delivery: "handDelivery",
  email: "email",
  other: "other",
};

export interface DeliveryHistorySheetProps {
  document: DocumentRef;
  /** How the document is named in the sheet's description ("INV-0001"). */
  documentLabel: string;
  open: boolean;
  onClose(): void;
}

export function DeliveryHistorySheet({ document, documentLabel, open, onClose }: DeliveryHistorySheetProps) {
  const { t } = useTranslation("pos");
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const mayRetract = hasPermission(user, RECORD_PERMISSION);
  const [retracting, setRetracting] = useState<DeliveryRecord | null>(null);
  const history = useQuery({
    queryKey: historyKey(document),
    queryFn: () => server.documents.listDeliveries.query(document),
    enabled: open,
  });
  if (!open) return null;
  const failure = history.error ? toServerCallError(history.error) : null;
  const refused = failure?.data?.code === "FORBIDDEN";
  return (
    <div className="documents-overlay" onPointerDown={(event) => event.target === event.currentTarget && onClose()}>
      <aside className="documents-sheet" role="dialog" aria-modal="true" aria-labelledby="delivery-history-title">
        <header>
          <h2 id="delivery-history-title">{t("documents.history.title")}</h2>
          <p className="documents-hint">{t("documents.history.description", { document: documentLabel })}</p>
          <button type="button" className="documents-close" aria-label={t("documents.close")} onClick={onClose}>
            ×
          </button>
        </header>
        {history.isPending ? <div className="documents-placeholder" aria-busy="true" /> : null}
        {failure && refused ? (
          <MissingPermissionPanel subject={refusalSubject(failure.message) ?? { kind: "permission", key: RECORD_PERMISSION }} user={user} />
        ) : null}
        {failure && !refused ? <p role="alert">{t("documents.history.failed")}</p> : null}
        {history.data?.length === 0 ? <p>{t("documents.history.empty")}</p> : null}
        <ol className="documents-records">
          {history.data?.map((record) => (
            <HistoryRow key={record.id} record={record} mayRetract={mayRetract} onRetract={() => setRetracting(record)} />
          ))}
        </ol>
        {retracting ? <RetractDialog document={document} record={retracting} onClose={() => setRetracting(null)} /> : null}
      </aside>
    </div>
  );
}

function HistoryRow({ record, mayRetract, onRetract }: { record: DeliveryRecord; mayRetract: boolean; onRetract(): void }) {
  const { t } = useTranslation("pos");
  const format = localeFormat();
  const retraction = record.reversesId !== null;
  return (
    <li className={retraction || record.reversed ? "is-dimmed" : undefined}>
      <div className="documents-record-head">
        {retraction ? (
          <span>{t("documents.history.retracts")}</span>
        ) : (
          <DeliveryBadge summary={{ documentId: "", verification: record.verification, count: 1 }} compact />
        )}
        <strong>{t(`documents.channel.${CHANNEL_KEYS[record.channel] ?? "other"}`)}</strong>
        {record.reversed ? <span className="documents-warning">{t("documents.history.retracted")}</span> : null}
      </div>
      <p className={record.reversed ? "is-struck" : undefined}>{format.formatDateTime(record.occurredAt)}</p>
      {record.recipient ? <p>{`${t("documents.history.to")}: ${record.recipient}`}</p> : null}
      {record.note ? <p>{`${t("documents.history.note")}: ${record.note}`}</p> : null}
      {record.reversalReason ? <p>{record.reversalReason}</p> : null}
      <p className="documents-hint">{t("documents.history.recorded", { when: format.formatDateTime(record.recordedAt) })}</p>
      {mayRetract && !retraction && !record.reversed ? (
        <button type="button" onClick={onRetract}>
          {t("documents.retract.open")}
        </button>
      ) : null}
    </li>
  );
}

function RetractDialog({ document, record, onClose }: { document: DocumentRef; record: DeliveryRecord; onClose(): void }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queries = useQueryClient();
  const [reason, setReason] = useState("");
  const retract = useMutation({
    mutationFn: () => server.documents.reverseDelivery.mutate({ id: record.id, reason: reason.trim() }),
    meta: { ownsErrors: true },
    onSuccess: () => {
      toast.success(t("documents.retract.done"));
      refreshDelivery(queries, document);
      onClose();
    },
    onError: (error) => toast.error(t("documents.retract.failed"), error instanceof Error ? error.message : undefined),
  });
  return (
    <form
      className="documents-dialog"
      role="dialog"
      aria-modal="true"
      aria-labelledby="retract-title"
      onSubmit={(event) => (event.preventDefault(), retract.mutate())}
    >
      <h3 id="retract-title">{t("documents.retract.title")}</h3>
      <p>{t("documents.retract.body")}</p>
      <label className="documents-field">
        {t("documents.retract.reason")}
        <textarea required value={reason} onChange={(event) => setReason(event.target.value)} />
      </label>
      <div className="documents-actions">
        <button type="button" onClick={onClose}>
          {t("documents.cancel")}
        </button>
        <button type="submit" className="is-primary" disabled={reason.trim() === "" || retract.isPending}>
          {t("documents.retract.submit")}
        </button>
      </div>
    </form>
  );
}
