// The back-office pages seen lately on this machine, newest first, at most
// eight, each with the moment it was seen: the side navigation's panel lists
// them on pages of no workspace (Home) with their ages. Kept in local
// storage under "pos_recently_viewed".
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { neverThrowingStorage, safeLocalStorage } from "../../domain/lib/storage";
import { tabTitle } from "./document-tabs";
import { isTabPath } from "./tabs-store";

export const RECENTLY_VIEWED_KEY = "pos_recently_viewed";
export const MAX_RECENTLY_VIEWED = 8;

export interface RecentlyViewed {
  path: string;
  title: string;
  /** When it was seen, in milliseconds since the epoch. */
  at: number;
}

interface RecentlyViewedState {
  entries: RecentlyViewed[];
  visit(entry: RecentlyViewed): void;
}

/** The list after a visit: the page already on top stays as it is; any other moves to the top. */
export function withVisit(entries: readonly RecentlyViewed[], entry: RecentlyViewed): readonly RecentlyViewed[] {
  if (entries[0]?.path === entry.path) return entries;
  return [entry, ...entries.filter((seen) => seen.path !== entry.path)].slice(0, MAX_RECENTLY_VIEWED);
}

function readEntries(stored: unknown): RecentlyViewed[] {
  const list = (stored as { entries?: unknown } | null)?.entries;
  if (!Array.isArray(list)) return [];
  return list
    .filter((entry: unknown): entry is RecentlyViewed => {
      const e = entry as Partial<RecentlyViewed> | null | undefined;
      return typeof e?.path === "string" && typeof e.title === "string" && Number.isFinite(e.at);
    })
    .slice(0, MAX_RECENTLY_VIEWED);
}

export const useRecentlyViewed = create<RecentlyViewedState>()(
  persist(
    (set) => ({
      entries: [],
      visit: (entry) =>
        set((state) => {
          const entries = withVisit(state.entries, entry);
          return entries === state.entries ? state : { entries: [...entries] };
        }),
    }),
    {
      name: RECENTLY_VIEWED_KEY,
      storage: createJSONStorage(() => neverThrowingStorage(safeLocalStorage)),
      partialize: ({ entries }) => ({ entries }),
      // A hand-edited or damaged list loads as what is readable of it.
      merge: (stored, current) => ({ ...current, entries: readEntries(stored) }),
    },
  ),
);

/** Records each back-office page shown, under the title its document tab
 *  would carry. Home is left out: it is where the list is read. */
export function useRecordVisit(path: string): void {
  const { t } = useTranslation("pos");
  useEffect(() => {
    if (path === "/home" || !isTabPath(path)) return;
    useRecentlyViewed.getState().visit({ path, title: tabTitle(path, t), at: Date.now() });
  }, [path, t]);
}
