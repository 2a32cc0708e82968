// The rows a person ticked on a list. A change of what the list shows (its
// filters, search, category, page) clears the ticks, since an action on rows
// no longer on screen would surprise them, and a toast says so with
// "Restore" to put the same rows back.
//
//   const selection = useListSelection(
//     { status, search, category },                           // what the rows on screen depend on
//     t("kit.lists.selection.filterChanged", { ns: "admin" }), // the page's own sentence
//   );
//   selection.has(id), selection.toggle(id), selection.setAll(ids), selection.ids
import { useCallback, useEffect, useRef, useState } from "react";
import { i18n } from "../../i18n";
import { addToast, dismissToast } from "../../notify/toast-store";

export const SELECTION_CLEARED_KEY = "selection-cleared";

export interface ListSelection<Id> {
  ids: readonly Id[];
  size: number;
  has(id: Id): boolean;
  toggle(id: Id): void;
  /** Ticks exactly these rows (the header box, or the refused rows after a bulk action). */
  setAll(ids: readonly Id[]): void;
  clear(): void;
}

/** A stable text for what the rows depend on; key order does not matter. */
export function scopeKey(scope: unknown): string {
  return JSON.stringify(scope, (_key, value: unknown) =>
    value && typeof value === "object" && !Array.isArray(value)
      ? Object.fromEntries(Object.entries(value as Record<string, unknown>).sort(([a], [b]) => a.localeCompare(b)))
      : value,
  );
}

export function useListSelection<Id>(scope: unknown, clearedText?: string): ListSelection<Id> {
  const [ids, setIds] = useState<readonly Id[]>([]);
  const key = scopeKey(scope);
  const seen = useRef({ key, ids, clearedText });
  const toastId = useRef<string | null>(null);
  useEffect(() => {
    seen.current.ids = ids;
    seen.current.clearedText = clearedText;
  });
  useEffect(() => {
    if (seen.current.key === key) return;
    seen.current.key = key;
    const before = seen.current.ids;
    if (before.length === 0) return;
    setIds([]);
    toastId.current = addToast({
      type: "info",
      title: seen.current.clearedText ?? i18n.t("kit.lists.selection.filterChanged", { ns: "admin" }),
      key: SELECTION_CLEARED_KEY,
      action: { label: i18n.t("kit.lists.selection.restore", { ns: "admin" }), onClick: () => setIds(before) },
    });
  }, [key]);
  // The offer to restore belongs to this list: it goes when the list does.
  useEffect(
    () => () => {
      if (toastId.current) dismissToast(toastId.current);
    },
    [],
  );
  const toggle = useCallback((id: Id) => setIds((was) => (was.includes(id) ? was.filter((at) => at !== id) : [...was, id])), []);
  const setAll = useCallback((next: readonly Id[]) => setIds([...new Set(next)]), []);
  const clear = useCallback(() => setIds([]), []);
  return { ids, size: ids.length, has: (id) => ids.includes(id), toggle, setAll, clear };
}
