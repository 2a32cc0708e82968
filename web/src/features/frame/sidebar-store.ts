// The sidebar's state, shared by the side navigation, the top bar and the
// palette: folded or not, which menu pages outside both areas show, folded
// groups, the person's pinned pages and workspaces. Kept for the machine
// under "pos_sidebar"; the narrow screens' sheet lives only with the page.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { neverThrowingStorage, safeLocalStorage } from "../../domain/lib/storage";

export const SIDEBAR_STORE_KEY = "pos_sidebar";
export const SIDEBAR_VERSION = 6;
export const MAX_PINS = 5;

export type SidebarMode = "pos" | "admin";
export type PinAnswer = { ok: true; reason?: "exists" } | { ok: false; reason: "limit" };

export interface SidebarFields {
  collapsed: boolean;
  preferredMode: SidebarMode;
  expandedSections: Record<string, boolean>;
  pinnedPaths: string[];
  focusedWorkspace: string | null;
  favoriteWorkspaces: string[];
}

export interface SidebarState extends SidebarFields {
  mobileOpen: boolean;
  toggleCollapsed(): void;
  setMobileOpen(open: boolean): void;
  setPreferredMode(mode: SidebarMode): void;
  toggleSection(key: string): void;
  pinPath(path: string): PinAnswer;
  unpinPath(path: string): void;
  isPinned(path: string): boolean;
  reorderPinned(paths: string[]): void;
  setFocusedWorkspace(key: string | null): void;
  toggleFavoriteWorkspace(key: string): void;
  reorderFavoriteWorkspaces(keys: string[]): void;
}

const defaultSections = (): Record<string, boolean> => ({
  commerce: true,
  inventoryAndSupply: true,
  customers: true,
  operations: true,
  settings: true,
});

export const SIDEBAR_DEFAULTS: SidebarFields = {
  collapsed: false,
  preferredMode: "pos",
  expandedSections: defaultSections(),
  pinnedPaths: [],
  focusedWorkspace: null,
  favoriteWorkspaces: [],
};

// Folding keys before version 2, and where each went.
const OLD_SECTIONS = ["pos", "admin", "inventory", "crm", "supplyChain", "finance", "integrations", "posManagement", "system"];

function textList(value: unknown): string[] | null {
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : null;
}

function carriedSections(old: unknown): Record<string, boolean> {
  const sections = defaultSections();
  if (!old || typeof old !== "object") return sections;
  for (const [key, open] of Object.entries(old as Record<string, unknown>)) {
    if (typeof open !== "boolean") continue;
    if (key === "inventory") sections.inventoryAndSupply = open;
    else if (!OLD_SECTIONS.includes(key)) sections[key] = open;
  }
  return sections;
}

/** A stored state of any earlier version brought forward; fields it lacks take their defaults. */
export function migrateSidebar(stored: unknown, version: number): SidebarFields {
  const state = { ...((stored && typeof stored === "object" ? stored : {}) as Record<string, unknown>) };
  if (version < 2) {
    state.expandedSections = carriedSections(state.expandedSections);
    state.pinnedPaths = textList(state.pinnedPaths) ?? [];
    if (state.preferredMode !== "admin") state.preferredMode = "pos";
  }
  delete state.adminPanelVisible;
  if (typeof state.focusedWorkspace !== "string") state.focusedWorkspace = null;
  return readSidebarFields(state);
}

function readSidebarFields(state: Record<string, unknown>): SidebarFields {
  const sections = state.expandedSections;
  return {
    collapsed: state.collapsed === true,
    preferredMode: state.preferredMode === "admin" ? "admin" : "pos",
    expandedSections: sections && typeof sections === "object" ? (sections as Record<string, boolean>) : defaultSections(),
    pinnedPaths: (textList(state.pinnedPaths) ?? []).slice(0, MAX_PINS),
    focusedWorkspace: typeof state.focusedWorkspace === "string" ? state.focusedWorkspace : null,
    favoriteWorkspaces: textList(state.favoriteWorkspaces) ?? [],
  };
}

export const useSidebar = create<SidebarState>()(
  persist(
    (set, get) => ({
      ...SIDEBAR_DEFAULTS,
      mobileOpen: false,
      toggleCollapsed: () => set((state) => ({ collapsed: !state.collapsed })),
      setMobileOpen: (mobileOpen) => set({ mobileOpen }),
      setPreferredMode: (preferredMode) => set({ preferredMode }),
      toggleSection: (key) =>
        set((state) => ({ expandedSections: { ...state.expandedSections, [key]: state.expandedSections[key] === false } })),
      pinPath: (path) => {
        const pinned = get().pinnedPaths;
        if (pinned.includes(path)) return { ok: true, reason: "exists" };
        if (pinned.length >= MAX_PINS) return { ok: false, reason: "limit" };
        set({ pinnedPaths: [...pinned, path] });
        return { ok: true };
      },
      unpinPath: (path) => set((state) => ({ pinnedPaths: state.pinnedPaths.filter((entry) => entry !== path) })),
      isPinned: (path) => get().pinnedPaths.includes(path),
      reorderPinned: (paths) => set({ pinnedPaths: paths.slice(0, MAX_PINS) }),
      setFocusedWorkspace: (focusedWorkspace) => set({ focusedWorkspace }),
      toggleFavoriteWorkspace: (key) =>
        set((state) => ({
          favoriteWorkspaces: state.favoriteWorkspaces.includes(key)
            ? state.favoriteWorkspaces.filter((entry) => entry !== key)
            : [...state.favoriteWorkspaces, key],
        })),
      reorderFavoriteWorkspaces: (favoriteWorkspaces) => set({ favoriteWorkspaces }),
    }),
    {
      name: SIDEBAR_STORE_KEY,
      version: SIDEBAR_VERSION,
      storage: createJSONStorage(() => neverThrowingStorage(safeLocalStorage)),
      partialize: ({ collapsed, preferredMode, expandedSections, pinnedPaths, focusedWorkspace, favoriteWorkspaces }) => ({
        collapsed,
        preferredMode,
        expandedSections,
        pinnedPaths,
        focusedWorkspace,
        favoriteWorkspaces,
      }),
      migrate: (stored, version) => migrateSidebar(stored, version) as SidebarState,
      // A list stored longer than the limit, by any version, loads cut.
      merge: (stored, current) => ({ ...current, ...readSidebarFields({ ...current, ...(stored as object) }) }),
    },
  ),
);

/** Rail widths in rem. */
export const SIDEBAR_WIDTH_REM = { rail: 3.5, panel: 11.5, backOffice: 15, till: 15, collapsed: 3.5 } as const;

const withFolds = (sections: Record<string, boolean>, keys: readonly string[], open: string | null) => {
  const next = { ...sections };
  for (const key of keys) next[key] = key === open;
  return next;
};

/** Folds every group named: the floating sidebar opens with all of them folded. */
export function foldSections(keys: readonly string[]): void {
  useSidebar.setState((state) => ({ expandedSections: withFolds(state.expandedSections, keys, null) }));
}

/** Unfolds one group and folds the others named: the list form keeps one group unfolded. */
export function unfoldOnly(key: string, keys: readonly string[]): void {
  useSidebar.setState((state) => ({ expandedSections: withFolds(state.expandedSections, keys, key) }));
}

/** Folds the side panel to its rail, or opens it again: the till's key for it. */
export function toggleSidePanel(): void {
  useSidebar.getState().toggleCollapsed();
}
