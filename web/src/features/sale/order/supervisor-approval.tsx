// The supervisor's approval of an employee sale the server refused for it
// (selling to oneself): a supervisor's PIN and a reason of three characters
// at least, sent again with the same call. A wrong PIN shows the server's
// words here and keeps the dialog open.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { SupervisorOverride } from "../../../../../contract/server";
import { OrderDialog } from "./order-dialog";

export const REASON_MIN_CHARS = 3;

export interface SupervisorApprovalProps {
  headline: string;
  description: string;
  error: string | null;
  submitting: boolean;
  onApprove: (override: SupervisorOverride) => void;
  onCancel: () => void;
}

export function SupervisorApproval({ headline, description, error, submitting, onApprove, onCancel }: SupervisorApprovalProps) {
  const { t } = useTranslation("pos");
  const [pin, setPin] = useState("");
  const [reason, setReason] = useState("");
  const reasonShort = reason.trim().length < REASON_MIN_CHARS;
  const ready = pin.trim() !== "" && !reasonShort && !submitting;
  return (
    <OrderDialog title={t("order.approval.title")} onClose={onCancel}>
      <form
        className="order-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (ready) onApprove({ supervisorPin: pin.trim(), reason: reason.trim() });
        }}
      >
        <div className="order-warning" role="alert">
          <strong>{headline}</strong>
          {description && description !== headline ? <span>{description}</span> : null}
        </div>
        <label className="order-field">
          <span>{t("order.approval.pin")}</span>
          <input
            className="order-input"
            type="password"
            inputMode="numeric"
            autoComplete="off"
            maxLength={20}
            placeholder={t("order.approval.pinPlaceholder")}
            value={pin}
            onChange={(event) => setPin(event.target.value)}
            autoFocus
          />
        </label>
        <label className="order-field">
          <span>{t("order.approval.reason")}</span>
          <input
            className="order-input"
            maxLength={500}
            placeholder={t("order.approval.reasonPlaceholder")}
            value={reason}
            onChange={(event) => setReason(event.target.value)}
          />
        </label>
        {pin.trim() && reason && reasonShort ? (
          <p className="order-hint">{t("order.approval.reasonShort", { min: REASON_MIN_CHARS })}</p>
        ) : null}
        {error ? <p className="order-error">{error}</p> : null}
        <div className="order-dialog-actions">
          <button type="button" className="order-button is-quiet" onClick={onCancel}>
            {t("order.approval.cancel")}
          </button>
          <button type="submit" className="order-button" disabled={!ready}>
            {t("order.approval.approve")}
          </button>
        </div>
      </form>
    </OrderDialog>
  );
}
