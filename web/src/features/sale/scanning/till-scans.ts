// Scans made anywhere in the till, outside text fields. The sale screen
// takes them when it is there (whoever claims the next scan first, else the
// "pos:scanned-code" event); on another screen the till goes to the sale
// screen and keeps offering the code until the screen takes it. A code that
// nobody takes is added here, so that no scan is lost on the way.
import { useNavigate, useLocation } from "@tanstack/react-router";
import { useCallback, useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import type { LookupResult } from "../../../../../contract/server";
import { hasPermission } from "../../../platform/access/permissions";
import { useModuleEnabled } from "../../../platform/access/modules";
import { toast } from "../../../platform/notify/toast-store";
import { toServerCallError } from "../../../platform/server/call-error";
import { usePage } from "../../../platform/session/page-objects";
import { failureText, useCartActions } from "../use-cart";
import { SALE_PATH } from "../../../platform/navigation/reach-sale";
import { codeShape } from "../../../domain/till-core";
import { englishText, TillRuleError } from "../../../../../contract/rules/errors";
import { LIRA_SHOP_PRICE_LABEL } from "../../../domain/till-core/scale-labels";
import { raiseTillEvent } from "../../../platform/till-events/till-events";
import { paymentDialogStore } from "../../../platform/session/till-busy";
import { outcomeOfLookup } from "./lookup-outcome";
import { scanClaim, useScanListener } from "./scan-listener";

/** How often, and for how long, a scan made elsewhere is offered to the sale screen while it opens. */
export const OFFER_EVERY_MS = 50;
export const OFFER_FOR_MS = 3000;

const LOCAL_FIRST = { context: { localFirst: true } };

/** The refusal of a price label in a lira shop, as the server and the till's own lookup word it. */
const LIRA_SHOP_SENTENCE = englishText(LIRA_SHOP_PRICE_LABEL, { option: { key: "scan.scaleLabel.weightOption" } });

/** Offers a code to whoever waits for the next scan, else to the sale screen's event; true once taken. */
export function offerScan(code: string): boolean {
  if (scanClaim.offer(code)) return true;
  const detail = { code, claimed: false };
  raiseTillEvent("pos:scanned-code", detail);
  return detail.claimed;
}

/** Whether a failed lookup is the lira shop's refusal of a price label, from the server or the till's own lookup. */
function isLiraShopRefusal(error: unknown): boolean {
  if (error instanceof TillRuleError) return error.key === LIRA_SHOP_PRICE_LABEL;
  const failure = toServerCallError(error);
  return failure.message.trim() === LIRA_SHOP_SENTENCE || failure.data?.domainCode === "cart.priceLabelInLiraShop";
}

/** The cashier's sentence for a lookup that failed: the lira shop's refusal, no answer, or not found. */
export function lookupFailureText(error: unknown, code: string, t: (key: string, params?: Record<string, string>) => string): string {
  if (isLiraShopRefusal(error)) return t(LIRA_SHOP_PRICE_LABEL, { option: t("scan.scaleLabel.weightOption") });
  // A failure without an error code never had the server's answer.
  if (!toServerCallError(error).data?.code) return t("nav:connection.unreachable");
  return t("sale.scan.notFound", { sku: code });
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
  const offering = useRef<ReturnType<typeof setInterval> | null>(null);
  const stopOffering = useCallback(() => {
    if (offering.current !== null) clearInterval(offering.current);
    offering.current = null;
  }, []);
  useEffect(() => stopOffering, [stopOffering]);
  const optionsAsked = useModuleEnabled("production") && hasPermission(user, "pos.production.modifier.view");

  const addItself = useCallback(
    async (code: string) => {
      const shape = codeShape(code);
      if (shape.kind === "empty") return;
      if (shape.kind !== "code") {
        toast.warning(t(shape.kind === "tooLong" ? "sale.scan.tooLong" : "sale.scan.unreadable"));
        return;
      }
      let result: LookupResult | null;
      try {
        result = await server.pos.lookupBarcode.query({ sku: shape.code, scaleLabels: true }, LOCAL_FIRST);
      } catch (error) {
        toast.error(lookupFailureText(error, shape.code, t));
        return;
      }
      const outcome = outcomeOfLookup(result, optionsAsked);
      switch (outcome.kind) {
        case "notFound":
          toast.warning(t("sale.scan.notFound", { sku: shape.code }));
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
          setTimeout(() => offerScan(shape.code), OFFER_EVERY_MS * 2);
          return;
        case "add":
          try {
            await addItem({ registerId, ...outcome.request });
          } catch (error) {
            toast.error(t("sale.addFailed"), failureText(error));
          }
      }
    },
    [addItem, navigate, optionsAsked, registerId, server, t],
  );

  const onScan = useCallback(
    (code: string) => {
      if (paymentDialogStore.getState().open) {
        toast.warning(t("scanning.paymentOpen"));
        return;
      }
      stopOffering();
      if (here.current === SALE_PATH) {
        if (!offerScan(code)) void addItself(code);
        return;
      }
      void navigate({ to: SALE_PATH });
      const startedAt = Date.now();
      offering.current = setInterval(() => {
        if (offerScan(code)) stopOffering();
        else if (Date.now() - startedAt >= OFFER_FOR_MS) {
          stopOffering();
          void addItself(code);
        }
      }, OFFER_EVERY_MS);
    },
    [addItself, navigate, stopOffering, t],
  );

  // The listener offers the claimer first by itself; what reaches here is for the sale screen.
  useScanListener("document", onScan, { enabled: ready });
}
