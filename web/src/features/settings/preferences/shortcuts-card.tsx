// The keyboard shortcuts of the Preferences page, with their filter.
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { displayKey, TILL_CHORDS, TILL_SHORTCUTS } from "../../../domain/till-core/shortcuts";
import { isApplePlatform, isDesktop, shortcutLabel } from "../../../platform/shell/platform";
import { SettingsCard } from "../settings-page";
import { bySection, filterShortcuts, type ShortcutLine } from "./shortcut-list";

const PALETTE_MODES = [
  ["/", "filterNavigation"],
  [">", "filterCommands"],
  ["#", "searchOrders"],
  ["@", "searchCustomers"],
] as const;

function useShortcutLines(): ShortcutLine[] {
  const { t } = useTranslation("pos");
  return useMemo(() => {
    const mac = isApplePlatform();
    const shortcuts = TILL_SHORTCUTS.filter((def) => !def.shellOnly || isDesktop()).map((def): ShortcutLine => ({
      id: def.id,
      section: def.category,
      description: t(`shortcuts.description.${def.id}`),
      keys: [displayKey(def.key, mac)],
    }));
    const palette: ShortcutLine[] = [
      { id: "openPalette", section: "palette", description: t("sheet.openPalette"), keys: [shortcutLabel("Ctrl+K")] },
      ...PALETTE_MODES.map(([key, label]): ShortcutLine => ({
        id: label,
        section: "palette",
        description: t(`sheet.${label}`),
        keys: [key],
      })),
    ];
    const chords = TILL_CHORDS.map((chord): ShortcutLine => ({
      id: chord.id,
      section: "chords",
      description: t(`shortcuts.chord.${chord.id}`),
      keys: [chord.first.toUpperCase(), chord.second.toUpperCase()],
    }));
    return [...shortcuts, ...palette, ...chords];
  }, [t]);
}

export function ShortcutsCard() {
  const { t } = useTranslation("admin");
  const pos = useTranslation("pos").t;
  const [filter, setFilter] = useState("");
  const lines = useShortcutLines();
  const groups = bySection(filterShortcuts(lines, filter));
  const heading = (section: string) =>
    section === "palette"
      ? pos("sheet.commandPalette")
      : section === "chords"
        ? pos("sheet.quickNavigation")
        : pos(`shortcuts.category.${section}`);
  return (
    <SettingsCard label={t("settingsApp.rows.preferences.shortcuts")}>
      <div className="settings-row">
        <input
          type="search"
          className="settings-filter"
          value={filter}
          placeholder={t("settingsApp.preferences.shortcuts.filter")}
          aria-label={t("settingsApp.preferences.shortcuts.filter")}
          onChange={(event) => setFilter(event.currentTarget.value)}
        />
        <span className="settings-row-value">{t("settingsApp.units.shortcuts", { count: lines.length })}</span>
      </div>
      {groups.length === 0 ? <p className="settings-row settings-note">{t("settingsApp.preferences.shortcuts.none")}</p> : null}
      {groups.map((group) => (
        <div key={group.section}>
          <table className="settings-shortcuts">
            <caption className="settings-section-heading settings-shortcuts-caption">{heading(group.section)}</caption>
            <tbody>
              {group.lines.map((line) => (
                <tr key={line.id}>
                  <td>{line.description}</td>
                  <td className="settings-shortcuts-keys">
                    {line.keys.map((key, index) => (
                      <span key={index}>
                        {index > 0 ? ` ${pos("sheet.then")} ` : null}
                        <kbd>{key}</kbd>
                      </span>
                    ))}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          {group.section === "chords" ? (
            <p className="settings-note settings-chord-note">{t("settingsApp.preferences.shortcuts.chordHint")}</p>
          ) : null}
        </div>
      ))}
    </SettingsCard>
  );
}
