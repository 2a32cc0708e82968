// How a product reaches the cart from the sale screen: a tap in the grid, a
// code typed or scanned into the search-or-scan field, or a scan made
// elsewhere. Each ends in one cart call or opens the chooser it needs; the
// flow holds which dialog is open and the line under the scan field.
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { CartItem, CatalogueProduct, LookupResult } from "../../../../contract/server";
import { hasPermission } from "../../domain/account/permissions";
import { useModuleEnabled } from "../../platform/access/modules";
import { toast } from "../../platform/notify/toast-store";
import { usePage } from "../../platform/session/page-objects";
import { isRetailCode, pluShape } from "../../domain/till-core";
import { parseGs1 } from "../../../../contract/rules/gs1";
import { lookUpCode } from "./scanning/scan-lookup";
import { outcomeOfLookup, outcomeOfTap, type AddRequest, type CodeOutcome } from "./scanning/lookup-outcome";
import { failureText, type CartActions } from "./use-cart";
import type { SplitPartChoice } from "./choosers/split-chooser";

export type OpenDialog =
  | { kind: "sizes"; productId: string }
  | { kind: "options"; productId: string; variantId: string; name: string; packConfigId: string | null; item?: CartItem }
  | { kind: "weight"; variantId: string; name: string; sku: string; priceUsd: string; unit: string; item?: CartItem }
  | { kind: "deal"; bundleId: string }
  | { kind: "note"; item: CartItem }
  | { kind: "split"; category: string | null; first: SplitPartChoice | null }
  | { kind: "details"; productId: string; name: string }
  | { kind: "unknown"; code: string };

export interface FieldMessage {
  tone: "error" | "warning" | "success";
  text: string;
}

// A code the till's own catalogue knows is answered there at once; only
// the others wait for the server.
const LOCAL_FIRST = { context: { localFirst: true } };

const ADDED_MS = 2500;
const PLU_ADDED_MS = 1500;
const PLU_FAILED_MS = 3000;

/** A line under a field that clears itself after the time given (or stays, without one). */
function useTimedMessage() {
  const [message, setMessage] = useState<FieldMessage | null>(null);
  const clearTimer = useRef<number | null>(null);
  useEffect(
    () => () => {
      if (clearTimer.current !== null) window.clearTimeout(clearTimer.current);
    },
    [],
  );
  const say = useCallback((next: FieldMessage | null, ms?: number) => {
    if (clearTimer.current !== null) window.clearTimeout(clearTimer.current);
    clearTimer.current = ms ? window.setTimeout(() => setMessage(null), ms) : null;
    setMessage(next);
  }, []);
  return [message, say] as const;
}

