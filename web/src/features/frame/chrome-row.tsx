// The window chrome row above the pages: drawn when the page draws its own
// caption or the row has content (the back office's document tabs). Its
// leading part is as wide as the sidebar below it; on Windows the caption
// buttons end it, and while it is mounted the stand-alone caption stays away.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { WindowButtons } from "../../platform/shell/caption";
import { useChromeRowMounted } from "../../platform/shell/chrome-rows";
import { hasCustomCaption, isDesktopApple, isDesktopWindows } from "../../platform/shell/platform";
import { SIDEBAR_WIDTH_REM, useSidebar } from "./sidebar-store";

export interface ChromeRowProps {
  children?: ReactNode;
  backOffice?: boolean;
  railWidthRem?: number;
  railFrom?: "md" | "lg";
}

/** The leading part's width in rem: the sidebar's, less the room Apple's window buttons take. */
export function chromeLeadRem(sidebarRem: number, apple: boolean): number {
  return Math.max(7.5, 0.5 + sidebarRem + 0.5 - (apple ? 4.75 : 0.5));
}

export function ChromeRow({ children, backOffice = false, railWidthRem, railFrom = "md" }: ChromeRowProps) {
  const custom = hasCustomCaption();
  return custom || children ? (
    <ChromeRowDrawn custom={custom} backOffice={backOffice} railWidthRem={railWidthRem} railFrom={railFrom}>
      {children}
    </ChromeRowDrawn>
  ) : null;
}

function ChromeRowDrawn({ children, custom, backOffice, railWidthRem, railFrom }: ChromeRowProps & { custom: boolean }) {
  const { t } = useTranslation("pos");
  const collapsed = useSidebar((state) => state.collapsed);
  const apple = isDesktopApple();
  useChromeRowMounted();
  const sidebar =
    railWidthRem ?? (collapsed ? SIDEBAR_WIDTH_REM.collapsed : backOffice ? SIDEBAR_WIDTH_REM.backOffice : SIDEBAR_WIDTH_REM.till);
  const lead = chromeLeadRem(sidebar, apple);
  return (
    <div className={`chrome-row${apple ? " is-apple" : ""}`} {...(custom ? { "data-drag-region": "" } : {})}>
      <div className={`chrome-row-lead from-${railFrom}`} style={{ inlineSize: `${lead}rem` }} />
      <div className="chrome-row-content">{children}</div>
      {backOffice ? <span className="chrome-row-admin">● {t("palette.tag.admin")}</span> : null}
      {isDesktopWindows() ? <WindowButtons /> : null}
    </div>
  );
}
