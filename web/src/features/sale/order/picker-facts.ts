// What the customer picker says of the customers the till found in its own
// cache while the server is out of reach: what each owed at the last sync,
// their credit limit, and whether their credit is on hold; and how many of
// the cached customers match the search, in a cache filled when.
import { useQuery } from "@tanstack/react-query";

/** The fields an offline answer of `customer.search` adds to a customer. */
export interface CachedCustomerFacts {
  fromOfflineCache?: unknown;
  balanceUsd?: unknown;
  creditLimitUsd?: unknown;
  creditHold?: unknown;
}

export function fromOfflineCache(customer: object): boolean {
  return (customer as CachedCustomerFacts).fromOfflineCache === true;
}

const amountText = (value: unknown): string | null =>
  (typeof value === "string" && value.trim() !== "") || (typeof value === "number" && Number.isFinite(value)) ? String(value) : null;

/**
 * The notes of a cached customer, each as the picker shows it (`usd` formats
 * decimal text as dollars); none for a customer the server answered.
 */
export function cachedCustomerNotes(
  customer: object,
  t: (key: string, values?: Record<string, unknown>) => string,
  usd: (amount: string) => string,
): string[] {
  if (!fromOfflineCache(customer)) return [];
  const facts = customer as CachedCustomerFacts;
  const notes: string[] = [];
  const balance = amountText(facts.balanceUsd);
  if (balance !== null && Number(balance) > 0) notes.push(t("customerPicker.owes", { balance: usd(balance) }));
  const limit = amountText(facts.creditLimitUsd);
  if (limit !== null) notes.push(t("customerPicker.limit", { limit: usd(limit) }));
  if (facts.creditHold === true) notes.push(t("customerPicker.creditHold"));
  return notes;
}

export interface CachedCustomerCount {
  total: number;
  /** The last full crawl of the cache. */
  syncedAt: number;
}

/** How many cached customers of the business match the search, while `active`; null until known or without a cache of it. */
export function useCachedCustomerCount(businessId: string | null, search: string | null, active: boolean): CachedCustomerCount | null {
  const counted = useQuery({
    queryKey: ["customers", "cached-count", businessId, search],
    queryFn: async (): Promise<CachedCustomerCount | null> => {
      const cache = await import("../../../domain/offline/customers/customer-cache");
      const meta = await cache.customerCacheMeta();
      if (!meta || meta.businessId !== businessId || !meta.syncedAt) return null;
      return { total: await cache.countCachedCustomers({ businessId: businessId!, search }), syncedAt: meta.syncedAt };
    },
    enabled: active && businessId !== null && search !== null,
    retry: false,
  });
  return counted.data ?? null;
}
