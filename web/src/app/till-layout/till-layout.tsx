// The layout of every till screen: it holds the register and the shift, the
// one keyboard listener with its chords, the open-order strip on the sale
// screen, printer alerts and the calculator, and frames the screen. Outside
// the desktop shell, or before a register and a signed-in person are
// known, it shows "Please wait".
import { useQuery } from "@tanstack/react-query";
import { Outlet, useLocation, useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../domain/account/permissions";
import { isApprovalDismissed } from "../../platform/approval/approval-guard";
import { useGuardedCartClear } from "../../features/sale/discounts/void-order";
import { useLazyPart } from "../../platform/boot/lazy-part";
import { toggleSidePanel } from "../../features/frame/sidebar-store";
import { localeFormat } from "../../platform/format/locale-format";
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";
import { SellingCacheLoops } from "../loops/cache-loops";
import { OpenOrderTabs } from "../../features/frame/open-orders/open-order-tabs";
import { useOrderActions, useShowOrderFailure } from "../../platform/till-cart/order-actions";
import { usePage } from "../../platform/session/page-objects";
import type { SessionUser } from "../../platform/session/session-store";
import { takeShiftCloseRequest, useTillSession } from "../../platform/session/till-session";
import { FloatCheckFlow } from "../../features/shift/float-check";
import { OpenShiftPanel, useOffersLira } from "../../features/shift/open-shift-panel";
import { usePendingExchange } from "../../platform/session/pending-exchange";
import { isDesktop } from "../../platform/shell/platform";
import { useNoSaleDrawer } from "../../features/payment/completion/no-sale";
import { lazyModule } from "../../platform/shell/lazy";
import { useRecordTillPage } from "../../features/frame/palette/recent-pages";
import { useTillScans } from "../../features/sale/scanning/till-scans";
import { useProvideTillTopBar } from "../../features/frame/top-bar/till-inputs";
import { useBusHandler } from "../../platform/bus/use-bus";
import { usePrinterAlerts } from "./printer-alerts";
import { SALE_PATH, useReachSale } from "../../platform/navigation/reach-sale";
import { continuedShift, continueOnShift, tillGate, useDrawerPolicy, useTillShift } from "./shift-state";
import { ShiftInUseNotice } from "./shift-in-use";
import { runChord, tillHandlers, type TillActions } from "./till-handlers";
import { useTillKeyboard } from "./till-keyboard";
import "../../platform/theme/till-layout.css";
import { cartQuery, registersQuery } from "../../platform/server/queries";

const loadCalculator = lazyModule(() => import("./calculator-dialog").then(({ CalculatorDialog }) => CalculatorDialog));
const loadVoidDialog = lazyModule(() => import("./void-order-dialog").then(({ VoidOrderDialog }) => VoidOrderDialog));
const loadCloseDialog = lazyModule(() =>
  import("../../features/shift/close-shift-dialog").then(({ CloseShiftDialog }) => CloseShiftDialog),
);

/** The sale screen's search-or-scan field carries this attribute; F2 and Ctrl+B focus it. */
export const SCAN_FIELD_SELECTOR = "[data-scan-field]";

function Waiting() {
  const { t } = useTranslation("pos");
  return (
    <div className="till-waiting" role="status">
      {t("tillLayout.pleaseWait")}
    </div>
  );
}

function useRegisterName(registerId: string): string {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const registers = useQuery(registersQuery(server));
  return registers.data?.find((register) => register.id === registerId)?.name ?? t("tillLayout.register");
}

/** The back office becomes the preferred mode of the side navigation, kept where the landing reads it. */
function preferBackOffice(): void {
  const storage = safeLocalStorage();
  const record = readStoredJson(storage, "pos_sidebar");
  const kept = record && typeof record === "object" ? (record as { state?: Record<string, unknown>; version?: number }) : {};
  writeStoredText(
    storage,
    "pos_sidebar",
    JSON.stringify({ ...kept, state: { ...kept.state, preferredMode: "admin" }, version: kept.version ?? 0 }),
  );
}

function focusScanField(): void {
  document.querySelector<HTMLElement>(SCAN_FIELD_SELECTOR)?.focus();
}

function ChordPending({ first }: { first: string }) {
  const { t } = useTranslation("pos");
  return (
    <div className="till-chord" role="status" aria-label={t("shortcuts.chordHint")}>
      <kbd>{first}</kbd> …
    </div>
  );
}

/** "End Shift" asks through the session; the close dialog opens on a shift in force for a person who may close it. */
function useCloseRequest(shift: ReturnType<typeof useTillShift>, user: SessionUser) {
  const requested = useTillSession((state) => state.shiftCloseRequested);
  const [closing, setClosing] = useState<string | null>(null);
  const Dialog = useLazyPart(loadCloseDialog, closing !== null);
  useEffect(() => {
    if (!requested) return;
    takeShiftCloseRequest();
    if (shift.shiftId && hasPermission(user, "pos.shift.close")) setClosing(shift.shiftId);
  }, [requested, shift.shiftId, user]);
  return { closing, Dialog, done: () => setClosing(null) };
}

/**
 * Ctrl+Backspace: the confirmation, then the cart cleared in the till's
 * queue through the approval guard (the server asks a supervisor when the
 * kitchen already has some of the order).
 */
function useVoidOrder(registerId: string, afterVoid: () => void) {
  const { t } = useTranslation("pos");
  const showFailure = useShowOrderFailure();
  const [opened, setOpened] = useState(false);
  const Dialog = useLazyPart(loadVoidDialog, opened);
  const { guard, clearing } = useGuardedCartClear();
  // A second press while the first is on its way sends nothing more.
  const sending = useRef(false);
  const discard = () => {
    if (sending.current) return;
    sending.current = true;
    guard
      .run({ registerId })
      .then(
        () => {
          setOpened(false);
          afterVoid();
        },
        (error: unknown) => {
          if (isApprovalDismissed(error)) setOpened(false);
          else showFailure(error, t("tillLayout.void.failed"));
        },
      )
      .finally(() => {
        sending.current = false;
      });
  };
  const dialog = (lineCount: number, totalUsd: string) => (
    <>
      {Dialog ? (
        <Dialog
          opened={opened && !guard.pending}
          lineCount={lineCount}
          totalUsd={totalUsd}
          busy={clearing}
          onKeep={() => setOpened(false)}
          onDiscard={discard}
        />
      ) : null}
      {guard.dialog}
    </>
  );
  return { ask: () => setOpened(true), dialog };
}

function TillFrame({ registerId, user }: { registerId: string; user: SessionUser }) {
  const navigate = useNavigate();
  const { server, session } = usePage();
  const path = useLocation({ select: (location) => location.pathname });
  const shift = useTillShift(registerId);
  usePendingExchange(registerId, shift.shiftId);
  const isDriver = user.role === "driver";
  const policy = useDrawerPolicy(!isDriver);
  const registerName = useRegisterName(registerId);
  const [checkingFloat, setCheckingFloat] = useState<string | null>(null);
  const offersLira = useOffersLira();
  const [continued, setContinued] = useState(() => continuedShift(user.id));
  const [calculatorOpen, setCalculatorOpen] = useState(false);
  const Calculator = useLazyPart(loadCalculator, calculatorOpen);
  const openCalculator = useCallback(() => setCalculatorOpen(true), []);
  useProvideTillTopBar(registerName, openCalculator);
  const orders = useOrderActions();
  const reachSale = useReachSale();
  const noSale = useNoSaleDrawer();
  const cart = useQuery(cartQuery(server, registerId));
  const lineCount = cart.data?.items.length ?? 0;
  usePrinterAlerts();

  const go = (to: string) => void navigate({ to });
  const voiding = useVoidOrder(registerId, () => go(SALE_PATH));
  const close = useCloseRequest(shift, user);
  const actions: TillActions = {
    newOrder: () => orders.setAside.mutate({ registerId }, { onSuccess: () => go(SALE_PATH) }),
    holdOrder: () => orders.hold.mutate({ registerId }),
    voidOrder: () => {
      if (lineCount > 0) voiding.ask();
    },
    openCalculator,
    focusScanField,
    lockScreen: () => session.getState().lockScreen(),
    switchToBackOffice: () => {
      preferBackOffice();
      go("/home");
    },
    toggleSidePanel,
    navigate: go,
    reachSale,
    openDrawer: () => void noSale.openFromKeyboard({ shiftId: shift.shiftId, registerId, userId: user.id }),
  };
  const { pendingChord } = useTillKeyboard({
    shiftOpen: shift.open,
    hasPermission: (key) => hasPermission(user, key),
    handlers: tillHandlers(actions),
    runChord: (chord) => runChord(chord, actions),
  });
  useBusHandler("pos:hold-order", () => actions.holdOrder());
  useBusHandler("pos:navigate", (detail) => go(detail.path));

  // The palette's "Recent" lists the till screens shown here.
  useRecordTillPage(path);
  // A till screen opens with the focus in it, not on what was clicked to get there.
  const main = useRef<HTMLElement>(null);
  useEffect(() => {
    const area = main.current;
    if (area && !area.contains(document.activeElement)) area.focus({ preventScroll: true });
  }, [path]);

  const gate = tillGate({ path, shift, userId: user.id, isDriver, skipped: false, policy, continuedShiftId: continued });
  useTillScans({ registerId, ready: shift.open && gate === "screen" });
  const format = localeFormat();
  const rate = cart.data?.exchangeRateUsdToLbp ?? 0;
  const liraRate = format.hasDualCurrency() && format.secondaryLabel() === "LBP" && rate > 0 ? rate : null;
  return (
    <div className="till-layout">
      <SellingCacheLoops />
      <div className="till-column">
        {path === SALE_PATH && gate === "screen" ? <OpenOrderTabs registerId={registerId} /> : null}
        <main ref={main} tabIndex={-1} className="till-main">
          {gate === "screen" ? <Outlet /> : null}
          {gate === "open-shift" ? <OpenShiftPanel registerId={registerId} offersLira={offersLira} onOpened={setCheckingFloat} /> : null}
          {gate === "shift-in-use" && shift.shift ? (
            <ShiftInUseNotice
              shift={shift.shift}
              registerName={registerName}
              policy={policy}
              onContinue={() => {
                continueOnShift(user.id, shift.shift!.id);
                setContinued(shift.shift!.id);
              }}
            />
          ) : null}
        </main>
      </div>
      {checkingFloat ? <FloatCheckFlow shiftId={checkingFloat} offersLira={offersLira} onDone={() => setCheckingFloat(null)} /> : null}
      {pendingChord ? <ChordPending first={pendingChord} /> : null}
      {voiding.dialog(lineCount, cart.data?.totalUsd ?? "0")}
      {close.Dialog && close.closing ? (
        <close.Dialog
          shiftId={close.closing}
          registerId={registerId}
          colleagues={shift.shift !== null && shift.shift.cashierId !== user.id}
          offersLira={offersLira}
          onClose={close.done}
        />
      ) : null}
      {Calculator ? <Calculator opened={calculatorOpen} onClose={() => setCalculatorOpen(false)} liraRate={liraRate} /> : null}
    </div>
  );
}

export function TillLayout() {
  const navigate = useNavigate();
  const { session } = usePage();
  const user = session((state) => state.user);
  const registerId = useTillSession((state) => state.registerId);
  const href = useLocation({ select: (location) => location.href });
  const desktop = isDesktop();
  useEffect(() => {
    // Sign-in and the register choice, then back here.
    if (desktop && user && !registerId) void navigate({ to: "/", search: { redirect: href }, replace: true });
  }, [desktop, user, registerId, href, navigate]);
  if (!desktop || !user || !registerId) return <Waiting />;
  return <TillFrame registerId={registerId} user={user} />;
}
