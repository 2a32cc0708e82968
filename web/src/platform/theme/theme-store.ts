// The page's theme: light, dark or following the system (default dark), and
// the back office's sidebar look. Kept under "pos_theme", which boot reads
// before the first paint.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";

export type Theme = "light" | "dark" | "system";
// The other values of these two belong to the back office that offers them.
export type SidebarStyle = "flat" | (string & {});
export type SidebarHover = "group" | (string & {});
/** How tall the rows of the back office's tables are. */
export type RowHeight = "compact" | "normal" | "relaxed";

export const THEME_STORE_KEY = "pos_theme";

interface ThemeState {
  theme: Theme;
  sidebarStyle: SidebarStyle;
  sidebarHover: SidebarHover;
  rowHeight: RowHeight;
  setTheme: (theme: Theme) => void;
  setSidebarStyle: (style: SidebarStyle) => void;
  setSidebarHover: (hover: SidebarHover) => void;
  setRowHeight: (height: RowHeight) => void;
}

const darkQuery = () => (typeof window.matchMedia === "function" ? window.matchMedia("(prefers-color-scheme: dark)") : null);

export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  const dark = theme === "dark" || (theme === "system" && (darkQuery()?.matches ?? true));
  root.classList.toggle("dark", dark);
}

/** The back office's sidebar look and table rows, as attributes of the document its styles read. */
export function applyAppearance(
  { sidebarStyle, rowHeight }: Pick<ThemeState, "sidebarStyle" | "rowHeight">,
  root: HTMLElement = document.documentElement,
): void {
  root.dataset.sidebarStyle = sidebarStyle;
  root.dataset.rowHeight = rowHeight;
}

/** The scheme in force, as the document's class says once the theme is applied. */
export function colorScheme(root: HTMLElement = document.documentElement): "dark" | "light" {
  return root.classList.contains("dark") ? "dark" : "light";
}

export const useTheme = create<ThemeState>()(
  persist(
    (set) => ({
      theme: "dark",
      sidebarStyle: "flat",
      sidebarHover: "group",
      rowHeight: "normal",
      setTheme: (theme) => set({ theme }),
      setSidebarStyle: (sidebarStyle) => set({ sidebarStyle }),
      setSidebarHover: (sidebarHover) => set({ sidebarHover }),
      setRowHeight: (rowHeight) => set({ rowHeight }),
    }),
    {
      name: THEME_STORE_KEY,
      version: 1,
      storage: createJSONStorage(() => localStorage),
      partialize: ({ theme, sidebarStyle, sidebarHover, rowHeight }) => ({ theme, sidebarStyle, sidebarHover, rowHeight }),
      migrate: (stored, version) => {
        const state = (stored ?? {}) as Partial<ThemeState>;
        // Before version 1 a "bordered" sidebar existed; it is now the flat one.
        if (version < 1 && state.sidebarStyle === "bordered") state.sidebarStyle = "flat";
        return state as ThemeState;
      },
    },
  ),
);

/** Applies the theme now and on every change, and follows the system's
 *  preference while the theme is "system". */
export function followTheme(): () => void {
  const apply = (state: ThemeState) => {
    applyTheme(state.theme);
    applyAppearance(state);
  };
  apply(useTheme.getState());
  const unsubscribe = useTheme.subscribe(apply);
  const query = darkQuery();
  const onSystemChange = () => {
    if (useTheme.getState().theme === "system") applyTheme("system");
  };
  query?.addEventListener?.("change", onSystemChange);
  return () => {
    unsubscribe();
    query?.removeEventListener?.("change", onSystemChange);
  };
}

export function chooseTheme(theme: Theme): void {
  useTheme.getState().setTheme(theme);
}

/** Light after dark and dark after anything else, as the palette's command switches it. */
export function toggleTheme(): void {
  chooseTheme(useTheme.getState().theme === "dark" ? "light" : "dark");
}
