// The customer cache as the rest of the page asks it: whether there is one,
// its meta, and its search and reads. Only a durable till keeps customers;
// the SQL behind these answers is loaded lazily with the durable store.
import type { OfflineCustomer } from "../../../../../contract/server";
import { storeIsDurable } from "../store";

export type CachedCustomer = OfflineCustomer;

/** A position in the cache's order (lower-case name, then id). */
export interface CustomerListingKey {
  sortKey: string;
  id: string;
}

export interface CustomerCount {
  businessId: string;
  /** By name, or by three or more digits of the phone; none lists everyone. */
  search?: string | null;
}

export interface CustomerSearch extends CustomerCount {
  /** Answer the customers after this position. */
  after?: CustomerListingKey | null;
  limit: number;
}

export interface CustomerSearchPage {
  items: CachedCustomer[];
  /** Where the next page starts; null when there is none. */
  next: CustomerListingKey | null;
}

/** The "customers" row of `cache_meta`. */
export interface CustomerCacheMeta {
  businessId: string;
  /** The last full crawl; 0 before the first. */
  syncedAt: number;
  rowCount: number;
  watermark: string | null;
}

const table = () => import("./customer-table");

/** Whether the durable database is in use, and with it the customer cache. */
export function customerCacheAvailable(): Promise<boolean> {
  return storeIsDurable();
}

export async function customerCacheMeta(): Promise<CustomerCacheMeta | null> {
  return (await table()).customerCacheMeta();
}

export async function searchCachedCustomers(search: CustomerSearch): Promise<CustomerSearchPage> {
  return (await table()).searchCachedCustomers(search);
}

export async function countCachedCustomers(search: CustomerCount): Promise<number> {
  return (await table()).countCachedCustomers(search);
}

export async function getCachedCustomer(businessId: string, id: string): Promise<CachedCustomer | null> {
  return (await table()).getCachedCustomer(businessId, id);
}
