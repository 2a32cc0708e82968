// What a document page and a document list show of the delivery records:
// the page's badge with "Record delivery", the list's "Sent" cell and its
// "Delivery" filter, and the WhatsApp send of a sales invoice, which records
// nothing until the person confirms the send in the record dialog.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { DeliveryDocumentType, DeliverySummary, DocumentRef } from "../../../../contract/server";
import { hasPermission } from "../../domain/account/permissions";
import { usePage } from "../../platform/session/page-objects";
import { DeliveryBadge } from "./delivery-badge";
import { RECORD_PERMISSION, summaryIds, type DeliveryFilter, type ManualChannel } from "./delivery-rules";
import { SUMMARIES_KEY } from "./document-delivery";
import { DeliveryHistorySheet } from "./history-sheet";
import { RecordDeliveryDialog } from "./record-dialog";
import { sendOnWhatsApp } from "./whatsapp-send";

/** The summaries of a page of documents, by document id: one request for the page's ids. */
export function useDeliverySummaries(documentType: DeliveryDocumentType, ids: readonly string[]): Map<string, DeliverySummary> {
  const { server } = usePage();
  const documentIds = summaryIds(ids);
  const summaries = useQuery({
    queryKey: [...SUMMARIES_KEY, documentType, documentIds],
    queryFn: () => server.documents.deliverySummaries.query({ documentType, documentIds }),
    enabled: documentIds.length > 0,
  });
  return new Map((summaries.data ?? []).map((summary) => [summary.documentId, summary]));
}

function useMayRecord(): boolean {
  const { session } = usePage();
  return hasPermission(
    session((state) => state.user),
    RECORD_PERMISSION,
  );
}

/** The document page's control: the badge, which opens the history, and "Record delivery" for those who may. */
export function DeliveryControl({ document, documentLabel }: { document: DocumentRef; documentLabel: string }) {
  const { t } = useTranslation("pos");
  const summary = useDeliverySummaries(document.documentType, [document.documentId]).get(document.documentId);
  const mayRecord = useMayRecord();
  const [historyOpen, setHistoryOpen] = useState(false);
  const [recordOpen, setRecordOpen] = useState(false);
  return (
    <div className="delivery-control">
      <DeliveryBadge summary={summary} onOpen={() => setHistoryOpen(true)} />
      {mayRecord ? (
        <button type="button" onClick={() => setRecordOpen(true)}>
          {t("documents.record.open")}
        </button>
      ) : null}
      <DeliveryHistorySheet document={document} documentLabel={documentLabel} open={historyOpen} onClose={() => setHistoryOpen(false)} />
      <RecordDeliveryDialog document={document} open={recordOpen} onClose={() => setRecordOpen(false)} />
    </div>
  );
}

/** A list's "Sent" cell: a dash for a draft, else the compact badge, which opens the history. */
export function SentCell({ summary, draft = false, onOpen }: { summary: DeliverySummary | undefined; draft?: boolean; onOpen(): void }) {
  return draft ? <span aria-hidden="true">—</span> : <DeliveryBadge summary={summary} compact onOpen={onOpen} />;
}

const FILTERS: { value: DeliveryFilter; key: string }[] = [
  { value: "all", key: "all" },
  { value: "not_sent", key: "notSent" },
  { value: "sent", key: "sent" },
];

/** The list's "Delivery" filter; the list keeps its value in the page address as `delivery`. */
export function DeliveryFilterSelect({ value, onChange }: { value: DeliveryFilter; onChange(value: DeliveryFilter): void }) {
  const { t } = useTranslation("pos");
  return (
    <label className="documents-filter">
      {t("documents.filter.label")}
      <select value={value} onChange={(event) => onChange(event.target.value as DeliveryFilter)}>
        {FILTERS.map((filter) => (
          <option key={filter.value} value={filter.value}>
            {t(`documents.filter.${filter.key}`)}
          </option>
        ))}
      </select>
    </label>
  );
}

export interface WhatsAppButtonProps {
  document: DocumentRef;
  businessName: string;
  total: unknown;
  balance: unknown;
  open?: (address: string) => Promise<boolean>;
}

/** A sales invoice's "Send on WhatsApp": once the chat opened, the record dialog asks the person to confirm the send. */
export function WhatsAppSendButton({ document, businessName, total, balance, open }: WhatsAppButtonProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const [busy, setBusy] = useState(false);
  const [confirm, setConfirm] = useState<{ recipient: string } | null>(null);
  const channel: ManualChannel = "whatsapp";
  const send = async () => {
    setBusy(true);
    try {
      const phone = await sendOnWhatsApp(document, { server, t, businessName, total, balance, ...(open ? { open } : {}) });
      if (phone !== null) setConfirm({ recipient: phone });
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <button type="button" disabled={busy} onClick={() => void send()}>
        {t("documents.whatsapp.send")}
      </button>
      <RecordDeliveryDialog
        document={document}
        open={confirm !== null}
        channel={channel}
        recipient={confirm?.recipient ?? ""}
        onClose={() => setConfirm(null)}
      />
    </>
  );
}
