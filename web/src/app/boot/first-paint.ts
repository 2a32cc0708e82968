// What the document must carry before the first paint, so the first frame is
// already in the right theme and direction: dark unless a light theme was
// chosen, right to left when the till speaks Arabic.
import { persistedState } from "../../domain/lib/storage";

export const THEME_KEY = "pos_theme";
export const LOCALE_KEY = "pos_locale";

export interface PaintEnvironment {
  root: HTMLElement;
  storage: Storage | undefined;
  prefersDark: () => boolean;
}

export function applyThemeBeforePaint({ root, storage, prefersDark }: PaintEnvironment): void {
  const theme = persistedState(storage, THEME_KEY)?.theme;
  const dark = theme === "light" ? false : theme === "system" ? prefersDark() : true;
  root.classList.toggle("dark", dark);
}

/** The shell's title bar is an overlay on Apple systems; the page makes room. */
export function markOverlayTitleBar(root: HTMLElement, desktopApple: boolean): void {
  if (desktopApple) root.dataset.titlebar = "overlay";
}

export function applyDirectionBeforePaint({ root, storage }: Pick<PaintEnvironment, "root" | "storage">): void {
  if (persistedState(storage, LOCALE_KEY)?.locale !== "ar") return;
  root.lang = "ar";
  root.dir = "rtl";
}
