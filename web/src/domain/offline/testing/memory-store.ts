// A durable store in memory, for the tests of what sits on the offline store
// (the settings caches, the warm-up, the sale snapshot's readers, the offline
// sale): the single-row caches, the number state, the outbox, the local
// baskets and the sale snapshot as the durable store keeps them, with every
// write counted. A test file mocks
// "./sqlite-store" with `memoryStoreChunk()`, installs the fake shell and
// empties `sharedMemory` before each test; `offlineStore()` then answers it.
import type { OfflineStore } from "../operations";
import type {
  DeliveryZonesCache,
  LocalCart,
  NumberState,
  OutboxEntry,
  PrinterConfigCache,
  ReceiptContextCache,
  SaleSnapshot,
  StoredSaleSnapshot,
  TenderSettingsCache,
} from "../records";

export interface MemoryStore {
  receiptContext: ReceiptContextCache | null;
  printerConfig: PrinterConfigCache | null;
  tenderSettings: TenderSettingsCache | null;
  deliveryZones: DeliveryZonesCache | null;
  numbers: NumberState[];
  outbox: OutboxEntry[];
  /** Local baskets by "business/register/cashier". */
  carts: Map<string, LocalCart>;
  snapshot: StoredSaleSnapshot | null;
  /** What `readSaleSnapshotFor` answers; null: the split tables are empty. */
  restricted: ((businessId: string) => StoredSaleSnapshot | null) | null;
  writes: string[];
  store: Partial<OfflineStore>;
  /** Forgets everything stored and written. */
  clear(): void;
}

const cartKey = (businessId: string, registerId: string, cashierId: string) => `${businessId}/${registerId}/${cashierId}`;

const copy = <T>(value: T): T => (value === null || value === undefined ? value : structuredClone(value));

export function memoryStore(): MemoryStore {
  const memory: MemoryStore = {
    receiptContext: null,
    printerConfig: null,
    tenderSettings: null,
    deliveryZones: null,
    numbers: [],
    outbox: [],
    carts: new Map(),
    snapshot: null,
    restricted: null,
    writes: [],
    store: {},
    clear() {
      Object.assign(memory, { receiptContext: null, printerConfig: null, tenderSettings: null, deliveryZones: null });
      Object.assign(memory, { numbers: [], outbox: [], carts: new Map(), snapshot: null, restricted: null, writes: [] });
    },
  };
  const ofBusiness = <T extends { businessId: string }>(record: T | null, businessId: string) =>
    record && record.businessId === businessId ? copy(record) : null;
  type SingleRow = "receiptContext" | "printerConfig" | "tenderSettings" | "deliveryZones";
  const write = <K extends SingleRow>(field: K, record: MemoryStore[K]) => {
    memory.writes.push(field);
    memory[field] = copy(record);
  };
  // As the durable store merges: the larger `next_seq` stays, and an absent zone or flag keeps the stored one.
  const putNumbers = (state: NumberState) => {
    const same = (n: NumberState) => n.businessId === state.businessId && n.registerId === state.registerId && n.day === state.day;
    const stored = memory.numbers.find(same);
    memory.numbers = memory.numbers.filter((n) => !same(n));
    memory.numbers.push({
      ...copy(state),
      nextSeq: Math.max(state.nextSeq, stored?.nextSeq ?? state.nextSeq),
      timeZone: state.timeZone ?? stored?.timeZone ?? null,
      offlineSelling: state.offlineSelling ?? stored?.offlineSelling ?? null,
    });
  };
  memory.store = {
    getReceiptContext: async (businessId, registerId) =>
      memory.receiptContext?.registerId === registerId ? ofBusiness(memory.receiptContext, businessId) : null,
    putReceiptContext: async (record) => write("receiptContext", record),
    getPrinterConfigCache: async (businessId) => ofBusiness(memory.printerConfig, businessId),
    putPrinterConfigCache: async (record) => write("printerConfig", record),
    getTenderSettingsCache: async (businessId) => ofBusiness(memory.tenderSettings, businessId),
    putTenderSettingsCache: async (record) => write("tenderSettings", record),
    getDeliveryZonesCache: async (businessId) => ofBusiness(memory.deliveryZones, businessId),
    putDeliveryZonesCache: async (record) => write("deliveryZones", record),
    getNumberState: async (businessId, registerId, day) =>
      copy(memory.numbers.find((n) => n.businessId === businessId && n.registerId === registerId && n.day === day) ?? null),
    getCurrentNumberState: async (businessId, registerId) =>
      copy(
        memory.numbers
          .filter((n) => n.businessId === businessId && n.registerId === registerId)
          .sort((a, b) => b.day.localeCompare(a.day))[0] ?? null,
      ),
    putNumberState: async (state) => {
      memory.writes.push("numberState");
      putNumbers(state);
    },
    enqueueOutbox: async (entry) => {
      memory.writes.push("outbox");
      if (!memory.outbox.some((row) => row.clientRequestId === entry.clientRequestId)) memory.outbox.push(copy(entry));
    },
    readOutboxEntry: async (id) => copy(memory.outbox.find((row) => row.clientRequestId === id) ?? null),
    getLocalCart: async (businessId, registerId, cashierId) => copy(memory.carts.get(cartKey(businessId, registerId, cashierId)) ?? null),
    putLocalCart: async (cart) => {
      memory.writes.push("localCart");
      memory.carts.set(cartKey(cart.businessId, cart.registerId, cart.cashierId), copy(cart));
    },
    deleteLocalCart: async (businessId, registerId, cashierId) => {
      memory.carts.delete(cartKey(businessId, registerId, cashierId));
    },
    // Nothing here can fail half-way: the writes land together.
    commitOfflineSale: async ({ entry, numberState, basket }) => {
      if (memory.outbox.some((row) => row.clientRequestId === entry.clientRequestId)) return "alreadyQueued";
      memory.writes.push("offlineSale");
      memory.outbox.push(copy(entry));
      putNumbers(numberState);
      const key = cartKey(basket.businessId, basket.registerId, basket.cashierId);
      if (memory.carts.get(key)?.cartId === basket.cartId) memory.carts.delete(key);
      return "queued";
    },
    getSaleSnapshot: async () => copy(memory.snapshot),
    putSaleSnapshot: async (snapshot: SaleSnapshot) => {
      memory.writes.push("saleSnapshot");
      memory.snapshot = { snapshot: copy(snapshot), syncedAt: Date.now() };
    },
    readSaleSnapshotFor: async (businessId) => copy(memory.restricted?.(businessId) ?? null),
    lookupCatalog: async () => null,
  };
  return memory;
}

/**
 * The one memory store the mocked durable store answers with. Kept on the
 * global object so that a test's `vi.resetModules()` does not make another.
 */
export const sharedMemory: MemoryStore = ((globalThis as { tivraMemoryStore?: MemoryStore }).tivraMemoryStore ??= memoryStore());

/** The module "./sqlite-store" answering the shared memory store as the durable one. */
export function memoryStoreChunk() {
  return { assertUsable: async () => undefined, sqliteStore: sharedMemory.store };
}
