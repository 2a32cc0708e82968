// "Record that this was sent": how, when (never later than the current
// minute), to whom and a note. Every opening starts from the opener's
// defaults; a failure keeps the dialog open with the server's message.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { DocumentRef } from "../../../../contract/server";
import { toast } from "../../platform/notify/toast-store";
import { useDocumentDelivery } from "./use-document-delivery";
import { latestLocalMinute, MANUAL_CHANNELS, manualRecordInput, type ManualChannel, type ManualRecordFields } from "./delivery-rules";

export interface RecordDeliveryDialogProps {
  document: DocumentRef;
  open: boolean;
  onClose(): void;
  channel?: ManualChannel;
  recipient?: string;
}

const CHANNEL_KEYS: Record<ManualChannel, string> = { whatsapp: "whatsapp", hand_delivery: "handDelivery", email: "email", other: "other" };

export function RecordDeliveryDialog({ open, ...props }: RecordDeliveryDialogProps) {
  // Each opening is a new form, so it starts from the opener's defaults from its first frame.
  return open ? <RecordDeliveryForm {...props} /> : null;
}

function RecordDeliveryForm({ document, onClose, channel = "hand_delivery", recipient = "" }: Omit<RecordDeliveryDialogProps, "open">) {
  const { t } = useTranslation("pos");
  const delivery = useDocumentDelivery();
  const [fields, setFields] = useState<ManualRecordFields>({ channel, when: "", recipient, note: "" });
  const set = (patch: Partial<ManualRecordFields>) => setFields((now) => ({ ...now, ...patch }));
  const submit = () => {
    const checked = manualRecordInput(fields, new Date());
    if (!checked.ok) return toast.error(t(`documents.record.${checked.reason}`));
    void delivery.recordDelivery(document, checked.input).then((kept) => kept && onClose());
  };
  return (
    <div className="documents-overlay">
      <form
        className="documents-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="record-delivery-title"
        onSubmit={(event) => (event.preventDefault(), submit())}
      >
        <h2 id="record-delivery-title">{t("documents.record.title")}</h2>
        <p className="documents-hint">{t("documents.record.hint")}</p>
        <fieldset>
          <legend>{t("documents.record.how")}</legend>
          {MANUAL_CHANNELS.map((option) => (
            <label key={option} className="documents-choice">
              <input type="radio" name="channel" checked={fields.channel === option} onChange={() => set({ channel: option })} />
              {t(`documents.channel.${CHANNEL_KEYS[option]}`)}
            </label>
          ))}
        </fieldset>
        <label className="documents-field">
          {t("documents.record.when")}
          <input
            type="datetime-local"
            value={fields.when}
            max={latestLocalMinute(new Date())}
            onChange={(event) => set({ when: event.target.value })}
          />
          <span className="documents-hint">{t("documents.record.whenHint")}</span>
        </label>
        <label className="documents-field">
          {t("documents.record.sentTo")}
          <input
            value={fields.recipient}
            placeholder={t("documents.record.sentToPlaceholder")}
            onChange={(event) => set({ recipient: event.target.value })}
          />
        </label>
        <label className="documents-field">
          {t("documents.record.note")}
          <textarea
            value={fields.note}
            placeholder={t("documents.record.notePlaceholder")}
            onChange={(event) => set({ note: event.target.value })}
          />
        </label>
        <div className="documents-actions">
          <button type="button" onClick={onClose}>
            {t("documents.cancel")}
          </button>
          <button type="submit" className="is-primary" disabled={delivery.isRecording}>
            {t("documents.record.submit")}
          </button>
        </div>
      </form>
    </div>
  );
}
