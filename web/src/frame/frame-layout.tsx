// The frame of every signed-in page of the till's and the back office's
// areas: the side navigation on the start side, the top bar above the page
// (with the banner of a till that cannot sell offline under it), the command
// palette (Ctrl+K, or the sidebar's search) and the shortcut sheet (the
// in-page event "pos:show-shortcuts"). The palette and the sheet load with
// their first opening.
import { useLocation, useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { useLazyPart } from "../boot/lazy-part";
import { usePage } from "../session/page-objects";
import { SIGN_OUT_EVENT } from "../session/sign-out";
import { useTillSession } from "../session/till-session";
import { lazyModule } from "../shell/lazy";
import { TILL_CHORDS, TILL_SHORTCUTS } from "../till-core/shortcuts";
import { useTillEvent } from "../till-events/till-events";
import { KeyboardSwitch } from "../osk/keyboard-switch";
import { CannotSellBanner } from "../top-bar/cannot-sell-banner";
import { useTillTopBarInputs } from "../top-bar/till-inputs";
import { TopBar } from "../top-bar/top-bar";
import { framedPath } from "./framed-paths";
import { useRecordVisit } from "./recently-viewed";
import { SideNavigation } from "./side-navigation";
import { useSidebar } from "./sidebar-store";
import "./frame.css";

const loadPalette = lazyModule(() => import("../palette/command-palette"));
const loadSheet = lazyModule(() => import("../palette/shortcut-sheet"));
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
  useTillEvent("pos:show-shortcuts", () => setSheetOpen(true));
  const Palette = useLazyPart(loadPalette, paletteOpen);
  const Sheet = useLazyPart(loadSheet, sheetOpen);
  const closeSheet = useCallback(() => setSheetOpen(false), []);
  const hasOpenShift = shiftId !== null;
  // The open-shift panel is the till's sale page while no shift is open.
  const openShift = web ? undefined : () => void navigate({ to: "/sale" });
  useRecordVisit(path);
  const navigation = (sheet: boolean) => (
    <SideNavigation
      sheet={sheet}
      user={user}
      web={web}
      hasOpenShift={hasOpenShift}
      onOpenShift={openShift}
      onEndShift={web ? undefined : () => useTillSession.setState({ shiftCloseRequested: true })}
      onCommandPaletteOpen={() => setPaletteOpen(true)}
      onLock={() => page.session.getState().lockScreen()}
      onLogout={() => window.dispatchEvent(new Event(SIGN_OUT_EVENT))}
    />
  );
  return (
    <div className="frame">
      <div className="frame-side">{navigation(false)}</div>
      {mobileOpen ? (
        <div
          className="frame-sheet-overlay"
          onPointerDown={(event) => event.target === event.currentTarget && useSidebar.getState().setMobileOpen(false)}
        >
          <div className="frame-sheet" role="dialog" aria-label={t("frame.sidebar.sheet")}>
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
      {Palette ? <Palette.CommandPalette open={paletteOpen} onOpenChange={setPaletteOpen} /> : null}
      {Sheet ? <Sheet.ShortcutSheet open={sheetOpen} onClose={closeSheet} shortcuts={TILL_SHORTCUTS} chords={TILL_SHEET_CHORDS} /> : null}
    </div>
  );
}
