// Keeps an edited form from being left by mistake: a move inside the page
// asks to stay or leave, a reload or closing gets the browser's own warning.
import { useBlocker } from "@tanstack/react-router";
import { useRef } from "react";
import { useTranslation } from "react-i18next";

export function UnsavedChangesGuard({ edited }: { edited: boolean }) {
  const { t } = useTranslation("pos");
  const editedNow = useRef(edited);
  editedNow.current = edited;
  const blocker = useBlocker({ shouldBlockFn: () => editedNow.current, enableBeforeUnload: () => editedNow.current, withResolver: true });
  if (blocker.status !== "blocked") return null;
  return (
    <div className="settings-pages-dialog-backdrop">
      <div
        className="settings-pages-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="unsaved-title"
        aria-describedby="unsaved-text"
      >
        <h2 id="unsaved-title">{t("businessProfile.unsaved.title")}</h2>
        <p id="unsaved-text">{t("businessProfile.unsaved.text")}</p>
        <div className="settings-pages-actions">
          <button type="button" className="settings-pages-button is-primary" autoFocus onClick={blocker.reset}>
            {t("businessProfile.unsaved.stay")}
          </button>
          <button type="button" className="settings-pages-button is-danger" onClick={blocker.proceed}>
            {t("businessProfile.unsaved.leave")}
          </button>
        </div>
      </div>
    </div>
  );
}
