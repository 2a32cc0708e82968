// The offline store's accessor: which store answers (the durable one over
// the offline database inside the till, else the IndexedDB fallback), whether
// that store is durable, and who hears of changes to the outbox.
//
// The durable store is loaded lazily as its own chunk. A load that fails, or
// a database that does not answer, puts the page on the fallback for a few
// seconds; the next ask after that tries the durable store again.
import { CHANGE_OPERATIONS, type OfflineStore } from "./operations";
import { fallbackStore } from "./fallback-store";
import { tillPorts } from "./till-ports";

export type { OfflineStore } from "./operations";
export { UNSENT_SALES_UNREADABLE } from "./operations";

/** How long the page stays on the fallback after the durable store failed. */
export const DURABLE_RETRY_MS = 5000;

type StoreMode = "sqlite" | "indexeddb";

let mode: StoreMode = "indexeddb";
let failedAt: number | null = null;
let durable: Promise<OfflineStore> | null = null;
const listeners = new Set<() => void>();

function notifyChange(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // One listener's fault must not keep the others from hearing.
    }
  }
}

// Every change operation also tells the listeners, once it has settled.
function withChangeNotices(durable: OfflineStore): OfflineStore {
  const store = { ...durable };
  for (const name of CHANGE_OPERATIONS) {
    const operation = store[name] as (...args: unknown[]) => Promise<unknown>;
    (store as unknown as Record<string, unknown>)[name] = (...args: unknown[]) => {
      const call = Promise.resolve().then(() => operation(...args));
      void call.then(notifyChange, notifyChange);
      return call;
    };
  }
  return store;
}

async function loadDurable(): Promise<OfflineStore> {
  const { sqliteStore, assertUsable } = await import("./sqlite-store");
  await assertUsable();
  return withChangeNotices(sqliteStore);
}

/** The offline store to use now; ask for it before every use. */
export async function offlineStore(): Promise<OfflineStore> {
  if (!tillPorts().shell.isDesktop()) {
    mode = "indexeddb";
    return fallbackStore;
  }
  if (failedAt !== null && Date.now() - failedAt < DURABLE_RETRY_MS) {
    mode = "indexeddb";
    return fallbackStore;
  }
  durable ??= loadDurable();
  const loading = durable;
  try {
    const store = await loading;
    failedAt = null;
    mode = "sqlite";
    return store;
  } catch (error) {
    if (durable === loading) durable = null;
    failedAt = Date.now();
    mode = "indexeddb";
    console.warn("[offline] the offline database is not usable; using the browser's storage for now", error);
    return fallbackStore;
  }
}

/** Whether the store the last ask answered is the durable one. */
export function isDurable(): boolean {
  return mode === "sqlite";
}

export async function storeIsDurable(): Promise<boolean> {
  await offlineStore();
  return isDurable();
}

/** Called after every outbox change and every clearing, whether it worked or not. */
export function onOfflineStoreChange(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** Calls `fn` after every change and every `intervalMs`; returns the stop. */
export function pollOfflineStore(fn: () => void, intervalMs: number): () => void {
  const call = () => {
    try {
      fn();
    } catch {
      // A poller that throws is called again on the next change or tick.
    }
  };
  const stopListening = onOfflineStoreChange(call);
  const timer = setInterval(call, intervalMs);
  return () => {
    stopListening();
    clearInterval(timer);
  };
}
