// A confirmation that needs a reason ("Reason for reversal"): the question,
// what will follow, and a reason the person must give before the button
// does anything. The reason is sent trimmed.
//
//   {reversing ? (
//     <ReasonDialog title="Reverse transfer TR-0042, Main till → Bank?" body={warning}
//       reasonLabel="Reason for reversal" confirmLabel="Reverse" busy={reverse.pending}
//       onConfirm={(reason) => reverse.run({ id, reason })} onCancel={() => setReversing(false)} />
//   ) : null}
import { useId, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ChooserDialog } from "../../dialogs/chooser-dialog";
import "./forms.css";

export const REASON_MAX_LENGTH = 500;

export function ReasonDialog({
  title,
  body,
  reasonLabel,
  confirmLabel,
  requiredText,
  busy = false,
  danger = true,
  maxLength = REASON_MAX_LENGTH,
  onConfirm,
  onCancel,
}: {
  title: string;
  body?: ReactNode;
  reasonLabel: string;
  confirmLabel: string;
  /** The field's message when it is left empty (else the kit's). */
  requiredText?: string;
  busy?: boolean;
  danger?: boolean;
  maxLength?: number;
  onConfirm: (reason: string) => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation("admin");
  const [reason, setReason] = useState("");
  const [tried, setTried] = useState(false);
  const fieldId = useId();
  const errorId = useId();
  const missing = reason.trim() === "";
  const confirm = () => {
    setTried(true);
    if (!missing && !busy) onConfirm(reason.trim());
  };
  return (
    <ChooserDialog
      title={title}
      onClose={onCancel}
      footer={
        <div className="kit-form-actions">
          <button type="button" onClick={onCancel}>
            {t("kit.forms.cancel")}
          </button>
          <button type="button" className={danger ? "kit-danger" : "kit-primary"} disabled={busy} onClick={confirm}>
            {confirmLabel}
          </button>
        </div>
      }
    >
      {body ? <div className="kit-dialog-body">{body}</div> : null}
      <div className="kit-field">
        <label htmlFor={fieldId}>{reasonLabel}</label>
        <textarea
          id={fieldId}
          data-autofocus
          rows={3}
          maxLength={maxLength}
          value={reason}
          aria-required="true"
          aria-invalid={tried && missing}
          aria-describedby={tried && missing ? errorId : undefined}
          onChange={(event) => setReason(event.target.value)}
        />
        {tried && missing ? (
          <p id={errorId} className="kit-field-error" role="alert">
            {requiredText ?? t("kit.forms.reason.required")}
          </p>
        ) : null}
      </div>
    </ChooserDialog>
  );
}