export function useSaleFlow(registerId: string | null, actions: CartActions) {
  const { t, i18n } = useTranslation(["pos", "nav"]);
  const { server, session } = usePage();
  const user = session((state) => state.user);
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const [message, say] = useTimedMessage();
  const [pluMessage, sayPlu] = useTimedMessage();
  const optionsAsked = useModuleEnabled("production") && hasPermission(user, "pos.production.modifier.view");

  // The mutation's own call stays the same from one state of it to the next,
  // so the screen's handlers, and the catalogue that takes them, do too.
  const addItem = actions.addItem.mutateAsync;
  /** Adds the line; the server's refusal as text, or null when it went in. */
  const tryAdd = useCallback(
    async (request: AddRequest): Promise<string | null> => {
      if (!registerId) return failureText(null);
      try {
        await addItem({ registerId, ...request });
        return null;
      } catch (error) {
        return failureText(error);
      }
    },
    [addItem, registerId],
  );

  const add = useCallback(
    async (request: AddRequest): Promise<boolean> => {
      const failure = await tryAdd(request);
      if (failure !== null) toast.error(t("sale.addFailed"), failure);
      return failure === null;
    },
    [tryAdd, t],
  );

  const tap = useCallback(
    (product: CatalogueProduct, name: string, available: boolean) => {
      const outcome = outcomeOfTap(product, name, optionsAsked, available);
      if (outcome.kind === "add") void add(outcome.request);
      else if (outcome.kind === "noWeightedVariant") toast.error(t("sale.noWeightedVariant"));
      else if (outcome.kind !== "unavailable") setDialog(outcome);
    },
    [add, optionsAsked, t],
  );

  const openDeal = useCallback((bundleId: string) => setDialog({ kind: "deal", bundleId }), []);

  /** Acts on a lookup's answer; true when the code was taken (added, or a chooser opened). */
  const follow = useCallback(
    async (outcome: CodeOutcome, code: string): Promise<boolean> => {
      switch (outcome.kind) {
        case "notFound":
          return false;
        case "blocked":
          say({ tone: "error", text: t("sale.scan.blocked", { name: outcome.name, date: outcome.expiry }) });
          return true;
        case "add": {
          if (outcome.expired)
            say({ tone: "warning", text: t("sale.scan.expired", { name: outcome.expired.name, date: outcome.expired.expiry }) });
          const added = await add(outcome.request);
          if (added && !outcome.expired) say({ tone: "success", text: t("sale.scan.added", { code }) }, ADDED_MS);
          return true;
        }
        default:
          setDialog(outcome.kind === "deal" ? { kind: "deal", bundleId: outcome.bundleId } : outcome);
          return true;
      }
    },
    [add, say, t],
  );

  /** A code from the field or a scanner: looked up, then added or handed to its chooser. */
  const submitCode = useCallback(
    async (text: string): Promise<"taken" | "notFound" | "refused"> => {
      const found = await lookUpCode(server, text, optionsAsked, t);
      if (found.kind === "empty") return "refused";
      if (found.kind === "refused") {
        say({ tone: "error", text: found.text });
        return "refused";
      }
      const { code } = found;
      if (await follow(found.outcome, code)) return "taken";
      say({ tone: "error", text: t("sale.scan.notFound", { sku: code }) });
      const gs1 = parseGs1(code, new Date().getFullYear());
      if (gs1) setDialog({ kind: "unknown", code: gs1.catalogueCode });
      else if (isRetailCode(code)) setDialog({ kind: "unknown", code });
      return "notFound";
    },
    [follow, optionsAsked, say, server, t],
  );

  /** A PLU typed into its field: looked up without scale labels, then added or handed to its chooser. */
  const submitPlu = useCallback(
    async (text: string): Promise<boolean> => {
      const shape = pluShape(text);
      if (shape.kind === "empty") return false;
      if (shape.kind !== "plu") {
        sayPlu({ tone: "error", text: t(shape.kind === "tooLong" ? "sale.plu.tooLong" : "sale.plu.digitsOnly") }, PLU_FAILED_MS);
        return false;
      }
      const { code } = shape;
      let result: LookupResult | null;
      try {
        result = await server.pos.lookupBarcode.query({ sku: code }, LOCAL_FIRST);
      } catch (error) {
        sayPlu({ tone: "error", text: failureText(error) }, PLU_FAILED_MS);
        return false;
      }
      const outcome = outcomeOfLookup(result, optionsAsked);
      if (outcome.kind === "notFound") {
        sayPlu({ tone: "error", text: t("sale.plu.notFound", { code }) }, PLU_FAILED_MS);
        return false;
      }
      if (outcome.kind === "blocked") {
        sayPlu({ tone: "error", text: t("sale.scan.blocked", { name: outcome.name, date: outcome.expiry }) }, PLU_FAILED_MS);
        return false;
      }
      if (outcome.kind !== "add") {
        sayPlu(null);
        setDialog(outcome.kind === "deal" ? { kind: "deal", bundleId: outcome.bundleId } : outcome);
        return true;
      }
      const failure = await tryAdd(outcome.request);
      if (failure !== null) sayPlu({ tone: "error", text: failure }, PLU_FAILED_MS);
      else sayPlu({ tone: "success", text: t("sale.plu.added") }, PLU_ADDED_MS);
      return failure === null;
    },
    [optionsAsked, sayPlu, server, t, tryAdd],
  );

  return {
    dialog,
    setDialog,
    message,
    say,
    pluMessage,
    tap,
    openDeal,
    submitCode,
    submitPlu,
    optionsAsked,
    language: i18n.language,
  };
}

export type SaleFlow = ReturnType<typeof useSaleFlow>;
