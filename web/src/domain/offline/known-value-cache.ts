// A value the screens need at once but that lives in the offline store (the
// receipt context, the printer assignments): per key, whether it is known,
// its value, and whether the screen has waited long enough to show its
// "not cached" state. Loads retry with a growing pause until a value comes;
// a write elsewhere publishes the new value to everyone listening.
export interface KnownValue<T> {
  known: boolean;
  value: T | null;
  /** The first value took longer than the screen waits for. */
  waitedOut: boolean;
}

export const FIRST_VALUE_WAIT_MS = 3000;
/** The pause after the nth failed load; every later failure waits the last. */
export const LOAD_RETRY_MS = [100, 250, 500, 1000, 2000, 5000, 15_000] as const;

export interface KnownValueCache<T> {
  read(key: string): KnownValue<T>;
  /** Starts loading the key, once until the next reset. */
  ensure(key: string): void;
  publish(key: string, value: T | null): void;
  subscribe(listener: (key: string) => void): () => void;
  reset(): void;
}

export interface KnownValueOptions<T> {
  /** Loads the stored value; null when there is none. */
  load: (key: string) => Promise<T | null>;
  /** Whether a null answer means the store is not ready yet, rather than that nothing is stored. */
  nullIsFailure: () => boolean;
}

const UNKNOWN: KnownValue<never> = { known: false, value: null, waitedOut: false };

export function knownValueCache<T>(options: KnownValueOptions<T>): KnownValueCache<T> {
  let entries = new Map<string, KnownValue<T>>();
  let ensured = new Set<string>();
  let generation = 0;
  const listeners = new Set<(key: string) => void>();

  const set = (key: string, entry: KnownValue<T>) => {
    entries.set(key, entry);
    for (const listener of [...listeners]) {
      try {
        listener(key);
      } catch {
        // One screen's listener must not keep the others from hearing.
      }
    }
  };

  const publish = (key: string, value: T | null) => {
    const entry = entries.get(key);
    if (entry?.known && JSON.stringify(entry.value) === JSON.stringify(value)) return;
    set(key, { known: true, value, waitedOut: false });
  };

  const loadUntilKnown = async (key: string, asked: number) => {
    for (let failures = 0; generation === asked && !entries.get(key)?.known;) {
      let value: T | null = null;
      let failed = false;
      try {
        value = await options.load(key);
        failed = value === null && options.nullIsFailure();
      } catch {
        failed = true;
      }
      if (generation !== asked || entries.get(key)?.known) return;
      if (!failed) {
        publish(key, value);
        return;
      }
      const pause = LOAD_RETRY_MS[Math.min(failures, LOAD_RETRY_MS.length - 1)]!;
      failures++;
      await new Promise((resolve) => setTimeout(resolve, pause));
    }
  };

  return {
    read: (key) => entries.get(key) ?? UNKNOWN,
    ensure(key) {
      if (ensured.has(key)) return;
      ensured.add(key);
      const asked = generation;
      setTimeout(() => {
        const entry = entries.get(key);
        if (generation === asked && !entry?.known) set(key, { known: false, value: null, waitedOut: true });
      }, FIRST_VALUE_WAIT_MS);
      void loadUntilKnown(key, asked);
    },
    publish,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    reset() {
      generation++;
      entries = new Map();
      ensured = new Set();
    },
  };
}
