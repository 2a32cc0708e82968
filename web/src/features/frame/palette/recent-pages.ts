// The till pages opened lately in this browser tab, newest first, at most
// ten: the till layout adds one each time it shows a page it knows, and the
// palette lists them under "Recent".
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { neverThrowingStorage, safeSessionStorage } from "../../../domain/lib/storage";
import { pathIsWithin, tillNavigation } from "../../../platform/navigation/till-navigation";
import { tillLabelKey } from "./palette-entries";

export const RECENT_PAGES_KEY = "pos_recent_pages";
export const MAX_RECENT_PAGES = 10;

export interface RecentPage {
  path: string;
  label: string;
}

interface RecentPagesState {
  pages: RecentPage[];
  addPage(page: RecentPage): void;
}

export function withRecentPage(pages: readonly RecentPage[], page: RecentPage): RecentPage[] {
  return [page, ...pages.filter((entry) => entry.path !== page.path)].slice(0, MAX_RECENT_PAGES);
}

export const useRecentPages = create<RecentPagesState>()(
  persist(
    (set) => ({
      pages: [],
      addPage: (page) => set((state) => ({ pages: withRecentPage(state.pages, page) })),
    }),
    {
      name: RECENT_PAGES_KEY,
      storage: createJSONStorage(() => neverThrowingStorage(safeSessionStorage)),
      partialize: ({ pages }) => ({ pages }),
    },
  ),
);

/** The till page a path shows, if it is one of the till's navigation. */
export function tillPageOf(path: string): string | null {
  return tillNavigation.find((page) => pathIsWithin(path, page.path))?.path ?? null;
}

/** Records the till page shown, under its name in the language of now. */
export function useRecordTillPage(path: string): void {
  const { t } = useTranslation("pos");
  const page = tillPageOf(path);
  useEffect(() => {
    if (page) useRecentPages.getState().addPage({ path: page, label: t(tillLabelKey(page)) });
  }, [page, t]);
}
