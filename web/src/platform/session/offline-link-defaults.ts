// The offline link of the page, made from the real modules: the paired
// terminal, the signed-in person, the connectivity monitor, the offline
// store and its sale context, the local basket, the offline sale and the
// customer cache. The offline modules load on first use, so a till whose
// server always answers only loads what it reads the basket's flags with.
import type { TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { reportTillRefusal, type ClientErrorReporter } from "../errors/client-errors";
import { i18n } from "../i18n";
import { hasPermission } from "../../domain/account/permissions";
import { registerOfflineRefusals } from "../notify/toast-store";
import type { SaleContextHints } from "../../domain/offline/sale-context";
import type { DrawerEventInput } from "../../domain/offline/selling/drawer";
import type { OfflinePaymentInput } from "../../domain/offline/selling/sale";
import type { LocalLookupInput } from "../../domain/offline/local-lookup";
import { signedInUser } from "./session-store";
import { lazyModule } from "../shell/lazy";
import { currentTerminal } from "../terminal/identity";
import { getConnectivity } from "../server/connectivity";
import {
  createOfflineLink,
  type OfflineLinkBasket,
  type OfflineLinkCustomers,
  type OfflineLinkDeps,
  type OfflineLinkSelling,
  type TillCallContext,
} from "../server/offline-link";

type Member = (...args: unknown[]) => unknown;

/** A port whose module loads on its first use; every member then answers a promise. */
function lazyPort<T extends object>(load: () => Promise<T>): T {
  const loaded = lazyModule(load);
  return new Proxy({} as T, {
    // Never a promise itself: awaiting the port must not load it.
    get: (_target, name) =>
      name === "then" ? undefined : async (...args: unknown[]) => ((await loaded()) as Record<PropertyKey, Member>)[name]!(...args),
  });
}

const store = async () => (await import("../../domain/offline/store")).offlineStore();

async function saleContextOf(call: TillCallContext, hints: SaleContextHints) {
  return (await import("../../domain/offline/sale-context")).saleContext(call.businessId, call.registerId, call.cashierId, hints);
}

// A parked order the kitchen has is handed to the server as a held order;
// the till then drops its own, which the basket's discard refuses.
async function forgetParked(call: TillCallContext, cartId: string): Promise<void> {
  await (await store()).deleteParkedCart(call.businessId, call.registerId, cartId);
}

const basket: OfflineLinkBasket = lazyPort(async () => ({
  ...(await import("../server/offline-link-basket")).linkBasket,
  forgetParked,
}));

const selling: OfflineLinkSelling = {
  ringOfflineSale: async (context, cart, input, options) =>
    (await import("../../domain/offline/selling/sale")).ringOfflineSale(context, cart, input as OfflinePaymentInput, options),
  recordDrawerEventOffline: async (input) =>
    (await import("../../domain/offline/selling/drawer")).recordDrawerEventOffline(input as DrawerEventInput),
  fireOffline: async (context, now, kitchenLanguage) =>
    (await import("../../domain/offline/selling/kitchen")).fireOffline(context, now, kitchenLanguage),
};

const customerCache = () => import("../../domain/offline/customers/customer-cache");

const customers: OfflineLinkCustomers = {
  meta: async () => {
    const cache = await customerCache();
    return (await cache.customerCacheAvailable()) ? cache.customerCacheMeta() : null;
  },
  search: async ({ business, search, limit }) => (await customerCache()).searchCachedCustomers({ businessId: business, search, limit }),
  get: async (business, id) => (await customerCache()).getCachedCustomer(business, id),
};

export function pageOfflineLinkDeps(errors: Pick<ClientErrorReporter, "reportOnce">): OfflineLinkDeps {
  return {
    now: () => Date.now(),
    connectivityStatus: () => getConnectivity().status,
    till: () => {
      const terminal = currentTerminal();
      const user = signedInUser();
      return {
        businessId: terminal?.businessId ?? null,
        registerId: terminal?.registerId ?? null,
        user: user ? { id: user.id, name: user.name } : null,
      };
    },
    hasPermission: (key) => hasPermission(signedInUser(), key),
    isDurable: async () => (await import("../../domain/offline/store")).storeIsDurable(),
    saleContext: saleContextOf,
    lookupLocally: async (context, input) =>
      (await import("../../domain/offline/local-lookup")).localLookup(context, input as LocalLookupInput),
    basket,
    selling,
    customers,
    cachedPrinterConfig: async (businessId) =>
      (await (await import("../../domain/offline/settings-caches")).getPrinterConfigCached(businessId))?.config ?? null,
    translate: (key, params) => i18n.t(key, { ns: "pos", ...params }),
    refusalShown: (text) => registerOfflineRefusals([text]),
    reportRefusal: (refusal) => void reportTillRefusal(errors, refusal),
  };
}

/** The page's offline link, for the server client. */
export function pageOfflineLink(errors: Pick<ClientErrorReporter, "reportOnce">): TRPCLink<AnyTRPCRouter> {
  return createOfflineLink(pageOfflineLinkDeps(errors));
}
