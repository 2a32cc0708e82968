// The back office's document tabs: the pages a person has open side by side
// in the chrome row, kept for the machine under "pos_tabs". Only back-office
// pages outside the settings area are kept; the rest are dropped on loading.
import { useEffect } from "react";
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { neverThrowingStorage, safeLocalStorage } from "../../domain/lib/storage";
import { BACK_OFFICE_PATHS } from "../../platform/navigation/paths";
import { pathIsWithin } from "../../platform/navigation/till-navigation";

export const TABS_STORE_KEY = "pos_tabs";

export interface DocumentTab {
  id: string;
  path: string;
  title: string;
  documentLabel: string | null;
}

interface TabsFields {
  tabs: DocumentTab[];
  activeId: string | null;
}

export interface TabsState extends TabsFields {
  open(path: string, title: string): string;
  activate(id: string): void;
  /** Answers the path to go to when the closed tab was the active one. */
  close(id: string): string | null;
  track(path: string, title: string): void;
  setDocumentLabel(label: string | null): void;
  move(from: number, to: number): void;
  closeOthers(id: string): void;
  dropStale(): void;
}

let counter = 0;
const newId = () => `t${Date.now()}-${(counter += 1)}`;
const bare = (path: string) => path.split("?")[0]!;

const BACK_OFFICE_BASES = BACK_OFFICE_PATHS.map((path) => path.replace(/\/\$[^/]+.*$/, ""));

/** A back-office page outside the settings area: the only pages tabs keep. */
export function isTabPath(path: string): boolean {
  const at = bare(path);
  return !pathIsWithin(at, "/settings") && BACK_OFFICE_BASES.some((base) => pathIsWithin(at, base));
}

export function withoutStale({ tabs, activeId }: TabsFields): TabsFields {
  const kept = tabs.filter((tab) => isTabPath(tab.path));
  return { tabs: kept, activeId: kept.some((tab) => tab.id === activeId) ? activeId : null };
}

/** The document label a page names itself by: its trimmed non-empty parts joined by " · ", or null. */
export function documentLabel(parts: readonly (string | null | undefined)[]): string | null {
  const kept = parts.map((part) => part?.trim() ?? "").filter(Boolean);
  return kept.length ? kept.join(" · ") : null;
}

/**
 * Names the document a page shows on its tab, from its parts (a customer's
 * name, a document number…); parts still loading may be null.
 */
export function useDocumentLabel(...parts: (string | null | undefined)[]): void {
  const label = documentLabel(parts);
  useEffect(() => {
    useTabs.getState().setDocumentLabel(label);
  }, [label]);
}

export const useTabs = create<TabsState>()(
  persist(
    (set, get) => ({
      tabs: [],
      activeId: null,
      open: (path, title) => {
        const tab = { id: newId(), path, title, documentLabel: null };
        set((state) => ({ tabs: [...state.tabs, tab], activeId: tab.id }));
        return tab.id;
      },
      activate: (id) => {
        if (get().tabs.some((tab) => tab.id === id)) set({ activeId: id });
      },
      close: (id) => {
        const { tabs, activeId } = get();
        const at = tabs.findIndex((tab) => tab.id === id);
        if (at < 0) return null;
        const rest = tabs.filter((tab) => tab.id !== id);
        if (id !== activeId) {
          set({ tabs: rest });
          return null;
        }
        const next = rest[at] ?? rest[rest.length - 1] ?? null;
        set({ tabs: rest, activeId: next?.id ?? null });
        return next?.path ?? null;
      },
      track: (path, title) =>
        set((state) => ({
          tabs: state.tabs.map((tab) =>
            tab.id !== state.activeId
              ? tab
              : { ...tab, path, title, documentLabel: bare(tab.path) === bare(path) ? tab.documentLabel : null },
          ),
        })),
      setDocumentLabel: (label) =>
        set((state) => ({ tabs: state.tabs.map((tab) => (tab.id === state.activeId ? { ...tab, documentLabel: label } : tab)) })),
      move: (from, to) =>
        set((state) => {
          if (from < 0 || to < 0 || from >= state.tabs.length || to >= state.tabs.length) return state;
          const tabs = [...state.tabs];
          tabs.splice(to, 0, tabs.splice(from, 1)[0]!);
          return { tabs };
        }),
      closeOthers: (id) =>
        set((state) =>
          state.tabs.some((tab) => tab.id === id) ? { tabs: state.tabs.filter((tab) => tab.id === id), activeId: id } : state,
        ),
      dropStale: () => set((state) => withoutStale(state)),
    }),
    {
      name: TABS_STORE_KEY,
      version: 2,
      storage: createJSONStorage(() => neverThrowingStorage(safeLocalStorage)),
      partialize: ({ tabs, activeId }) => ({ tabs, activeId }),
      migrate: (stored) => stored as TabsState,
      merge: (stored, current) => {
        const fields = (stored ?? {}) as Partial<TabsFields>;
        const tabs = Array.isArray(fields.tabs) ? fields.tabs.filter((tab) => tab && typeof tab.path === "string") : [];
        return { ...current, ...withoutStale({ tabs, activeId: typeof fields.activeId === "string" ? fields.activeId : null }) };
      },
    },
  ),
);
