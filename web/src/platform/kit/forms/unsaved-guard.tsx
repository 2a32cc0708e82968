// Keeps a person from losing an edited form by leaving it. While `dirty`,
// a move to another page through the router is held and a dialog asks
// "Unsaved Changes" with "Stay" and "Leave"; a reload or closing the window
// gets the browser's own warning. A move that only changes the page's
// search (a tab of the same form) is not a leaving.
//
//   const dirty = isChanged(loaded, form);
//   return <>{…the form…}<UnsavedChangesGuard dirty={dirty} /></>;
//
// A page that moves on by itself once the form is saved (to the record it
// created) navigates with `ignoreBlocker: true`: what it leaves is saved.
import { useBlocker } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { ChooserDialog } from "../../dialogs/chooser-dialog";
import "./forms.css";

export function UnsavedChangesGuard({ dirty }: { dirty: boolean }) {
  const { t } = useTranslation("admin");
  const blocker = useBlocker({
    shouldBlockFn: ({ current, next }) => dirty && current.pathname !== next.pathname,
    enableBeforeUnload: () => dirty,
    withResolver: true,
  });
  if (blocker.status !== "blocked") return null;
  return (
    <ChooserDialog
      title={t("kit.forms.unsaved.title")}
      onClose={blocker.reset}
      footer={
        <div className="kit-form-actions">
          <button type="button" data-autofocus onClick={blocker.reset}>
            {t("kit.forms.unsaved.stay")}
          </button>
          <button type="button" className="kit-danger" onClick={blocker.proceed}>
            {t("kit.forms.unsaved.leave")}
          </button>
        </div>
      }
    >
      <p>{t("kit.forms.unsaved.body")}</p>
    </ChooserDialog>
  );
}
