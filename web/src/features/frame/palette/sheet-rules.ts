// Which shortcuts and chords the shortcut sheet lists for a filter, grouped
// by category in the order the categories first occur.
import type { ChordDef, ShortcutDef } from "../../../domain/till-core/shortcuts";

export interface SheetGroup {
  category: ShortcutDef["category"];
  shortcuts: ShortcutDef[];
}

const contains = (text: string, filter: string) => text.toLowerCase().includes(filter);

export function sheetGroups(
  defs: readonly ShortcutDef[],
  filter: string,
  describe: (def: ShortcutDef) => string,
  keyText: (def: ShortcutDef) => string,
): SheetGroup[] {
  const wanted = filter.trim().toLowerCase();
  const groups: SheetGroup[] = [];
  for (const def of defs) {
    if (wanted && !contains(describe(def), wanted) && !contains(keyText(def), wanted)) continue;
    let group = groups.find((entry) => entry.category === def.category);
    if (!group) groups.push((group = { category: def.category, shortcuts: [] }));
    group.shortcuts.push(def);
  }
  return groups;
}

export function sheetChords(chords: readonly ChordDef[], filter: string, describe: (chord: ChordDef) => string): ChordDef[] {
  const wanted = filter.trim().toLowerCase();
  return chords.filter((chord) => !wanted || contains(describe(chord), wanted) || contains(`${chord.first} ${chord.second}`, wanted));
}

/** The palette's own section shows unfiltered, or for a filter inside "command palette" or its shortcut. */
export function showsPaletteSection(filter: string, paletteShortcut: string): boolean {
  const wanted = filter.trim().toLowerCase();
  return !wanted || "command palette".includes(wanted) || paletteShortcut.toLowerCase().includes(wanted);
}
