// The sale screen's choices kept on this machine, never sent to the server:
// the catalogue's and the pinned products' layout, how much each cart line
// shows, and whether products out of stock are hidden. The sale screen and
// the settings' Preferences both read and write them here, through one
// subscription that also follows another window of the same machine; a
// choice the storage refuses lasts in memory until the app closes.
import { useCallback, useSyncExternalStore } from "react";
import { readStoredText, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";

export type CatalogueLayout = "full" | "compact";
export type CartDensity = "compact" | "detailed";

export interface CatalogueLayouts {
  catalogue: CatalogueLayout;
  pinned: CatalogueLayout;
}

export const SALE_PREF_KEYS = {
  catalogueLayout: "pos:sale:catalogueLayout",
  cartDensity: "pos:sale:cartDensity",
  hideOutOfStock: "pos:sale:hideOutOfStock",
} as const;

const KEYS: readonly string[] = Object.values(SALE_PREF_KEYS);

export interface SalePrefs {
  catalogueLayout: CatalogueLayouts;
  cartDensity: CartDensity;
  hideOutOfStock: boolean;
}

const layoutOf = (value: unknown): CatalogueLayout => (value === "compact" ? "compact" : "full");

/** The stored layouts; anything unreadable reads as "full". The sale screen once kept one word for both. */
export function readCatalogueLayouts(text: string | null): CatalogueLayouts {
  if (text === "compact") return { catalogue: "compact", pinned: "compact" };
  let stored: unknown;
  try {
    stored = text === null ? null : JSON.parse(text);
  } catch {
    stored = null;
  }
  const record = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
  return { catalogue: layoutOf(record.catalogue), pinned: layoutOf(record.pinned) };
}

// What the storage would not keep, by key: it wins over what the storage holds.
const unsaved = new Map<string, string>();
const listeners = new Set<() => void>();

function raw(key: string): string | null {
  return unsaved.get(key) ?? readStoredText(safeLocalStorage(), key);
}

let shown: SalePrefs | null = null;
let shownTexts: (string | null)[] = [];

function read(): SalePrefs {
  const texts = KEYS.map(raw);
  // The same object while nothing changed, so that the hook does not draw again.
  if (shown && texts.every((text, i) => text === shownTexts[i])) return shown;
  const [layout, density, stock] = texts;
  shownTexts = texts;
  shown = {
    catalogueLayout: readCatalogueLayouts(layout ?? null),
    cartDensity: density === "compact" ? "compact" : "detailed",
    hideOutOfStock: stock !== "0",
  };
  return shown;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || KEYS.includes(event.key)) listener();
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
    console.warn(`[sale-screen] ${key} could not be saved; it holds until the app closes`);
    unsaved.set(key, value);
  }
  for (const listener of listeners) listener();
}

export interface SalePrefsControls extends SalePrefs {
  setCatalogueLayout: (which: keyof CatalogueLayouts, layout: CatalogueLayout) => void;
  setCartDensity: (density: CartDensity) => void;
  setHideOutOfStock: (hide: boolean) => void;
}

export function useSalePrefs(): SalePrefsControls {
  const prefs = useSyncExternalStore(subscribe, read);
  const setCatalogueLayout = useCallback((which: keyof CatalogueLayouts, layout: CatalogueLayout) => {
    write(SALE_PREF_KEYS.catalogueLayout, JSON.stringify({ ...read().catalogueLayout, [which]: layout }));
  }, []);
  const setCartDensity = useCallback((density: CartDensity) => write(SALE_PREF_KEYS.cartDensity, density), []);
  const setHideOutOfStock = useCallback((hide: boolean) => write(SALE_PREF_KEYS.hideOutOfStock, hide ? "1" : "0"), []);
  return { ...prefs, setCatalogueLayout, setCartDensity, setHideOutOfStock };
}

/** Forgets what the storage would not keep; for tests. */
export function resetSalePrefsForTests(): void {
  unsaved.clear();
  shown = null;
  shownTexts = [];
}
