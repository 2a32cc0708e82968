// Shows the toasts at the top end corner, above everything. Errors are
// announced at once (an alert region), the others politely.
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { dismissToast, pauseToast, resumeToast, useToasts, type Toast } from "./toast-store";

export function Toaster() {
  const toasts = useToasts((state) => state.toasts);
  const errors = toasts.filter((t) => t.type === "error");
  const others = toasts.filter((t) => t.type !== "error");
  return (
    <div className="toaster">
      <div role="alert" aria-live="assertive">
        {errors.map((t) => (
          <ToastCard key={t.id} toast={t} />
        ))}
      </div>
      <div role="status" aria-live="polite">
        {others.map((t) => (
          <ToastCard key={t.id} toast={t} />
        ))}
      </div>
    </div>
  );
}

function ToastCard({ toast }: { toast: Toast }) {
  const { t } = useTranslation("nav");
  // Pointer and focus each pause; leaving both resumes.
  const hold = useRef({ pointer: false, focus: false });
  const update = (which: "pointer" | "focus", on: boolean) => {
    hold.current[which] = on;
    if (hold.current.pointer || hold.current.focus) pauseToast(toast.id);
    else resumeToast(toast.id);
  };
  return (
    <div
      className={`toast toast-${toast.type}`}
      onPointerEnter={() => update("pointer", true)}
      onPointerLeave={() => update("pointer", false)}
      onFocus={() => update("focus", true)}
      onBlur={() => update("focus", false)}
    >
      <div className="toast-text">
        <div className="toast-title">{toast.title}</div>
        {toast.description ? <div className="toast-description">{toast.description}</div> : null}
      </div>
      {toast.action ? (
        <button
          type="button"
          className="toast-action"
          onClick={() => {
            toast.action!.onClick();
            dismissToast(toast.id);
          }}
        >
          {toast.action.label}
        </button>
      ) : null}
      <button type="button" className="toast-close" aria-label={t("toast.dismiss")} onClick={() => dismissToast(toast.id)}>
        <svg viewBox="0 0 16 16" width="12" height="12" aria-hidden="true">
          <path d="M3.5 3.5l9 9M12.5 3.5l-9 9" fill="none" stroke="currentColor" strokeWidth="1.4" />
        </svg>
      </button>
    </div>
  );
}
