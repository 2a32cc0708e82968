// An offline store in memory for the basket's tests: the local baskets,
// parked orders, held copies, the outbox and the caches the basket reads,
// with a switch for durability and a way to make one write fail, as a crash
// between two writes would leave things. A test file mocks "../store" with
// `storeModule()` and calls `basketStore.clear()` before each test.
import type { OfflineStore } from "../../operations";
import type {
  DeliveryZonesCache,
  HeldCopy,
  LocalCart,
  OutboxEntry,
  ParkedOrder,
  StoredSaleSnapshot,
  TenderSettingsCache,
} from "../../records";

const copy = <T>(value: T): T => (value === null || value === undefined ? value : structuredClone(value));
const cartKey = (b: string, r: string, c: string) => `${b}|${r}|${c}`;

export interface BasketStoreDouble {
  durable: boolean;
  carts: Map<string, LocalCart>;
  parked: Map<string, ParkedOrder>;
  held: Map<string, HeldCopy>;
  outbox: OutboxEntry[];
  snapshot: StoredSaleSnapshot | null;
  tenderSettings: TenderSettingsCache | null;
  deliveryZones: DeliveryZonesCache | null;
  store: OfflineStore;
  /** Every write, by operation name, in order. */
  writes: string[];
  /** The next call of this operation throws, as a crash at that write would stop the rest. */
  failNext(operation: keyof OfflineStore): void;
  clear(): void;
}

function double(): BasketStoreDouble {
  const failing = new Set<string>();
  const check = (operation: string) => {
    if (failing.delete(operation)) throw new Error(`${operation} failed`);
    memory.writes.push(operation);
  };
  const memory = {
    durable: true,
    carts: new Map(),
    parked: new Map(),
    held: new Map(),
    outbox: [],
    writes: [],
    snapshot: null,
    tenderSettings: null,
    deliveryZones: null,
    failNext: (operation: string) => failing.add(operation),
    clear() {
      Object.assign(memory, { durable: true, outbox: [], writes: [], snapshot: null, tenderSettings: null, deliveryZones: null });
      memory.carts.clear();
      memory.parked.clear();
      memory.held.clear();
      failing.clear();
    },
  } as unknown as BasketStoreDouble;
  const store: Partial<OfflineStore> = {
    putLocalCart: async (cart) => {
      check("putLocalCart");
      memory.carts.set(cartKey(cart.businessId, cart.registerId, cart.cashierId), copy(cart));
    },
    getLocalCart: async (b, r, c) => copy(memory.carts.get(cartKey(b, r, c)) ?? null),
    deleteLocalCart: async (b, r, c) => {
      check("deleteLocalCart");
      memory.carts.delete(cartKey(b, r, c));
    },
    putParkedCart: async (parked) => {
      check("putParkedCart");
      memory.parked.set(parked.cart.cartId, copy(parked));
    },
    listParkedCarts: async (b, r) =>
      copy(
        [...memory.parked.values()]
          .filter((p) => p.cart.businessId === b && p.cart.registerId === r)
          .sort((x, y) => x.parkedAt - y.parkedAt),
      ),
    deleteParkedCart: async (b, r, cartId) => {
      check("deleteParkedCart");
      const parked = memory.parked.get(cartId);
      if (parked && parked.cart.businessId === b && parked.cart.registerId === r) memory.parked.delete(cartId);
    },
    putHeldCopy: async (held) => {
      check("putHeldCopy");
      memory.held.set(held.cartId, copy(held));
    },
    listHeldCopies: async (b, r) => copy([...memory.held.values()].filter((h) => h.businessId === b && h.registerId === r)),
    deleteHeldCopy: async (b, r, cartId) => {
      check("deleteHeldCopy");
      const held = memory.held.get(cartId);
      if (held && held.businessId === b && held.registerId === r) memory.held.delete(cartId);
    },
    listOutbox: async (b, r) => copy(memory.outbox.filter((e) => e.businessId === b && e.registerId === r)),
    getSaleSnapshot: async () => copy(memory.snapshot),
    readSaleSnapshotFor: async () => copy(memory.snapshot),
    getTenderSettingsCache: async (b) => (memory.tenderSettings?.businessId === b ? copy(memory.tenderSettings) : null),
    getDeliveryZonesCache: async (b) => (memory.deliveryZones?.businessId === b ? copy(memory.deliveryZones) : null),
  };
  memory.store = store as OfflineStore;
  return memory;
}

/** The one double the mocked store answers; kept on the global object so that `vi.resetModules()` keeps it. */
export const basketStore: BasketStoreDouble = ((globalThis as { tivraBasketStore?: BasketStoreDouble }).tivraBasketStore ??= double());

/** The module "../store" answering the double. */
export function storeModule() {
  return {
    offlineStore: async () => basketStore.store,
    isDurable: () => basketStore.durable,
    storeIsDurable: async () => basketStore.durable,
    onOfflineStoreChange: () => () => undefined,
  };
}
