// The settings pages the palette can send a person to: the pages of the
// settings catalogue that the navigation does not list already, each offered
// when the person may see at least one of its rows, and found by its name,
// the names of those rows, the word for settings and its path.
import {
  settingsItems,
  SETTINGS_TITLE_KEY,
  visibleRows,
  type SettingsItem,
  type SettingsViewer,
} from "../../../platform/settings/catalogue";
import { paletteEntries } from "./palette-entries";

const navigationPaths = new Set(paletteEntries.map((entry) => entry.path));

/** The pages the settings group may show, whoever looks. */
export const paletteSettingsItems: readonly SettingsItem[] = settingsItems.filter((item) => !navigationPaths.has(item.path));

export interface SettingsEntry {
  item: SettingsItem;
  /** What the entry is found by. */
  texts: string[];
}

/** The settings pages the viewer is offered, with their search texts; `text` reads a key of the "admin" namespace. */
export function settingsEntries(viewer: SettingsViewer, text: (key: string) => string): SettingsEntry[] {
  return paletteSettingsItems.flatMap((item) => {
    const rows = visibleRows(item, viewer);
    if (rows.length === 0) return [];
    return [{ item, texts: [text(item.labelKey), ...rows.map((row) => text(row.labelKey)), text(SETTINGS_TITLE_KEY), item.path] }];
  });
}
