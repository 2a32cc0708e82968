// The customer cache's sync loop for the selling frame: a resumable crawl of
// `customer.offline.page` in pages of 500, then deltas from
// `customer.offline.changesSince` for 720 minutes after each full crawl.
//
// A crawl writes its pages as they come, stamped with its crawl id; only its
// finish drops the rows it did not write. A crawl cut short (a stop, an error)
// stays in memory with its cursor, and the next run goes on from the page it
// had not written yet. A crawl that read nothing never empties a filled cache.
import type { OfflineCustomer, OfflineCustomerChanges, OfflineCustomerPage } from "../../../../../contract/server";
import type { ConnectivityStatus } from "../../lib/connectivity";
import { CANCELLED, syncWhileConnected, type RunControl } from "../sync-loop";
import type { CustomerCacheMeta, CustomerCount } from "./customer-cache";

export const CUSTOMER_SYNC_TICK_MS = 60_000;
/** Deltas keep the cache fresh this long after a full crawl; then it is crawled again. */
export const CUSTOMER_CRAWL_AFTER_MS = 720 * 60_000;
export const CUSTOMER_PAGE_SIZE = 500;

export interface CustomerServer {
  changesSince(input: { since: string; watermarkOnly?: boolean }): Promise<OfflineCustomerChanges>;
  page(input: { limit: number; cursor?: string }): Promise<OfflineCustomerPage>;
}

/** The cache's own operations (customer-table.ts). */
export interface CustomerTable {
  customerCacheMeta(): Promise<CustomerCacheMeta | null>;
  clearCustomerCache(): Promise<void>;
  countCachedCustomers(search: CustomerCount): Promise<number>;
  putCustomerPage(businessId: string, crawlId: string, customers: readonly OfflineCustomer[]): Promise<void>;
  finishCustomerCrawl(businessId: string, crawlId: string, watermark: string | null): Promise<void>;
  applyCustomerDelta(
    businessId: string,
    customers: readonly OfflineCustomer[],
    removedIds: readonly string[],
    watermark: string | null,
  ): Promise<void>;
}

/** A crawl that has not reached its last page yet. */
export interface HalfDoneCrawl {
  businessId: string;
  crawlId: string;
  watermark: string | null;
  /** The page to ask next; null for the first. */
  cursor: string | null;
  written: number;
}

export interface CrawlMemory {
  halfDone: HalfDoneCrawl | null;
}

export interface CustomerSyncDeps {
  /** Whether the durable database is in use. */
  available: () => Promise<boolean>;
  table: () => Promise<CustomerTable>;
  server: CustomerServer;
  /** Kept between runs; the page's own unless a test gives one. */
  memory?: CrawlMemory;
  now?: () => number;
  newCrawlId?: () => string;
}

export type CustomerRunOutcome = "no-cache" | "fresh" | "patched" | "unchanged" | "crawled" | "kept" | typeof CANCELLED;

// The half-done crawl of this page load.
const pageMemory: CrawlMemory = { halfDone: null };

class Cancelled extends Error {}

/** One run; errors reject, a cancelled run answers "cancelled". */
export async function syncCustomersOnce(
  businessId: string,
  deps: CustomerSyncDeps,
  control: RunControl = { cancelled: false },
): Promise<CustomerRunOutcome> {
  const check = () => {
    if (control.cancelled) throw new Cancelled();
  };
  try {
    if (!(await deps.available())) return "no-cache";
    const table = await deps.table();
    const memory = deps.memory ?? pageMemory;
    if (memory.halfDone && memory.halfDone.businessId !== businessId) memory.halfDone = null;
    let meta = await table.customerCacheMeta();
    if (meta && meta.businessId !== businessId) {
      await table.clearCustomerCache();
      meta = null;
    }
    check();
    const now = deps.now ?? Date.now;
    if (meta && !memory.halfDone && now() - meta.syncedAt < CUSTOMER_CRAWL_AFTER_MS) {
      if (!meta.watermark) return "fresh";
      const changes = await deps.server.changesSince({ since: meta.watermark });
      check();
      if (!changes.truncated) {
        const changed = changes.items.length > 0 || changes.removedIds.length > 0;
        if (!changed && changes.serverTime === meta.watermark) return "unchanged";
        await table.applyCustomerDelta(businessId, changes.items, changes.removedIds, changes.serverTime);
        return "patched";
      }
    }
    return await crawl(businessId, table, memory, deps, check);
  } catch (error) {
    if (error instanceof Cancelled) return CANCELLED;
    throw error;
  }
}

async function startCrawl(businessId: string, deps: CustomerSyncDeps): Promise<HalfDoneCrawl> {
  const now = deps.now ?? Date.now;
  let watermark: string | null = null;
  try {
    watermark = (await deps.server.changesSince({ since: new Date(now()).toISOString(), watermarkOnly: true })).serverTime;
  } catch {
    // Without the server's time the cache is crawled again rather than patched.
  }
  const crawlId = (deps.newCrawlId ?? (() => crypto.randomUUID()))();
  return { businessId, crawlId, watermark, cursor: null, written: 0 };
}

async function crawl(
  businessId: string,
  table: CustomerTable,
  memory: CrawlMemory,
  deps: CustomerSyncDeps,
  check: () => void,
): Promise<CustomerRunOutcome> {
  const current = memory.halfDone ?? (await startCrawl(businessId, deps));
  memory.halfDone = current;
  const seen = new Set<string>();
  for (;;) {
    check();
    const page = await deps.server.page(
      current.cursor === null ? { limit: CUSTOMER_PAGE_SIZE } : { limit: CUSTOMER_PAGE_SIZE, cursor: current.cursor },
    );
    check();
    if (page.items.length > 0) {
      await table.putCustomerPage(businessId, current.crawlId, page.items);
      current.written += page.items.length;
    }
    // A cursor given before would loop for ever: what came so far is the whole list.
    if (!page.nextCursor || seen.has(page.nextCursor)) break;
    seen.add(page.nextCursor);
    current.cursor = page.nextCursor;
  }
  memory.halfDone = null;
  if (current.written === 0 && (await table.countCachedCustomers({ businessId })) > 0) return "kept";
  await table.finishCustomerCrawl(businessId, current.crawlId, current.watermark);
  return "crawled";
}

export interface CustomerSyncLoopDeps extends CustomerSyncDeps {
  /** Calls the listener with each new connectivity status; answers the stop. */
  onStatusChange: (listener: (status: ConnectivityStatus) => void) => () => void;
  isConnected: () => boolean;
  /** Whether the signed-in person may see customers (`pos.customer.view`). */
  permitted: () => boolean;
}

/**
 * Runs the sync now, on every tick and whenever the connectivity becomes
 * "connected"; never two runs at once. Answers the stop, which cancels a run
 * in progress and keeps its half-done crawl.
 */
export function customerCacheSync(businessId: string, deps: CustomerSyncLoopDeps): () => void {
  return syncWhileConnected(
    CUSTOMER_SYNC_TICK_MS,
    async (control) => (deps.isConnected() && deps.permitted() ? syncCustomersOnce(businessId, deps, control) : undefined),
    deps.onStatusChange,
  );
}
