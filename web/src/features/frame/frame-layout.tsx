// The frame of every signed-in page of the till's and the back office's
// areas: the window chrome row across the top (the back office's document
// tabs in it), the side navigation on the start side, the top bar above the
// page (with the banner of a till that cannot sell offline under it), the
// command palette (Ctrl+K, or the sidebar's search) and the shortcut sheet
// (the in-page event "pos:show-shortcuts"). The palette and the sheet load
// with their first opening.
import { useQuery } from "@tanstack/react-query";
import { useLocation, useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLazyPart } from "../../platform/boot/lazy-part";

import { usePage } from "../../platform/session/page-objects";
import { requestSignOut } from "../../platform/session/sign-out";
import { useTillSession } from "../../platform/session/till-session";
import { lazyModule } from "../../platform/shell/lazy";
import { isDesktopApple } from "../../platform/shell/platform";
import { TILL_CHORDS, TILL_SHORTCUTS } from "../../domain/till-core/shortcuts";
import { useBusHandler } from "../../platform/bus/use-bus";
import { KeyboardSwitch } from "./osk/keyboard-switch";
import { CannotSellBanner } from "./top-bar/cannot-sell-banner";
import { useTillTopBarInputs } from "./top-bar/till-inputs";
import { TopBar } from "./top-bar/top-bar";
import { ChromeRow } from "./chrome-row";
import { DocumentTabs } from "./document-tabs";
import { framedPath } from "./framed-paths";
import { inAdminArea, waitingOrdersCount } from "./nav-model";
import { useRecordVisit } from "./recently-viewed";
import { SideNavigation, useSidebarMode } from "./side-navigation";
import { useSidebar } from "./sidebar-store";
import "./frame.css";
import { openOrdersQuery } from "../../platform/server/queries";

const loadPalette = lazyModule(() => import("./palette/command-palette"));
const loadSheet = lazyModule(() => import("./palette/shortcut-sheet"));
const TILL_SHEET_CHORDS = TILL_CHORDS.filter((chord) => chord.atTill);

/** Ctrl+K (⌘K on Apple keyboards) by the key's place as well, so that it works under an Arabic layout. */
function isPaletteKey(event: KeyboardEvent): boolean {
  const letter = event.key.toLowerCase() === "k" || event.code === "KeyK";
  return letter && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey;
}

function usePaletteKey(toggle: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isPaletteKey(event)) return;
      event.preventDefault();
      toggle();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [toggle]);
}

/** The register's open orders, read under the key the order strip reloads, while a shift is open at this till. */
function useWaitingOrders(registerId: string | null, enabled: boolean): number {
  const page = usePage();
  const orders = useQuery({
    ...openOrdersQuery(page.server, registerId ?? ""),
    enabled: enabled && registerId !== null,
  });
  return enabled ? waitingOrdersCount(orders.data) : 0;
}

export function FrameLayout({ children }: { children: ReactNode }) {
  const path = useLocation({ select: (location) => location.pathname });
  // The frame's texts come with the areas' ("pos"), which their routes load
  // anyway: it waits for them rather than show their keys.
  const { ready } = useTranslation("pos", { useSuspense: false });
  if (!framedPath(path)) return <>{children}</>;
  return ready ? <Frame>{children}</Frame> : null;
}

function Frame({ children }: { children: ReactNode }) {
  const { t } = useTranslation("pos");
  const path = useLocation({ select: (location) => location.pathname });
  const page = usePage();
  const navigate = useNavigate();
  const user = page.session((state) => state.user);
  const web = page.session((state) => state.sessionType) === "web";
  const registerId = useTillSession((state) => state.registerId);
  const shiftId = useTillSession((state) => state.shiftId);
  const mobileOpen = useSidebar((state) => state.mobileOpen);
  const till = useTillTopBarInputs();
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [sheetOpen, setSheetOpen] = useState(false);
  const togglePalette = useCallback(() => setPaletteOpen((open) => !open), []);
  usePaletteKey(togglePalette);
  useBusHandler("pos:show-shortcuts", () => setSheetOpen(true));
  const Palette = useLazyPart(loadPalette, paletteOpen);
  const Sheet = useLazyPart(loadSheet, sheetOpen);
  const closeSheet = useCallback(() => setSheetOpen(false), []);
  const hasOpenShift = shiftId !== null;
  const mode = useSidebarMode(path);
  // Only the till's menu shows it.
  const openOrdersCount = useWaitingOrders(registerId, !web && hasOpenShift && mode === "pos");
  // The till layout takes the palette's page changes on its screens; the back office has only this frame to take them.
  useBusHandler("pos:navigate", (detail) => {
    if (inAdminArea(path)) void navigate({ to: detail.path } as never);
  });
  // The open-shift panel is the till's sale page while no shift is open.
  const openShift = web ? undefined : () => void navigate({ to: "/sale" });
  useRecordVisit(path);
  const navigation = (sheet: boolean) => (
    <SideNavigation
      sheet={sheet}
      user={user}
      web={web}
      hasOpenShift={hasOpenShift}
      openOrdersCount={openOrdersCount}
      onOpenShift={openShift}
      onEndShift={web ? undefined : () => useTillSession.setState({ shiftCloseRequested: true })}
      onCommandPaletteOpen={() => setPaletteOpen(true)}
      onLock={() => page.session.getState().lockScreen()}
      onLogout={requestSignOut}
    />
  );
  return (
    <div className="frame">
      <ChromeRow backOffice={mode === "admin"}>{mode === "admin" ? <DocumentTabs /> : null}</ChromeRow>
      <div className="frame-body">
        <div className="frame-side">{navigation(false)}</div>
        {mobileOpen ? (
          <div
            className="frame-sheet-overlay"
            onPointerDown={(event) => event.target === event.currentTarget && useSidebar.getState().setMobileOpen(false)}
          >
            <div className={`frame-sheet${isDesktopApple() ? " is-apple" : ""}`} role="dialog" aria-label={t("frame.sidebar.sheet")}>
              {navigation(true)}
            </div>
          </div>
        ) : null}
        <div className="frame-main">
          <TopBar
            registerName={till.registerName ?? t("frame.topBar.register")}
            shiftStatus={hasOpenShift ? "open" : registerId ? "closed" : "none"}
            hideRegisterStatus={web}
            onOpenShift={openShift}
            onOpenCalculator={till.onOpenCalculator ?? undefined}
            offlineStanding={till.offlineStanding ?? undefined}
            keyboardSwitch={web ? null : <KeyboardSwitch />}
          />
          <CannotSellBanner standing={till.offlineStanding ?? undefined} />
          <main className="frame-page">{children}</main>
        </div>
      </div>
      {Palette ? <Palette.CommandPalette open={paletteOpen} onOpenChange={setPaletteOpen} /> : null}
      {Sheet ? <Sheet.ShortcutSheet open={sheetOpen} onClose={closeSheet} shortcuts={TILL_SHORTCUTS} chords={TILL_SHEET_CHORDS} /> : null}
    </div>
  );
}
