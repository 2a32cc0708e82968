// Reading the page's own keys in the browser's storage. Unreadable storage
// and unreadable text both count as empty.

export function readStoredJson(storage: Storage | undefined, key: string): unknown {
  try {
    const text = storage?.getItem(key);
    return text == null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** The text stored under `key`; null when absent or unreadable. */
export function readStoredText(storage: Storage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/**
 * Stores `value` under `key`, or removes the key for null; answers whether
 * the storage took it. Storage that cannot be written keeps nothing: the
 * value lasts for the page's life in whoever holds it.
 */
export function writeStoredText(storage: Storage | undefined, key: string, value: string | null): boolean {
  if (!storage) return false;
  try {
    if (value === null) storage.removeItem(key);
    else storage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

/** The `state` of a persisted store's record ({"state": {...}, "version": n}). */
export function persistedState(storage: Storage | undefined, key: string): Record<string, unknown> | undefined {
  const record = readStoredJson(storage, key);
  if (!record || typeof record !== "object") return undefined;
  const state = (record as { state?: unknown }).state;
  return state && typeof state === "object" ? (state as Record<string, unknown>) : undefined;
}

export function safeLocalStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

export function safeSessionStorage(): Storage | undefined {
  try {
    return window.sessionStorage;
  } catch {
    return undefined;
  }
}

/** A store's storage that never throws: what cannot be written lasts for the page's life. */
export function neverThrowingStorage(storage: () => Storage | undefined): {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
} {
  return {
    getItem: (key) => readStoredText(storage(), key),
    setItem: (key, value) => void writeStoredText(storage(), key, value),
    removeItem: (key) => void writeStoredText(storage(), key, null),
  };
}
