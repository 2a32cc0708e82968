// Scans made anywhere in the till, outside text fields. The sale screen
// takes them when it is there (a dialog that waits for the next scan first);
// on another screen the till goes to the sale screen and keeps the code until
// the screen registers for it and takes it. A code that nobody takes within
// the time below is added here, so that no scan is lost on the way.
import { useNavigate, useLocation } from "@tanstack/react-router";
import { useCallback, useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../../domain/account/permissions";
import { useModuleEnabled } from "../../../platform/access/modules";
import { bus, offer } from "../../../platform/bus/bus";
import { toast } from "../../../platform/notify/toast-store";
import { usePage } from "../../../platform/session/page-objects";
import { failureText, useCartActions } from "../use-cart";
import { SALE_PATH } from "../../../platform/navigation/reach-sale";
import { useScanListener } from "./scan-listener";
import { paymentIsOpen } from "../../../platform/session/till-activity";
import { lookUpCode } from "./scan-lookup";

/** How long a scan made elsewhere is kept for the sale screen while it opens. */
export const OFFER_FOR_MS = 3000;

/** Offers a code to the screen registered for scans; true once taken. */
export function offerScan(code: string): boolean {
  return offer("pos:scanned-code", { code });
}

/**
 * Keeps a code for the screen that is opening: offered each time a screen
 * registers on the bus, until one takes it or the time is up. Answers the stop.
 */
function keepForScreen(code: string, untaken: () => void): () => void {
  const stop = () => {
    clearTimeout(timer);
    unwatch();
  };
  const unwatch = bus.watch(() => {
    if (offerScan(code)) stop();
  });
  const timer = setTimeout(() => {
    stop();
    untaken();
  }, OFFER_FOR_MS);
  return stop;
}

export interface TillScansInput {
  registerId: string;
  /** A shift is open for a signed-in person on this register: scans count. */
  ready: boolean;
}

export function useTillScans({ registerId, ready }: TillScansInput): void {
  const { t } = useTranslation(["pos", "nav"]);
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const navigate = useNavigate();
  const path = useLocation({ select: (location) => location.pathname });
  const here = useRef(path);
  here.current = path;
  const addItem = useCartActions().addItem.mutateAsync;
  const keeping = useRef<(() => void) | null>(null);
  const stopKeeping = useCallback(() => {
    keeping.current?.();
    keeping.current = null;
  }, []);
  useEffect(() => stopKeeping, [stopKeeping]);
  const optionsAsked = useModuleEnabled("production") && hasPermission(user, "pos.production.modifier.view");

  const addItself = useCallback(
    async (code: string) => {
      const found = await lookUpCode(server, code, optionsAsked, t);
      if (found.kind === "empty") return;
      if (found.kind === "refused") {
        if (found.cause === "unreadable") toast.warning(found.text);
        else toast.error(found.text);
        return;
      }
      const { code: read, outcome } = found;
      switch (outcome.kind) {
        case "notFound":
          toast.warning(t("sale.scan.notFound", { sku: read }));
          return;
        case "blocked":
          toast.error(t("sale.scan.blocked", { name: outcome.name, date: outcome.expiry }));
          return;
        case "weight":
          void navigate({ to: SALE_PATH });
          toast.warning(t("scanning.weighOnSaleScreen"));
          return;
        case "options":
        case "deal":
          // Their choosers live on the sale screen: it takes the code once it is there.
          void navigate({ to: SALE_PATH });
          stopKeeping();
          keeping.current = keepForScreen(read, () => {});
          return;
        case "add":
          try {
            await addItem({ registerId, ...outcome.request });
          } catch (error) {
            toast.error(t("sale.addFailed"), failureText(error));
          }
      }
    },
    [addItem, navigate, optionsAsked, registerId, server, stopKeeping, t],
  );

  const onScan = useCallback(
    (code: string) => {
      if (paymentIsOpen()) {
        toast.warning(t("scanning.paymentOpen"));
        return;
      }
      stopKeeping();
      if (here.current === SALE_PATH) {
        if (!offerScan(code)) void addItself(code);
        return;
      }
      void navigate({ to: SALE_PATH });
      keeping.current = keepForScreen(code, () => {
        keeping.current = null;
        void addItself(code);
      });
    },
    [addItself, navigate, stopKeeping, t],
  );

  // The listener offers a dialog that waits for the next scan first; what reaches here is for the sale screen.
  useScanListener("document", onScan, { enabled: ready });
}
