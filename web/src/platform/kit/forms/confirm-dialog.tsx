// A confirmation before a change that matters: the question as its title,
// what will follow, an optional note set apart, and the button that does
// it. A bulk confirmation asks about the rows the action will take ("Approve
// 3 of the 5 selected payouts?"); `bulkConfirmation` gives those counts.
//
//   <ConfirmDialog title="Post 3 entries? Their lines become part of the ledger."
//     note="A posted entry cannot be edited or deleted. …" confirmLabel="Post"
//     busy={post.pending} onConfirm={() => post.run({ ids })} onCancel={close} />
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ChooserDialog } from "../../dialogs/chooser-dialog";
import "./forms.css";

export function ConfirmDialog({
  title,
  body,
  note,
  confirmLabel,
  busy = false,
  danger = false,
  onConfirm,
  onCancel,
}: {
  title: string;
  body?: ReactNode;
  note?: ReactNode;
  confirmLabel: string;
  busy?: boolean;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}) {
  const { t } = useTranslation("admin");
  return (
    <ChooserDialog
      title={title}
      onClose={onCancel}
      footer={
        <div className="kit-form-actions">
          {/* A change that cannot be undone does not take the focus: Enter must not do it. */}
          <button type="button" data-autofocus={danger || undefined} onClick={onCancel}>
            {t("kit.forms.cancel")}
          </button>
          <button
            type="button"
            data-autofocus={!danger || undefined}
            className={danger ? "kit-danger" : "kit-primary"}
            disabled={busy}
            onClick={() => !busy && onConfirm()}
          >
            {confirmLabel}
          </button>
        </div>
      }
    >
      {body ? <div className="kit-dialog-body">{body}</div> : null}
      {note ? <p className="kit-dialog-note">{note}</p> : null}
    </ChooserDialog>
  );
}
