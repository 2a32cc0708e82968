// The catalogue sync: keeps the till's cached catalogue in step with the
// server's. A full crawl of `catalog.list` when the last one is more than
// fifteen minutes old (or the server says its changes will not fit one
// answer); deltas from `catalog.changesSince` in between. The selling frame
// runs the loop with the terminal's register.
//
// A crawl writes its pages as they come, stamped with its crawl id, and only
// its finish drops the rows it did not write: a crawl cut short deletes
// nothing, and the next run starts a fresh one.
import type { CatalogueChanges, CatalogueListInput, CataloguePage } from "../../../../contract/server";
import type { ConnectivityStatus } from "../lib/connectivity";
import type { OfflineStore } from "./operations";
import type { CatalogProduct } from "./records";
import { CANCELLED, syncWhileConnected, type RunControl } from "./sync-loop";

export const CATALOGUE_SYNC_TICK_MS = 60_000;
/** A full crawl is due when the last one is older than this. */
export const FULL_CRAWL_AFTER_MS = 900_000;
const CRAWL_PAGE_SIZE = 100;

/** The two server procedures the sync asks. */
export interface CatalogueServer {
  changesSince(input: { since: string; registerId?: string; watermarkOnly?: boolean }): Promise<CatalogueChanges>;
  list(input: CatalogueListInput): Promise<CataloguePage>;
}

export interface CatalogueSyncDeps {
  store: () => Promise<OfflineStore>;
  server: CatalogueServer;
  /** Drops the in-memory catalogue index of a business after its products changed. */
  invalidateIndex: (businessId: string) => void;
  now?: () => number;
  random?: () => number;
}

export type RunOutcome = "fresh" | "patched" | "crawled" | "unchanged" | typeof CANCELLED;

class Cancelled extends Error {}

// The server's products are the records the cache keeps whole.
function cached(items: readonly object[]): CatalogProduct[] {
  return items as CatalogProduct[];
}

function crawlId(now: number, random: () => number): string {
  return `${now}-${Math.floor(random() * 2 ** 52).toString(36)}`;
}

/**
 * One run: a delta when the cache is this business's and fresh, else a crawl.
 * Errors reject; a cancelled run answers "cancelled" and finishes nothing.
 */
export async function syncCatalogueOnce(
  businessId: string,
  registerId: string,
  deps: CatalogueSyncDeps,
  control: RunControl = { cancelled: false },
): Promise<RunOutcome> {
  const now = deps.now ?? Date.now;
  const check = () => {
    if (control.cancelled) throw new Cancelled();
  };
  try {
    const store = await deps.store();
    const meta = await store.getCatalogMeta();
    check();
    if (meta && meta.businessId === businessId && now() - meta.syncedAt < FULL_CRAWL_AFTER_MS) {
      if (!meta.watermark) return "fresh";
      const changes = await deps.server.changesSince({ since: meta.watermark, registerId });
      check();
      if (!changes.truncated) {
        const changed = changes.items.length > 0 || changes.removedIds.length > 0;
        if (!changed && changes.serverTime === meta.watermark) return "unchanged";
        await store.patchCatalog(businessId, cached(changes.items), changes.removedIds, changes.serverTime);
        if (changed) deps.invalidateIndex(businessId);
        return "patched";
      }
    }
    return await crawl(store, businessId, registerId, deps, check);
  } catch (error) {
    if (error instanceof Cancelled) return CANCELLED;
    throw error;
  }
}

async function crawl(
  store: OfflineStore,
  businessId: string,
  registerId: string,
  deps: CatalogueSyncDeps,
  check: () => void,
): Promise<RunOutcome> {
  const now = deps.now ?? Date.now;
  let watermark: string | null = null;
  try {
    watermark = (await deps.server.changesSince({ since: new Date(now()).toISOString(), watermarkOnly: true, registerId })).serverTime;
  } catch {
    // Without the server's time the next run crawls again rather than patching.
  }
  check();
  const id = crawlId(now(), deps.random ?? Math.random);
  const seen = new Set<string>();
  let cursor: string | null = null;
  let written = 0;
  for (;;) {
    const input: CatalogueListInput = {
      paging: "keyset",
      limit: CRAWL_PAGE_SIZE,
      status: "active",
      includeStock: true,
      onlyInStock: false,
      registerId,
      classifications: ["sellable", "finished_good"],
    };
    if (cursor !== null) input.cursor = cursor;
    const page = await deps.server.list(input);
    check();
    if (page.items.length > 0) {
      await store.putCatalogPage(businessId, id, cached(page.items));
      written += page.items.length;
    }
    check();
    // A cursor the server gave before would loop for ever: what came so far is the catalogue.
    if (!page.nextCursor || seen.has(page.nextCursor)) break;
    seen.add(page.nextCursor);
    cursor = page.nextCursor;
  }
  if (written === 0) return "unchanged";
  await store.finishCatalogCrawl(businessId, id, watermark);
  deps.invalidateIndex(businessId);
  return "crawled";
}

export interface CatalogueSyncLoopDeps extends CatalogueSyncDeps {
  /** Calls the listener with each new connectivity status; answers the stop. */
  onStatusChange: (listener: (status: ConnectivityStatus) => void) => () => void;
  /** Whether a run may ask the server now. */
  isConnected: () => boolean;
}

/**
 * Runs the sync now, on every tick and whenever the connectivity becomes
 * "connected" (not "slow"); never two runs at once, and a tick during a run
 * is dropped. Answers the stop, which cancels a run in progress.
 */
export function catalogueSync(businessId: string, registerId: string, deps: CatalogueSyncLoopDeps): () => void {
  return syncWhileConnected(
    CATALOGUE_SYNC_TICK_MS,
    async (control) => (deps.isConnected() ? syncCatalogueOnce(businessId, registerId, deps, control) : undefined),
    deps.onStatusChange,
  );
}
