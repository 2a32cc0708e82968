// The shortcut sheet: every keyboard shortcut and two-key chord of the
// layout, with a filter, and the palette's own keys and prefixes.
import { useEffect, useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { isApplePlatform, isDesktop, shortcutLabel } from "../../../platform/shell/platform";
import { displayKey, type ChordDef, type ShortcutDef } from "../../../domain/till-core/shortcuts";
import { sheetChords, sheetGroups, showsPaletteSection } from "./sheet-rules";
import "./palette.css";

export interface ShortcutSheetProps {
  open: boolean;
  onClose(): void;
  shortcuts: readonly ShortcutDef[];
  chords?: readonly ChordDef[];
}

const PALETTE_KEYS = [
  ["/", "filterNavigation"],
  [">", "filterCommands"],
  ["#", "searchOrders"],
  ["@", "searchCustomers"],
] as const;

export function ShortcutSheet({ open, onClose, shortcuts, chords = [] }: ShortcutSheetProps) {
  const { t } = useTranslation("pos");
  const [filter, setFilter] = useState("");
  const field = useRef<HTMLInputElement>(null);
  const titleId = useId();
  const descriptionId = useId();
  const close = () => {
    setFilter("");
    onClose();
  };
  useEffect(() => {
    if (!open) return undefined;
    field.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.stopPropagation();
      setFilter("");
      onClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [open, onClose]);
  if (!open) return null;
  const mac = isApplePlatform();
  const listed = shortcuts.filter((def) => !def.shellOnly || isDesktop());
  const describe = (def: ShortcutDef) => t(`shortcuts.description.${def.id}`);
  const keyText = (def: ShortcutDef) => displayKey(def.key, mac);
  const groups = sheetGroups(listed, filter, describe, keyText);
  const chordRows = sheetChords(chords, filter, (chord) => t(`shortcuts.chord.${chord.id}`));
  const paletteKey = shortcutLabel("Ctrl+K");
  return (
    <div className="sheet-overlay" onPointerDown={(event) => event.target === event.currentTarget && close()}>
      <div className="sheet" role="dialog" aria-modal="true" aria-labelledby={titleId} aria-describedby={descriptionId}>
        <header className="sheet-head">
          <h2 id={titleId}>{t("sheet.title")}</h2>
          <p id={descriptionId} className="is-hidden">
            {t("sheet.description")}
          </p>
          <input
            ref={field}
            type="search"
            value={filter}
            onChange={(event) => setFilter(event.target.value)}
            placeholder={t("sheet.filter")}
            aria-label={t("sheet.filter")}
            className="sheet-filter"
          />
          <button type="button" className="sheet-close" aria-label={t("sheet.close")} onClick={close}>
            ×
          </button>
        </header>
        <div className="sheet-columns">
          {groups.map((group) => (
            <section key={group.category}>
              <h3>{t(`shortcuts.category.${group.category}`)}</h3>
              <dl>
                {group.shortcuts.map((def) => (
                  <div key={def.id} className="sheet-row">
                    <dt>{describe(def)}</dt>
                    <dd>
                      <kbd>{keyText(def)}</kbd>
                    </dd>
                  </div>
                ))}
              </dl>
            </section>
          ))}
          {chordRows.length > 0 ? (
            <section>
              <h3>{t("sheet.quickNavigation")}</h3>
              <dl>
                {chordRows.map((chord) => (
                  <div key={chord.id} className="sheet-row">
                    <dt>{t(`shortcuts.chord.${chord.id}`)}</dt>
                    <dd>
                      <kbd>{chord.first.toUpperCase()}</kbd> {t("sheet.then")} <kbd>{chord.second.toUpperCase()}</kbd>
                    </dd>
                  </div>
                ))}
              </dl>
            </section>
          ) : null}
          {showsPaletteSection(filter, paletteKey) ? (
            <section>
              <h3>{t("sheet.commandPalette")}</h3>
              <dl>
                <div className="sheet-row">
                  <dt>{t("sheet.openPalette")}</dt>
                  <dd>
                    <kbd>{paletteKey}</kbd>
                  </dd>
                </div>
                {PALETTE_KEYS.map(([key, label]) => (
                  <div key={key} className="sheet-row">
                    <dt>{t(`sheet.${label}`)}</dt>
                    <dd>
                      <kbd>{key}</kbd>
                    </dd>
                  </div>
                ))}
              </dl>
            </section>
          ) : null}
        </div>
      </div>
    </div>
  );
}
