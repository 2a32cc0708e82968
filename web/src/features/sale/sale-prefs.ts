// The sale screen's two choices kept on the device: how much each cart line
// shows, and whether the catalogue hides what is out of stock. Both are read
// through one subscription that also follows another window of the till, and
// a choice the storage refuses lasts in memory until the page closes.
import { useCallback, useSyncExternalStore } from "react";
import { readStoredText, safeLocalStorage, writeStoredText } from "../../platform/lib/storage";

export type CartDensity = "compact" | "detailed";

const DENSITY_KEY = "pos:sale:cartDensity";
const STOCK_KEY = "pos:sale:hideOutOfStock";

export interface SalePrefs {
  cartDensity: CartDensity;
  hideOutOfStock: boolean;
}

// What the storage would not keep, by key: it wins over what the storage holds.
const unsaved = new Map<string, string>();
const listeners = new Set<() => void>();

function raw(key: string): string | null {
  return unsaved.get(key) ?? readStoredText(safeLocalStorage(), key);
}

let shown: SalePrefs | null = null;

function read(): SalePrefs {
  const next: SalePrefs = {
    cartDensity: raw(DENSITY_KEY) === "compact" ? "compact" : "detailed",
    hideOutOfStock: raw(STOCK_KEY) !== "0",
  };
  // The same object while nothing changed, so that the hook does not draw again.
  if (shown && shown.cartDensity === next.cartDensity && shown.hideOutOfStock === next.hideOutOfStock) return shown;
  shown = next;
  return next;
}

function tell(): void {
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === DENSITY_KEY || event.key === STOCK_KEY) listener();
  };
  window.addEventListener("storage", onStorage);
  return () => {
    listeners.delete(listener);
    window.removeEventListener("storage", onStorage);
  };
}

function write(key: string, value: string): void {
  if (writeStoredText(safeLocalStorage(), key, value)) unsaved.delete(key);
  else {
    console.warn(`The till could not keep ${key} on this device; it holds until the till closes.`);
    unsaved.set(key, value);
  }
  tell();
}

export function useSalePrefs(): SalePrefs & {
  setCartDensity: (density: CartDensity) => void;
  setHideOutOfStock: (hide: boolean) => void;
} {
  const prefs = useSyncExternalStore(subscribe, read);
  const setCartDensity = useCallback((density: CartDensity) => write(DENSITY_KEY, density), []);
  const setHideOutOfStock = useCallback((hide: boolean) => write(STOCK_KEY, hide ? "1" : "0"), []);
  return { ...prefs, setCartDensity, setHideOutOfStock };
}

/** Forgets what the storage would not keep; for tests. */
export function resetSalePrefsForTests(): void {
  unsaved.clear();
  shown = null;
}
