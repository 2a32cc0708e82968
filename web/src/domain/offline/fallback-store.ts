// The non-durable offline store, over the browser's IndexedDB: used in a
// plain browser, and inside the till for a short while after the durable
// store failed to open. It keeps the catalogue, the sale snapshot and the
// local baskets only; whatever would make the till hold money, numbers or
// settings that must survive refuses, since the browser may evict it.
import { openDB, type DBSchema, type IDBPDatabase } from "idb";
import type { OfflineStore } from "./operations";
import type { CatalogMeta, CatalogProduct, LocalCart, StoredSaleSnapshot } from "./records";
import { listInMemory, pageInMemory } from "./catalogue-listing";

export const FALLBACK_DB_NAME = "tivra-pos-offline";
const FALLBACK_DB_VERSION = 2;

export const UNSENT_SALES_REFUSAL =
  "This terminal cannot hold unsent sales: its storage is not durable. Check isDurable() before queueing a sale.";

const REFUSALS = {
  parked: "This terminal cannot park an order: its storage is not durable.",
  held: "This terminal cannot keep a held order: its storage is not durable.",
  printerConfig: "This terminal cannot hold its printer config: its storage is not durable. Check isDurable() before warming it.",
  tenderSettings: "This terminal cannot hold its tender settings: its storage is not durable. Check isDurable() before warming it.",
  deliveryZones: "This terminal cannot hold its delivery zones: its storage is not durable. Check isDurable() before warming it.",
  receiptContext: "This terminal cannot hold its receipt context: its storage is not durable. Check isDurable() before warming it.",
  numberState: "This terminal cannot hold its receipt-number counter: its storage is not durable. Check isDurable() before minting.",
} as const;

interface FallbackSchema extends DBSchema {
  products: { key: string; value: CatalogProduct };
  meta: { key: string; value: unknown };
  carts: { key: string; value: LocalCart };
}

type FallbackDb = IDBPDatabase<FallbackSchema>;

export function localCartKey(businessId: string, registerId: string, cashierId: string): string {
  return `${businessId}|${registerId}|${cashierId}`;
}

let persistenceAsked = false;

async function openFallback(): Promise<FallbackDb> {
  if (!persistenceAsked) {
    persistenceAsked = true;
    // Eviction would lose the cached catalogue; a refusal changes nothing.
    void Promise.resolve()
      .then(() => navigator.storage?.persist?.())
      .catch(() => undefined);
  }
  try {
    return await openDB<FallbackSchema>(FALLBACK_DB_NAME, FALLBACK_DB_VERSION, {
      upgrade(db) {
        if (!db.objectStoreNames.contains("products")) db.createObjectStore("products", { keyPath: "id" });
        if (!db.objectStoreNames.contains("meta")) db.createObjectStore("meta");
        if (!db.objectStoreNames.contains("carts")) db.createObjectStore("carts");
      },
    });
  } catch {
    throw new Error("indexedDB.open failed");
  }
}

function ownError(error: unknown, fallback: string): Error {
  if (error instanceof Error && error.message) return error;
  if (typeof DOMException !== "undefined" && error instanceof DOMException && error.message) return new Error(error.message);
  return new Error(fallback);
}

/** Opens the database, runs one piece of work on it, closes it. */
async function withDb<T>(failure: string, work: (db: FallbackDb) => Promise<T>): Promise<T> {
  const db = await openFallback();
  try {
    return await work(db);
  } catch (error) {
    throw ownError(error, failure);
  } finally {
    db.close();
  }
}

function metaOf(db: FallbackDb): Promise<CatalogMeta | null> {
  return db.get("meta", "catalog").then((meta) => (meta as CatalogMeta | undefined) ?? null);
}

/** The products, when the stored catalogue is this business's; one read transaction. */
async function catalogOf(businessId: string): Promise<CatalogProduct[]> {
  return withDb("products request failed", async (db) => {
    const tx = db.transaction(["products", "meta"], "readonly");
    const meta = (await tx.objectStore("meta").get("catalog")) as CatalogMeta | undefined;
    const products = meta?.businessId === businessId ? await tx.objectStore("products").getAll() : [];
    await tx.done;
    return products;
  });
}

// The pages of a crawl in progress: kept in memory, written whole at its finish.
let crawl: { id: string; rows: Map<string, CatalogProduct> } | null = null;

async function replaceCatalog(businessId: string, products: CatalogProduct[], watermark: string | null) {
  await withDb("putCatalog failed", async (db) => {
    const tx = db.transaction(["products", "meta"], "readwrite");
    const products$ = tx.objectStore("products");
    const meta: CatalogMeta = { businessId, syncedAt: Date.now(), count: products.length, watermark };
    await Promise.all([
      products$.clear(),
      ...products.map((product) => products$.put(product)),
      tx.objectStore("meta").put(meta, "catalog"),
      tx.done,
    ]);
  });
}

function refuse(text: string): Promise<never> {
  return Promise.reject(new Error(text));
}

