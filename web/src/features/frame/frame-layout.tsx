// The frame of every signed-in page of the till's and the back office's
// areas: the window chrome row across the top (in the back office: back,
// forward, the recently viewed pages and the document tabs), the side
// navigation on the start side, the top bar above the page (with the banner
// of a till that cannot sell offline under it), in the back office the
// section tabs under it, its keyboard and the assistant panel's slot, the
// command palette (Ctrl+K, or the sidebar's search) and the shortcut sheet
// (the in-page event "pos:show-shortcuts"). The palette and the sheet load
// with their first opening.
import { useQuery } from "@tanstack/react-query";
import { useLocation, useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { useLazyPart } from "../../platform/boot/lazy-part";

import { usePage } from "../../platform/session/page-objects";
import { requestSignOut } from "../../platform/session/sign-out";
import { requestShiftClose, useTillSession } from "../../platform/session/till-session";
import { lazyModule } from "../../platform/shell/lazy";
import { isDesktopApple } from "../../platform/shell/platform";
import { TILL_CHORDS, TILL_SHORTCUTS } from "../../domain/till-core/shortcuts";
import { useBusHandler } from "../../platform/bus/use-bus";
import { useModuleCheck } from "../../platform/access/modules";
import type { PermissionHolder } from "../../domain/account/permissions";
import { backOfficeShortcuts, numberedPages, offeredChords } from "./back-office-keys";
import { useBackOfficeKeyboard } from "./back-office-keyboard";
import { ChromeHistory } from "./chrome-history";
import { useTabBadges } from "./section-tab-badges";
import { SectionTabs } from "./section-tabs";
import { sectionBar } from "./section-tabs-rules";
import { useBackOfficeTill } from "./top-bar/back-office-inputs";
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

/** Where the assistant panel draws itself beside a back-office page. */
export const ASSISTANT_SLOT_ID = "assistant-panel-slot";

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

/** After each change of path in the back office, the keyboard starts from the page, unless something in it already has it. */
function usePageFocus(active: boolean, path: string, page: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const area = page.current;
    if (!active || !area || area.contains(document.activeElement)) return;
    area.focus({ preventScroll: true });
  }, [active, path, page]);
}

interface BackOfficeInputs {
  active: boolean;
  web: boolean;
  user: PermissionHolder | null;
  openSheet(): void;
  lock(): void;
}

/** The back office's keys, each handed its action. */
function useBackOfficeKeys({ active, web, user, openSheet, lock }: BackOfficeInputs): string | null {
  const navigate = useNavigate();
  const moduleOn = useModuleCheck();
  const { pendingChord } = useBackOfficeKeyboard({
    active,
    web,
    chords: offeredChords(user, web),
    numberedPages: numberedPages({ user, moduleOn }),
    lock,
    openSheet,
    toggleSidebar: () => useSidebar.getState().toggleCollapsed(),
    go: (to) => void navigate({ to }),
    goToTill: () => {
      useSidebar.getState().setPreferredMode("pos");
      void navigate({ to: "/sale" });
    },
    back: () => window.history.back(),
    forward: () => window.history.forward(),
  });
  return pendingChord;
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

export interface FrameLayoutProps {
  children: ReactNode;
  /** What the top bar shows of the till's update, handed in by the page's assembly. */
  update?: ReactNode;
}

export function FrameLayout({ children, update }: FrameLayoutProps) {
  const path = useLocation({ select: (location) => location.pathname });
  // The frame's texts come with the areas' ("pos"), which their routes load
  // anyway: it waits for them rather than show their keys.
  const { ready } = useTranslation("pos", { useSuspense: false });
  if (!framedPath(path)) return <>{children}</>;
  return ready ? <Frame update={update}>{children}</Frame> : null;
}

function Frame({ children, update }: FrameLayoutProps) {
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
  const pageArea = useRef<HTMLElement>(null);
  const Sheet = useLazyPart(loadSheet, sheetOpen);
  const closeSheet = useCallback(() => setSheetOpen(false), []);
  const hasOpenShift = shiftId !== null;
  const mode = useSidebarMode(path);
  const admin = mode === "admin";
  const moduleOn = useModuleCheck();
  const badges = useTabBadges(admin, user, moduleOn);
  const bar = admin ? sectionBar(path, { user, moduleOn }) : null;
  const backOfficeTill = useBackOfficeTill(admin && !web, registerId);
  const lock = useCallback(() => page.session.getState().lockScreen(), [page]);
  const pendingChord = useBackOfficeKeys({ active: admin, web, user, openSheet: () => setSheetOpen(true), lock });
  usePageFocus(admin, path, pageArea);
  // Only the till's menu shows it.
  const openOrdersCount = useWaitingOrders(registerId, !web && hasOpenShift && !admin);
  // The till layout takes the palette's page changes on its screens; the back office has only this frame to take them.
  useBusHandler("pos:navigate", (detail) => {
    if (inAdminArea(path)) void navigate({ to: detail.path });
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
      onEndShift={web ? undefined : requestShiftClose}
      onCommandPaletteOpen={() => setPaletteOpen(true)}
      onLock={() => page.session.getState().lockScreen()}
      onLogout={requestSignOut}
    />
  );
  return (
    <div className="frame">
      <ChromeRow backOffice={admin}>
        {admin ? (
          <>
            <ChromeHistory />
            <DocumentTabs />
          </>
        ) : null}
      </ChromeRow>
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
            registerName={backOfficeTill.registerName ?? till.registerName ?? t("frame.topBar.register")}
            shiftStatus={backOfficeTill.shiftStatus ?? (hasOpenShift ? "open" : registerId ? "closed" : "none")}
            hideRegisterStatus={web}
            onOpenShift={openShift}
            onOpenCalculator={till.onOpenCalculator ?? undefined}
            offlineStanding={till.offlineStanding ?? undefined}
            keyboardSwitch={web ? null : <KeyboardSwitch />}
            update={update}
          />
          <CannotSellBanner standing={till.offlineStanding ?? undefined} />
          {bar ? <SectionTabs bar={bar} path={path} badges={badges} /> : null}
          <main ref={pageArea} className="frame-page" tabIndex={-1}>
            {children}
          </main>
        </div>
        {admin ? <aside id={ASSISTANT_SLOT_ID} className="frame-assistant-slot" /> : null}
      </div>
      {pendingChord ? (
        <div className="frame-chord-pending" role="status" aria-label={t("backOffice.chord.pendingLabel", { key: pendingChord })}>
          {t("backOffice.chord.pending", { key: pendingChord })}
        </div>
      ) : null}
      {Palette ? <Palette.CommandPalette open={paletteOpen} onOpenChange={setPaletteOpen} /> : null}
      {Sheet ? (
        <Sheet.ShortcutSheet
          open={sheetOpen}
          onClose={closeSheet}
          shortcuts={admin ? backOfficeShortcuts(web) : TILL_SHORTCUTS}
          chords={admin ? offeredChords(user, web) : TILL_SHEET_CHORDS}
        />
      ) : null}
    </div>
  );
}
