// The customer pickers' reads answered from the till's customer cache while
// the server is out of reach: a search by name or phone digits, and a
// customer's addresses. Only for a person who may see customers, and only
// from a cache of this business that a full crawl has filled; anything the
// cache cannot answer faithfully (inactive customers, filters) is left to
// the server.
import type { CachedCustomerRecord, OfflineLinkDeps } from "./offline-link";

export const DEFAULT_SEARCH_LIMIT = 10;
export const MAX_SEARCH_LIMIT = 50;

function searchLimit(limit: unknown): number {
  if (typeof limit !== "number" || !Number.isFinite(limit)) return DEFAULT_SEARCH_LIMIT;
  return Math.min(MAX_SEARCH_LIMIT, Math.max(1, Math.floor(limit)));
}

function searchAnswer(customer: CachedCustomerRecord) {
  return {
    id: customer.id,
    name: customer.name,
    phone: customer.phone ?? null,
    email: null,
    taxId: null,
    customerType: customer.customerType ?? null,
    isActive: true,
    creditHold: customer.creditHold ?? null,
    creditLimitUsd: customer.creditLimitUsd ?? null,
    balanceUsd: customer.balanceUsd ?? null,
    balanceAsOf: customer.balanceAsOf ?? null,
    fromOfflineCache: true,
  };
}

async function search(deps: OfflineLinkDeps, business: string, input: Record<string, unknown>) {
  const query = typeof input.query === "string" ? input.query.trim() : "";
  if (query === "" || input.status != null || input.customerType != null || input.includeInactive === true) return null;
  const meta = await deps.customers.meta();
  if (!meta || meta.businessId !== business || !meta.syncedAt) return null;
  const found = await deps.customers.search({ business, search: query, limit: searchLimit(input.limit) });
  return found.items.slice(0, searchLimit(input.limit)).map(searchAnswer);
}

async function addresses(deps: OfflineLinkDeps, business: string, input: Record<string, unknown>) {
  if (typeof input.customerId !== "string") return null;
  const customer = await deps.customers.get(business, input.customerId);
  if (!customer) return null;
  const list = (Array.isArray(customer.addresses) ? customer.addresses : []) as readonly { isDefault?: unknown }[];
  // The default address first; the others keep the server's order.
  const ordered = [...list.filter((a) => a.isDefault === true), ...list.filter((a) => a.isDefault !== true)];
  return ordered.map((address) => ({
    ...address,
    customerId: customer.id,
    postalCode: null,
    createdAt: null,
    updatedAt: customer.updatedAt ?? null,
  }));
}

/** The till's answer to a customer read, or null when the cache cannot give one. */
export async function localCustomerAnswer(deps: OfflineLinkDeps, path: string, input: Record<string, unknown>): Promise<unknown[] | null> {
  const { businessId } = deps.till();
  if (!businessId || !deps.hasPermission("pos.customer.view")) return null;
  if (path === "customer.search") return search(deps, businessId, input);
  if (path === "customer.addresses.list") return addresses(deps, businessId, input);
  return null;
}
