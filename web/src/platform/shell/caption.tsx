// The window caption that the page draws where the till's window has no
// system title bar (Windows and Apple systems). A drag region across the top;
// on Windows it carries the window buttons, on Apple systems it stays empty
// so the system's own buttons show through the overlay title bar.
import { useEffect, type MouseEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { raiseOpenAbout } from "./open-about";
import { useChromeRows } from "./chrome-rows";
import { hasCustomCaption, isDesktopWindows } from "./platform";
import {
  captionDoubleClick,
  closeWindow,
  minimizeWindow,
  onWindowResized,
  refreshWindowFlags,
  restoreFullscreenOnce,
  startWindowDrag,
  toggleFullscreen,
  toggleMaximizeWindow,
  useWindowFlags,
} from "./window";

export const CAPTION_HEIGHT_PX = 40;

/** On Windows, F11 switches full screen anywhere in the page. */
export function useFullscreenKey(enabled: boolean): void {
  useEffect(() => {
    if (!enabled) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "F11") return;
      event.preventDefault();
      // A held key would flip the window back and forth.
      if (!event.repeat) void toggleFullscreen();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [enabled]);
}

function onCaptionMouseDown(event: MouseEvent<HTMLElement>): void {
  if (event.button !== 0) return;
  if ((event.target as Element).closest("button")) return;
  if (event.detail === 2) void captionDoubleClick();
  else void startWindowDrag();
}

export function WindowCaption() {
  const rows = useChromeRows((state) => state.mounted);
  const windows = isDesktopWindows();
  useFullscreenKey(windows);
  if (!hasCustomCaption() || rows > 0) return null;
  return <CaptionBar>{windows ? <WindowButtons /> : null}</CaptionBar>;
}

/** The bar itself; the lock screen's cover draws its own copy above itself. */
export function CaptionBar({ children }: { children?: ReactNode }) {
  return (
    <div
      className="window-caption"
      data-window-caption=""
      data-drag-region=""
      role="banner"
      style={{ height: CAPTION_HEIGHT_PX }}
      onMouseDown={onCaptionMouseDown}
    >
      {children}
    </div>
  );
}

/** The Windows buttons, shared by the caption bar and the chrome row. */
export function WindowButtons() {
  const { t } = useTranslation("nav");
  const { maximized, fullscreen } = useWindowFlags();
  useEffect(() => {
    const stop = onWindowResized(() => void refreshWindowFlags());
    void restoreFullscreenOnce();
    return stop;
  }, []);
  return (
    <div className="window-buttons">
      <CaptionButton label={t("caption.about")} onClick={raiseOpenAbout} glyph="about" />
      <CaptionButton
        label={t(fullscreen ? "caption.exitFullscreen" : "caption.fullscreen")}
        onClick={() => void toggleFullscreen()}
        glyph={fullscreen ? "exit-fullscreen" : "fullscreen"}
      />
      {fullscreen ? null : (
        <>
          <CaptionButton label={t("caption.minimize")} onClick={() => void minimizeWindow()} glyph="minimize" />
          <CaptionButton
            label={t(maximized ? "caption.restore" : "caption.maximize")}
            onClick={() => void toggleMaximizeWindow()}
            glyph={maximized ? "restore" : "maximize"}
          />
        </>
      )}
      <CaptionButton label={t("caption.close")} onClick={() => void closeWindow()} glyph="close" danger />
    </div>
  );
}

type Glyph = "about" | "fullscreen" | "exit-fullscreen" | "minimize" | "maximize" | "restore" | "close";

const glyphPaths: Record<Glyph, string> = {
  about: "M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13ZM8 7v4.5M8 4.5v.5",
  fullscreen: "M2 6V2h4M10 2h4v4M14 10v4h-4M6 14H2v-4",
  "exit-fullscreen": "M6 2v4H2M14 6h-4V2M10 14v-4h4M2 10h4v4",
  minimize: "M3 8h10",
  maximize: "M3.5 3.5h9v9h-9z",
  restore: "M5.5 3.5h7v7M3.5 5.5h7v7h-7z",
  close: "M3.5 3.5l9 9M12.5 3.5l-9 9",
};

function CaptionButton(props: { label: string; onClick: () => void; glyph: Glyph; danger?: boolean }) {
  return (
    <button
      type="button"
      className={props.danger ? "caption-button caption-button-danger" : "caption-button"}
      aria-label={props.label}
      title={props.label}
      onClick={props.onClick}
    >
      <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
        <path d={glyphPaths[props.glyph]} fill="none" stroke="currentColor" strokeWidth="1.2" />
      </svg>
    </button>
  );
}
