// The query cache's defaults: freshness per procedure, the retry rules, the
// cache's notion of online, and the settings refresh after a settings change.
import { MutationCache, onlineManager, QueryCache, QueryClient, type Query } from "@tanstack/react-query";
import { tell } from "../bus/bus";
import { toast } from "../notify/toast-store";
import { errorCode, toServerCallError } from "../../domain/lib/call-error";
import { getConnectivity, onStatusChange } from "./connectivity";
import type { PageProcedure } from "./procedure-routes";
import type { SessionRenewal } from "./session-hooks";

export const DEFAULT_FRESH_MS = 5000;
const FRESHNESS: Record<string, number> = {
  "catalog.categories": 1_800_000,
  "uom.list": 1_800_000,
  "auth.me": 300_000,
  "settings.getUserSettings": 300_000,
  "currency.getCurrentRate": 300_000,
};

const WARMUP_PROCEDURES = new Set([
  "business.updateProfile",
  "pos.receiptTemplate.upsert",
  "pos.receiptTemplate.setLanguage",
  "business.taxLabel.set",
  "business.paymentMethods.set",
  "business.cashRounding.set",
  "business.orderTypes.set",
  "business.drawerPolicy.set",
  "business.offlineSelling.set",
  "pos.register.update",
  "currency.setManualRate",
  "business.scaleLabels.set",
  "business.expiredStock.set",
  "catalog.bulkUpdateVariantPrices",
  "catalog.updateVariant",
  "pharmacy.moph.applyPrices",
]);
const WARMUP_PREFIXES = ["accounting.tax.", "catalog.pricing.", "catalog.packConfigs.", "restaurant.modifiers."];

/**
 * Queries and mutations are keyed by their procedure name first; the second
 * part, when there is one, tells reads of one procedure apart (mostly their
 * input).
 */
export function procedureKey<P extends PageProcedure>(procedure: P, input?: unknown): readonly unknown[] {
  return input === undefined ? [procedure] : [procedure, input];
}

export function freshnessOf(procedure: unknown): number {
  return (typeof procedure === "string" && FRESHNESS[procedure]) || DEFAULT_FRESH_MS;
}

export function triggersWarmup(procedure: unknown): boolean {
  if (typeof procedure !== "string") return false;
  return WARMUP_PROCEDURES.has(procedure) || WARMUP_PREFIXES.some((prefix) => procedure.startsWith(prefix));
}

export const UNAUTHORIZED_RETRY_MS = 400;
export const MAX_RETRY_DELAY_MS = 30_000;

export function shouldRetryQuery(failureCount: number, error: unknown, session: Pick<SessionRenewal, "renew">): boolean {
  const failure = toServerCallError(error);
  if (failure.local) return false;
  if (failure.data?.code === "UNAUTHORIZED") {
    if (failureCount > 0) return false;
    void session.renew();
    return true;
  }
  return failureCount < 1;
}

export function queryRetryDelay(failureCount: number, error: unknown): number {
  if (errorCode(error) === "UNAUTHORIZED") return UNAUTHORIZED_RETRY_MS;
  return Math.min(1000 * 2 ** failureCount, MAX_RETRY_DELAY_MS);
}

export interface MutationMeta {
  /** The screen shows this mutation's failures itself. */
  ownsErrors?: boolean;
  /** Started without the person waiting on it. */
  background?: boolean;
}

/** The page's query cache; a call refused for its session renews it, or signs out when that fails. */
export function createQueryClient(session: SessionRenewal): QueryClient {
  const queryCache = new QueryCache({
    onError: (error) => {
      if (errorCode(error) === "UNAUTHORIZED") void session.renewOrSignOut();
    },
  });
  const mutationCache = new MutationCache();
  const client = new QueryClient({
    queryCache,
    mutationCache,
    defaultOptions: {
      queries: {
        networkMode: "always",
        staleTime: (query: Query) => freshnessOf(query.queryKey[0]),
        refetchOnWindowFocus: false,
        retry: (failureCount, error) => shouldRetryQuery(failureCount, error, session),
        retryDelay: queryRetryDelay,
      },
      mutations: { networkMode: "always", retry: false },
    },
  });
  mutationCache.subscribe((event) => {
    if (event.type !== "updated") return;
    const procedure = event.mutation.options.mutationKey?.[0];
    if (event.action.type === "success" && triggersWarmup(procedure)) tell("offline:warm-up");
    if (event.action.type !== "error") return;
    if (errorCode(event.action.error) === "UNAUTHORIZED") void session.renewOrSignOut();
    // What a failed change shows loads with the first failure, not with the first screen.
    else void reportFailedChange(event.action.error, (event.mutation.meta ?? {}) as MutationMeta);
  });
  return client;
}

async function reportFailedChange(error: unknown, meta: MutationMeta): Promise<void> {
  let feedback: typeof import("./mutation-errors");
  try {
    feedback = await import("./mutation-errors");
  } catch {
    // Its file is gone (an update replaced the page's files under it): the
    // failure's own words still reach the person.
    if (!meta.ownsErrors) toast.error(toServerCallError(error).message);
    return;
  }
  feedback.reportMutationError(error, meta);
}

let followingConnectivity = false;

/** The cache is online whenever the monitor does not say "disconnected". */
export function followConnectivity(): void {
  if (followingConnectivity) return;
  followingConnectivity = true;
  onlineManager.setEventListener((setOnline) => {
    setOnline(getConnectivity().status !== "disconnected");
    return onStatusChange((status) => setOnline(status !== "disconnected"));
  });
}