export const fallbackStore: OfflineStore = {
  putCatalog: (businessId, products, watermark = null) => replaceCatalog(businessId, products, watermark),

  async putCatalogPage(_businessId, crawlId, products) {
    if (crawl?.id !== crawlId) crawl = { id: crawlId, rows: new Map() };
    for (const product of products) crawl.rows.set(String(product.id), product);
  },

  async finishCatalogCrawl(businessId, crawlId, watermark = null) {
    const rows = crawl?.id === crawlId ? [...crawl.rows.values()] : [];
    crawl = null;
    await replaceCatalog(businessId, rows, watermark);
  },

  async readCatalog(filter) {
    return listInMemory(await catalogOf(filter.businessId), filter, filter.limit);
  },

  async readCatalogPage(filter) {
    return pageInMemory(await catalogOf(filter.businessId), filter, filter.limit, filter.after);
  },

  async countCatalog(filter) {
    return listInMemory(await catalogOf(filter.businessId), filter).length;
  },

  lookupCatalog: async () => null,

  getProduct: (businessId, productId) =>
    withDb("products request failed", async (db) => {
      const tx = db.transaction(["products", "meta"], "readonly");
      const meta = (await tx.objectStore("meta").get("catalog")) as CatalogMeta | undefined;
      const found = meta?.businessId === businessId ? await tx.objectStore("products").get(productId) : undefined;
      await tx.done;
      return found ?? null;
    }),

  async readCategories(businessId) {
    const names = new Set<string>();
    for (const product of await catalogOf(businessId)) {
      const name = typeof product.category === "string" ? product.category.trim() : "";
      if (name) names.add(name);
    }
    return [...names].sort(new Intl.Collator().compare);
  },

  getCatalogMeta: () => withDb("meta request failed", metaOf),

  putSaleSnapshot: (snapshot) =>
    withDb("putSaleSnapshot failed", async (db) => {
      const entry: StoredSaleSnapshot = { snapshot, syncedAt: Date.now() };
      const tx = db.transaction("meta", "readwrite");
      await Promise.all([tx.store.put(entry, "sale-snapshot"), tx.done]);
    }),

  getSaleSnapshot: () =>
    withDb("meta request failed", async (db) => ((await db.get("meta", "sale-snapshot")) as StoredSaleSnapshot | undefined) ?? null),

  readSaleSnapshotFor: async () => null,

  putLocalCart: (cart) =>
    withDb("putLocalCart failed", async (db) => {
      const tx = db.transaction("carts", "readwrite");
      await Promise.all([tx.store.put(cart, localCartKey(cart.businessId, cart.registerId, cart.cashierId)), tx.done]);
    }),

  getLocalCart: (businessId, registerId, cashierId) =>
    withDb("carts request failed", async (db) => (await db.get("carts", localCartKey(businessId, registerId, cashierId))) ?? null),

  deleteLocalCart: (businessId, registerId, cashierId) =>
    withDb("carts request failed", (db) => db.delete("carts", localCartKey(businessId, registerId, cashierId))),

  putParkedCart: () => refuse(REFUSALS.parked),
  listParkedCarts: async () => [],
  deleteParkedCart: async () => undefined,
  putHeldCopy: () => refuse(REFUSALS.held),
  listHeldCopies: async () => [],
  deleteHeldCopy: async () => undefined,

  getPrinterConfigCache: async () => null,
  putPrinterConfigCache: () => refuse(REFUSALS.printerConfig),
  getTenderSettingsCache: async () => null,
  putTenderSettingsCache: () => refuse(REFUSALS.tenderSettings),
  getDeliveryZonesCache: async () => null,
  putDeliveryZonesCache: () => refuse(REFUSALS.deliveryZones),

  enqueueOutbox: () => refuse(UNSENT_SALES_REFUSAL),
  commitOfflineSale: () => refuse(UNSENT_SALES_REFUSAL),
  readOutboxEntry: async () => null,
  setAsideForeignUnsent: async () => 0,
  restoreSetAside: async () => 0,
  listSetAside: async () => [],
  readDueOutbox: async () => [],
  readOutboxCounts: async () => ({ pending: 0, blocked: 0, oldestRungAt: null }),
  countForeignUnsent: async () => 0,
  countUnsentOnOtherRegisters: async () => 0,
  deleteOutboxEntry: () => refuse(UNSENT_SALES_REFUSAL),
  rescheduleOutboxEntry: () => refuse(UNSENT_SALES_REFUSAL),
  blockOutboxEntry: () => refuse(UNSENT_SALES_REFUSAL),

  patchCatalog: (businessId, products, removedIds, watermark = null) =>
    withDb("patchCatalog failed", async (db) => {
      const tx = db.transaction(["products", "meta"], "readwrite");
      const meta = (await tx.objectStore("meta").get("catalog")) as CatalogMeta | undefined;
      if (meta?.businessId !== businessId) {
        await tx.done;
        return;
      }
      const products$ = tx.objectStore("products");
      await Promise.all([...products.map((product) => products$.put(product)), ...removedIds.map((id) => products$.delete(id))]);
      const count = await products$.count();
      const next: CatalogMeta = { ...meta, count, watermark: watermark ?? meta.watermark };
      await Promise.all([tx.objectStore("meta").put(next, "catalog"), tx.done]);
    }),

  listOutbox: async () => [],
  listOutboxRegisters: async () => [],
  retryOutboxEntry: () => refuse(UNSENT_SALES_REFUSAL),
  recordSynced: () => refuse(UNSENT_SALES_REFUSAL),
  listSyncHistory: async () => [],
  pruneSyncHistory: async () => undefined,

  getReceiptContext: async () => null,
  putReceiptContext: () => refuse(REFUSALS.receiptContext),
  getNumberState: async () => null,
  getCurrentNumberState: async () => null,
  putNumberState: () => refuse(REFUSALS.numberState),

  clearCatalog: () =>
    withDb("clearCatalog failed", async (db) => {
      crawl = null;
      const tx = db.transaction(["products", "meta", "carts"], "readwrite");
      await Promise.all([
        tx.objectStore("products").clear(),
        tx.objectStore("meta").delete("catalog"),
        tx.objectStore("meta").delete("sale-snapshot"),
        tx.objectStore("carts").clear(),
        tx.done,
      ]);
    }),
};
