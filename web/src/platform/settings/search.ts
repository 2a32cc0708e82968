// The settings rail's search: a page matches when its own name, or the name
// and description of one of the rows the person sees, joined by a blank,
// holds what was typed, both compared as normaliseSearchText reads them.
import { visibleRows, type SettingsGroup, type SettingsViewer } from "./catalogue";
import { normaliseSearchText } from "./search-text";

/** The groups and pages that match `query`; `text` reads a key of the "admin" namespace. */
export function searchSettings(
  groups: readonly SettingsGroup[],
  query: string,
  viewer: SettingsViewer,
  text: (key: string) => string,
): SettingsGroup[] {
  const wanted = normaliseSearchText(query);
  if (wanted === "") return [...groups];
  const holds = (candidate: string) => normaliseSearchText(candidate).includes(wanted);
  return groups.flatMap((entry) => {
    const items = entry.items.filter(
      (page) => holds(text(page.labelKey)) || visibleRows(page, viewer).some((row) => holds(`${text(row.labelKey)} ${text(row.descKey)}`)),
    );
    return items.length > 0 ? [{ ...entry, items }] : [];
  });
}

/** Whether the page at `itemPath` is the one showing at `current` (itself or one of its sub-pages). */
export function isCurrentItem(itemPath: string, current: string): boolean {
  return current === itemPath || current.startsWith(`${itemPath}/`);
}
