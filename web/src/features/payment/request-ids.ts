// The payment's request id of each cart, kept in the browser's storage so
// that a reload of the page, or a till started again, while a payment was
// on its way still sends the id the server may already have charged.
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";
import { ClientRequestIds, type RequestIdStore } from "../../domain/till-core";

export const REQUEST_IDS_KEY = "pos:payment-request-ids";

/** The ids by cart under one key; storage that cannot be used keeps them for the page's life. */
export function storedRequestIds(storage: () => Storage | undefined): RequestIdStore {
  const memory = new Map<string, string>();
  const read = (): Record<string, string> => {
    const stored = readStoredJson(storage(), REQUEST_IDS_KEY);
    const found: Record<string, string> = Object.fromEntries(memory);
    if (stored && typeof stored === "object" && !Array.isArray(stored)) {
      for (const [cart, id] of Object.entries(stored)) if (typeof id === "string" && id !== "") found[cart] = id;
    }
    return found;
  };
  const write = (ids: Record<string, string>) => {
    const text = Object.keys(ids).length === 0 ? null : JSON.stringify(ids);
    if (!writeStoredText(storage(), REQUEST_IDS_KEY, text)) {
      memory.clear();
      for (const [cart, id] of Object.entries(ids)) memory.set(cart, id);
    }
  };
  return {
    get: (cartId) => read()[cartId],
    set: (cartId, id) => write({ ...read(), [cartId]: id }),
    delete: (cartId) => {
      const ids = read();
      memory.delete(cartId);
      delete ids[cartId];
      write(ids);
    },
  };
}

export const paymentRequestIds = new ClientRequestIds(() => crypto.randomUUID(), storedRequestIds(safeLocalStorage));
