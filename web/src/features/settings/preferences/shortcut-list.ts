// The read-only list of keyboard shortcuts on the Preferences page: the sale,
// navigation and general shortcuts, the command palette's search modes and
// the two-key chords, each with the words it is found by. The filter matches
// the description or the key text, in any case.

export type ShortcutSection = "Sale" | "Navigation" | "General" | "palette" | "chords";

export interface ShortcutLine {
  id: string;
  section: ShortcutSection;
  description: string;
  /** The keys pressed one after another (a chord has two). */
  keys: string[];
}

export function filterShortcuts(lines: readonly ShortcutLine[], filter: string): ShortcutLine[] {
  const wanted = filter.trim().toLowerCase();
  if (wanted === "") return [...lines];
  return lines.filter((line) => line.description.toLowerCase().includes(wanted) || line.keys.join(" ").toLowerCase().includes(wanted));
}

/** The lines by section, in the order the sections first occur. */
export function bySection(lines: readonly ShortcutLine[]): { section: ShortcutSection; lines: ShortcutLine[] }[] {
  const out: { section: ShortcutSection; lines: ShortcutLine[] }[] = [];
  for (const line of lines) {
    let group = out.find((entry) => entry.section === line.section);
    if (!group) out.push((group = { section: line.section, lines: [] }));
    group.lines.push(line);
  }
  return out;
}
