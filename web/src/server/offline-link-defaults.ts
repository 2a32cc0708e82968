// The offline link of the page, made from the real modules: the paired
// terminal, the signed-in person, the connectivity monitor, the offline
// store and its sale context, the local basket, the offline sale and the
// customer cache. The offline modules load on first use, so a till whose
// server always answers only loads what it reads the basket's flags with.
import type { TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { reportTillRefusal } from "../errors/client-errors";
import { i18n } from "../i18n";
import { hasPermission } from "../access/permissions";
import { registerOfflineRefusals } from "../notify/toast-store";
import { refusalText } from "../offline/refusals";
import type { SaleContextHints } from "../offline/sale-context";
import type { DrawerEventInput } from "../offline/selling/drawer";
import type { OfflinePaymentInput } from "../offline/selling/sale";
import { useSessionStore } from "../session/session-store";
import { currentTerminal } from "../terminal/identity";
import { getConnectivity } from "./connectivity";
import {
  createOfflineLink,
  type OfflineLinkBasket,
  type OfflineLinkCustomers,
  type OfflineLinkDeps,
  type OfflineLinkSelling,
  type TillCallContext,
} from "./offline-link";

async function saleContextOf(call: TillCallContext, hints: SaleContextHints) {
  return (await import("../offline/sale-context")).saleContext(call.businessId, call.registerId, call.cashierId, hints);
}

// The local basket's port (its module's linkBasket, with forgetParked over the
// store) is not on this till yet: the link sees no unsent basket and no
// parked order, and a call it would answer from the basket needs the server.
const needsTheServer = async (): Promise<never> => {
  throw new Error(refusalText("needsTheServerOffline"));
};

const basket: OfflineLinkBasket = {
  unsentBasket: async () => false,
  parkedHere: async () => false,
  parkedOrder: async () => null,
  handBackIsPending: () => false,
  handBackPending: async () => undefined,
  current: needsTheServer,
  deleteBasket: async () => undefined,
  mirrorServerCart: async () => undefined,
  keepServerTicketNumber: async () => undefined,
  paymentHandBack: async () => null,
  adoptionInput: () => ({}),
  afterAdoption: async () => false,
  runLocalCartProcedure: needsTheServer,
  cartView: needsTheServer,
  parkBasket: needsTheServer,
  recallParked: needsTheServer,
  discardParked: needsTheServer,
  listOpenLocal: async () => [],
  listHeldLocal: async () => [],
  keepHeldCopy: async () => undefined,
  dropHeldCopy: async () => undefined,
  refreshHeldCopies: async () => undefined,
  heldCopiesForLists: async () => [],
  recallHeldCopy: async () => null,
};

const selling: OfflineLinkSelling = {
  ringOfflineSale: async (context, cart, input, options) =>
    (await import("../offline/selling/sale")).ringOfflineSale(context, cart, input as OfflinePaymentInput, options),
  recordDrawerEventOffline: async (input) =>
    (await import("../offline/selling/drawer")).recordDrawerEventOffline(input as DrawerEventInput),
  fireOffline: async (context, now, kitchenLanguage) =>
    (await import("../offline/selling/kitchen")).fireOffline(context, now, kitchenLanguage),
};

// The customer cache is not on this till yet: customer reads offline need the server.
const customers: OfflineLinkCustomers = {
  meta: async () => null,
  search: async () => ({ items: [] }),
  get: async () => null,
};

export function pageOfflineLinkDeps(): OfflineLinkDeps {
  return {
    now: () => Date.now(),
    connectivityStatus: () => getConnectivity().status,
    till: () => {
      const terminal = currentTerminal();
      const user = useSessionStore.getState().user;
      return {
        businessId: terminal?.businessId ?? null,
        registerId: terminal?.registerId ?? null,
        user: user ? { id: user.id, name: user.name } : null,
      };
    },
    hasPermission: (key) => hasPermission(useSessionStore.getState().user, key),
    isDurable: async () => (await import("../offline/store")).storeIsDurable(),
    saleContext: saleContextOf,
    // The local lookup of scanned codes is not on this till yet.
    lookupLocally: needsTheServer,
    basket,
    selling,
    customers,
    translate: (key, params) => i18n.t(key, { ns: "pos", ...params }),
    refusalShown: (text) => registerOfflineRefusals([text]),
    reportRefusal: (refusal) => void reportTillRefusal(refusal),
  };
}

/** The page's offline link, for the server client. */
export function pageOfflineLink(): TRPCLink<AnyTRPCRouter> {
  return createOfflineLink(pageOfflineLinkDeps());
}
