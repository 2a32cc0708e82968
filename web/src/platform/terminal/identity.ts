// The terminal identity: where it is kept, how it is read, written and
// cleared, and the state the screens watch. Inside the till the offline
// database holds it (the browser may evict its own storage, and a till that
// loses its identity cannot sell until it is paired again) with a mirror in
// IndexedDB; in a plain browser the mirror alone is used.
import { useSyncExternalStore } from "react";
import { isDesktop } from "../shell/platform";
import { lazyModule } from "../shell/lazy";
import { clearOfflineUnlock, clearRecoveryVerifier } from "../shell/offline-unlock";
import type { TerminalIdentity } from "./identity-record";
import { terminalDatabase } from "./terminal-db";

export type { TerminalIdentity } from "./identity-record";

// The mirror (with the IndexedDB library under it), and writing and clearing
// the identity, load when first needed: a paired till's start only reads its
// identity from the database.
const loadMirror = lazyModule(() => import("./identity-mirror"));
const getMirror = () => loadMirror().then((mirror) => mirror.getMirror());
const loadWrites = lazyModule(() => import("./identity-writes"));

const LOAD_TRIES = 3;
const RETRY_STEP_MS = 120;

interface IdentityRow {
  terminal_id: string;
  terminal_secret: string;
  business_id: string;
  business_name: string;
  register_id: string | null;
  paired_server_url: string | null;
}

function fromRow(row: IdentityRow): TerminalIdentity {
  return {
    terminalId: row.terminal_id,
    terminalSecret: row.terminal_secret,
    businessId: row.business_id,
    businessName: row.business_name,
    registerId: row.register_id ?? null,
    pairedServerUrl: row.paired_server_url ?? null,
  };
}

async function readRow(): Promise<TerminalIdentity | null> {
  const db = await terminalDatabase();
  const rows = await db.select<IdentityRow>(
    "SELECT terminal_id, terminal_secret, business_id, business_name, register_id, paired_server_url " +
      "FROM terminal_identity WHERE id = 1",
  );
  return rows[0] ? fromRow(rows[0]) : null;
}

export const terminalIdentityStore = {
  /** The database row is the record: its failure is raised, the mirror's is not. */
  save: (identity: TerminalIdentity): Promise<void> => loadWrites().then((writes) => writes.saveIdentity(identity)),

  /** Inside the till the mirror is asked only when the database answers without a row. */
  async load(): Promise<TerminalIdentity | null> {
    if (!isDesktop()) return getMirror();
    const stored = await readRow();
    if (stored) return stored;
    const mirrored = await getMirror().catch(() => null);
    if (mirrored)
      await loadWrites()
        .then((writes) => writes.writeRow(mirrored))
        .catch(() => undefined);
    return mirrored;
  },

  clear: (): Promise<void> => loadWrites().then((writes) => writes.clearIdentity()),
};

// ---- the state the screens watch ----

export interface TerminalIdentityState {
  terminal: TerminalIdentity | null;
  /** Whether a load has finished. */
  hydrated: boolean;
  /** Every try of the last load failed. */
  unreadable: boolean;
  error: string | null;
}

let state: TerminalIdentityState = { terminal: null, hydrated: false, unreadable: false, error: null };
const listeners = new Set<(state: TerminalIdentityState) => void>();
let loading: Promise<TerminalIdentity | null> | null = null;

function setState(next: Partial<TerminalIdentityState>): void {
  state = { ...state, ...next };
  for (const listener of [...listeners]) {
    try {
      listener(state);
    } catch {
      // A screen's listener must not break the others.
    }
  }
}

export function terminalIdentityState(): TerminalIdentityState {
  return state;
}

export function onTerminalIdentityChange(listener: (state: TerminalIdentityState) => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function useTerminalIdentity(): TerminalIdentityState {
  return useSyncExternalStore(onTerminalIdentityChange, terminalIdentityState, terminalIdentityState);
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function loadWithTries(): Promise<TerminalIdentity | null> {
  let lastError: unknown = null;
  for (let attempt = 1; attempt <= LOAD_TRIES; attempt++) {
    try {
      const terminal = await terminalIdentityStore.load();
      setState({ terminal, hydrated: true, unreadable: false, error: null });
      return terminal;
    } catch (error) {
      lastError = error;
      if (attempt < LOAD_TRIES) await wait(RETRY_STEP_MS * attempt);
    }
  }
  // The state keeps what it had, so the next caller that needs the identity loads again.
  console.warn("[terminal] could not read the stored identity");
  setState({ unreadable: true, error: errorText(lastError) });
  return state.terminal;
}

/** Reads the stored identity; concurrent callers share one load. Never rejects. */
export function loadTerminalIdentity(): Promise<TerminalIdentity | null> {
  loading ??= loadWithTries().finally(() => {
    loading = null;
  });
  return loading;
}

export function currentTerminal(): TerminalIdentity | null {
  return state.hydrated ? state.terminal : null;
}

export async function ensureTerminal(): Promise<TerminalIdentity | null> {
  if (!state.hydrated) await loadTerminalIdentity();
  return currentTerminal();
}

export async function saveTerminalIdentity(identity: TerminalIdentity): Promise<void> {
  await terminalIdentityStore.save(identity);
  setState({ terminal: identity, hydrated: true, unreadable: false, error: null });
}

/** Forgets the pairing and the offline PIN verifiers that came with it. */
export async function clearTerminalIdentity(): Promise<void> {
  await terminalIdentityStore.clear();
  if (isDesktop()) {
    await clearOfflineUnlock(null).catch((error: unknown) => {
      console.warn("[terminal] could not clear the offline PIN verifier", errorText(error));
    });
    await clearRecoveryVerifier(null).catch((error: unknown) => {
      console.warn("[terminal] could not clear the recovery verifier", errorText(error));
    });
  }
  setState({ terminal: null, hydrated: true });
}
