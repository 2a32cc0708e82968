// The note on a line for the kitchen: up to 200 characters, with chips that
// toggle their text in the comma-separated note. Saving sends the trimmed
// note, or null to clear it.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useModuleEnabled } from "../../../platform/access/modules";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { NOTE_MAX, toggleChip } from "./note-chips";
import { useChooserCall } from "./use-chooser-call";

const BUILT_IN = ["noOnions", "extraSpicy", "noSpicy", "wellDone", "onTheSide", "noIce", "allergy"];

export function NoteDialog({
  productName,
  note,
  fired,
  onSave,
  onClose,
}: {
  productName: string;
  note: string | null;
  fired: boolean;
  onSave: (note: string | null) => Promise<string | null>;
  onClose: () => void;
}) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const chips = useQuery({
    queryKey: procedureKey("business.noteChips.get"),
    queryFn: () => server.business.noteChips.get.query(),
    staleTime: 60_000,
    retry: false,
  });
  const own = chips.data?.chips ?? null;
  const restaurant = useModuleEnabled("restaurant");
  const shown = own && own.length > 0 ? own : restaurant ? BUILT_IN.map((key) => t(`sale.note.chips.${key}`)) : [];
  const [text, setText] = useState(note ?? "");
  const left = NOTE_MAX - text.length;
  const changed = text.trim() !== (note ?? "");
  const { busy, failure, run: save } = useChooserCall(onSave);
  const error = failure ? t("sale.note.failed", { message: failure }) : null;
  return (
    <ChooserDialog
      title={t("sale.note.title")}
      description={productName}
      onClose={onClose}
      footer={
        <>
          {note ? (
            <button type="button" className="chooser-secondary" disabled={busy} onClick={() => void save(null)}>
              {t("sale.note.clear")}
            </button>
          ) : null}
          <button type="button" className="chooser-primary" disabled={busy || !changed} onClick={() => void save(text.trim() || null)}>
            {busy ? t("sale.note.saving") : t("sale.note.save")}
          </button>
        </>
      }
    >
      {fired ? <p className="chooser-warning">{t("sale.note.fired")}</p> : null}
      <textarea
        className="note-text"
        autoFocus
        data-autofocus
        maxLength={NOTE_MAX}
        aria-label={t("sale.note.title")}
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.shiftKey) {
            event.preventDefault();
            if (changed && !busy) void save(text.trim() || null);
          }
        }}
      />
      {left <= 40 ? <p className="note-left">{t("sale.note.left", { count: left })}</p> : null}
      <div className="note-chips">
        {shown.map((chip) => (
          <button key={chip} type="button" className="chip" onClick={() => setText((current) => toggleChip(current, chip) ?? current)}>
            {chip}
          </button>
        ))}
      </div>
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}
