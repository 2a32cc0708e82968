// The supervisor's side of an approval: the warning with why it is needed
// and, when the call ran into a limit, what the limit is; the supervisor's
// PIN and the reason for the override. It opens empty each
// time, and the failure of the last try stays in it until the next.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { ChooserDialog } from "../dialogs/chooser-dialog";
import "./approval.css";

export const REASON_MIN = 3;
const FOCUS_DELAY_MS = 100;

export function SupervisorDialog({
  headline,
  description,
  limit = null,
  error,
  submitting,
  onSubmit,
  onCancel,
}: {
  headline: string;
  description: string;
  /** The limit the call ran into, in the server's words. */
  limit?: string | null;
  error: string | null;
  submitting: boolean;
  onSubmit: (supervisorPin: string, reason: string) => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation("pos");
  const [pin, setPin] = useState("");
  const [reason, setReason] = useState("");
  const pinField = useRef<HTMLInputElement>(null);
  const reasonField = useRef<HTMLTextAreaElement>(null);
  const hintId = useId();
  useEffect(() => {
    // After the dialog has taken focus for itself on opening; someone who
    // already went on to the reason keeps typing there, not into the PIN.
    const timer = window.setTimeout(() => {
      if (document.activeElement !== reasonField.current) pinField.current?.focus();
    }, FOCUS_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, []);
  const pinGiven = pin.trim() !== "";
  const reasonGiven = reason.trim().length >= REASON_MIN;
  const allowed = pinGiven && reasonGiven && !submitting;
  const approve = () => {
    if (allowed) onSubmit(pin, reason);
  };
  const onPinKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (allowed) approve();
    else if (pinGiven && !reasonGiven) reasonField.current?.focus();
  };
  const onReasonKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    event.preventDefault();
    approve();
  };
  return (
    <ChooserDialog
      title={t("approval.title")}
      onClose={onCancel}
      footer={
        <>
          <button type="button" className="chooser-secondary" onClick={onCancel}>
            {t("approval.cancel")}
          </button>
          <button type="button" className="chooser-primary" disabled={!allowed} onClick={approve}>
            {t("approval.approve")}
          </button>
        </>
      }
    >
      <div className="approval-warning" role="note">
        <p className="approval-headline">{headline}</p>
        {description && description !== headline ? <p className="approval-description">{description}</p> : null}
        {limit ? (
          <p className="approval-limit" dir="auto">
            {limit}
          </p>
        ) : null}
      </div>
      <label className="approval-field">
        <span>{t("approval.pin")}</span>
        <input
          ref={pinField}
          type="password"
          inputMode="numeric"
          autoComplete="off"
          data-autofocus
          placeholder={t("approval.pinPlaceholder")}
          value={pin}
          onChange={(event) => setPin(event.target.value)}
          onKeyDown={onPinKey}
        />
      </label>
      <label className="approval-field">
        <span>{t("approval.reason")}</span>
        <textarea
          ref={reasonField}
          rows={2}
          maxLength={500}
          placeholder={t("approval.reasonPlaceholder")}
          aria-describedby={hintId}
          value={reason}
          onChange={(event) => setReason(event.target.value)}
          onKeyDown={onReasonKey}
        />
      </label>
      <p id={hintId} className="approval-hint">
        {pinGiven && !reasonGiven ? t("approval.reasonShort", { min: REASON_MIN }) : null}
      </p>
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}
