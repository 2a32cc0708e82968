// Outbox and sync-history rows for tests, with the fields a test does not
// care about filled in: one sale row of register "reg" of business "biz",
// pending and due, its payload given as a value or as raw text.
import type { OutboxEntry, SyncHistoryEntry } from "../domain/offline/records";

export function outboxRow(id: string, payload: unknown, fields: Partial<OutboxEntry> = {}): OutboxEntry {
  return {
    clientRequestId: id,
    businessId: "biz",
    registerId: "reg",
    kind: "sale",
    version: 2,
    rungAt: 1_000,
    status: "pending",
    attempts: 0,
    nextAttemptAt: 0,
    lastError: null,
    payload: typeof payload === "string" ? payload : JSON.stringify(payload),
    ...fields,
  };
}

/** The same row once the server accepted it, with its stored answer. */
export function historyRow(id: string, payload: unknown, serverResult: unknown, fields: Partial<SyncHistoryEntry> = {}): SyncHistoryEntry {
  return {
    ...outboxRow(id, payload),
    syncedAt: 9_000,
    serverTransactionId: "srv-" + id,
    discrepancies: [],
    serverResult: JSON.stringify(serverResult),
    ...fields,
  };
}
