// The copy of the terminal identity in the web view's IndexedDB. Inside the
// till it only backs up the offline database, which is the authority; in a
// plain browser it is the only place the identity lives.
import { openDB, type IDBPDatabase } from "idb";
import type { TerminalIdentity } from "./identity-record";

const MIRROR_DB = "tivra-pos-terminal";
const MIRROR_VERSION = 1;
const STORE = "terminal";
const KEY = "current";

async function openMirror(): Promise<IDBPDatabase> {
  if (typeof indexedDB === "undefined") throw new Error("IndexedDB unavailable");
  try {
    return await openDB(MIRROR_DB, MIRROR_VERSION, {
      upgrade(db) {
        if (!db.objectStoreNames.contains(STORE)) db.createObjectStore(STORE);
      },
    });
  } catch {
    throw new Error("IndexedDB open failed");
  }
}

async function withMirror<T>(failure: string, work: (db: IDBPDatabase) => Promise<T>): Promise<T> {
  const db = await openMirror();
  try {
    return await work(db);
  } catch {
    throw new Error(failure);
  } finally {
    db.close();
  }
}

export function putMirror(identity: TerminalIdentity): Promise<void> {
  return withMirror("IndexedDB put failed", async (db) => {
    await db.put(STORE, identity, KEY);
  });
}

export function getMirror(): Promise<TerminalIdentity | null> {
  return withMirror("IndexedDB get failed", async (db) => {
    const stored: unknown = await db.get(STORE, KEY);
    return isIdentity(stored) ? { ...stored, pairedServerUrl: stored.pairedServerUrl ?? null } : null;
  });
}

export function deleteMirror(): Promise<void> {
  return withMirror("IndexedDB delete failed", (db) => db.delete(STORE, KEY));
}

function isText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

/** A mirror written by another version, or damaged, counts as no identity. */
function isIdentity(value: unknown): value is TerminalIdentity {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Record<string, unknown>;
  return (
    isText(record.terminalId) &&
    isText(record.terminalSecret) &&
    isText(record.businessId) &&
    typeof record.businessName === "string" &&
    (record.registerId === null || typeof record.registerId === "string") &&
    (record.pairedServerUrl === null || record.pairedServerUrl === undefined || typeof record.pairedServerUrl === "string")
  );
}
