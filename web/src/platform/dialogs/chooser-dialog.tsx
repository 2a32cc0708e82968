// The frame of the sale screen's dialogs: a modal <dialog> with its title as
// its accessible name, closed by Escape or the close button. The browser's
// own modal dialog keeps focus inside and the page behind it inert.
import { useEffect, useId, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import "./choosers.css";

/**
 * A <dialog> shown as the browser's modal while it is mounted: the field
 * marked `data-autofocus` takes the focus, and Escape asks `onClose`.
 */
export function useModalDialog(onClose: () => void) {
  const ref = useRef<HTMLDialogElement>(null);
  const latestClose = useRef(onClose);
  useEffect(() => {
    latestClose.current = onClose;
  });
  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    if (!dialog.open) dialog.showModal?.();
    // The modal dialog focuses its first control (the close button); the field the dialog is for comes first.
    dialog.querySelector<HTMLElement>("[data-autofocus]")?.focus();
    const cancel = (event: Event) => {
      event.preventDefault();
      latestClose.current();
    };
    dialog.addEventListener("cancel", cancel);
    return () => {
      dialog.removeEventListener("cancel", cancel);
      if (dialog.open) dialog.close?.();
    };
  }, []);
  return ref;
}

export function ChooserDialog({
  title,
  description,
  onClose,
  children,
  footer,
  wide = false,
  onEscape,
}: {
  title: string;
  description?: ReactNode;
  onClose: () => void;
  /** What Escape does, when it is not closing the dialog (a step inside it closes first). */
  onEscape?: () => void;
  children: ReactNode;
  footer?: ReactNode;
  wide?: boolean;
}) {
  const { t } = useTranslation("pos");
  const ref = useModalDialog(onEscape ?? onClose);
  const titleId = useId();
  return (
    <dialog ref={ref} className={wide ? "chooser chooser-wide" : "chooser"} aria-labelledby={titleId}>
      <header className="chooser-header">
        <div>
          <h2 id={titleId} className="chooser-title">
            {title}
          </h2>
          {description ? <div className="chooser-description">{description}</div> : null}
        </div>
        <button type="button" className="chooser-close" aria-label={t("sale.chooser.close")} onClick={onClose}>
          ×
        </button>
      </header>
      <div className="chooser-body">{children}</div>
      {footer ? <footer className="chooser-footer">{footer}</footer> : null}
    </dialog>
  );
}
