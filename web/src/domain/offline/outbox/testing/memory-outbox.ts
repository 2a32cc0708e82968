// The outbox and sync history in memory, for the tests of the drain, the
// runner and send-now: the store operations they use, with the durable
// store's meaning (ordering, limits, attempts counted by reschedule and
// block), a log of every write, and switches that make a write fail.
import type { OfflineStore } from "../../operations";
import type { OutboxEntry, SyncHistoryEntry } from "../../records";

export interface MemoryOutbox {
  rows: Map<string, OutboxEntry>;
  history: Map<string, SyncHistoryEntry>;
  writes: string[];
  /** Operations that throw instead of writing. */
  failing: Set<keyof OfflineStore>;
  store: Pick<
    OfflineStore,
    | "readOutboxEntry"
    | "readDueOutbox"
    | "readOutboxCounts"
    | "deleteOutboxEntry"
    | "rescheduleOutboxEntry"
    | "blockOutboxEntry"
    | "listOutbox"
    | "listOutboxRegisters"
    | "recordSynced"
    | "listSyncHistory"
    | "pruneSyncHistory"
  >;
  clear(): void;
  add(entry: OutboxEntry): void;
}

export function memoryOutbox(): MemoryOutbox {
  const memory: MemoryOutbox = {
    rows: new Map(),
    history: new Map(),
    writes: [],
    failing: new Set(),
    store: null as never,
    clear() {
      memory.rows.clear();
      memory.history.clear();
      memory.writes.length = 0;
      memory.failing.clear();
    },
    add(entry) {
      memory.rows.set(entry.clientRequestId, { ...entry });
    },
  };
  const write = (name: keyof OfflineStore, id: string) => {
    if (memory.failing.has(name)) throw new Error(`${name} failed`);
    memory.writes.push(`${name} ${id}`);
  };
  const byRungAt = (a: { rungAt: number }, b: { rungAt: number }) => a.rungAt - b.rungAt;
  const update = (id: string, change: Partial<OutboxEntry>) => {
    const row = memory.rows.get(id);
    if (row) memory.rows.set(id, { ...row, ...change });
  };
  memory.store = {
    async readOutboxEntry(id) {
      const row = memory.rows.get(id);
      return row ? { ...row } : null;
    },
    async readDueOutbox(businessId, registerId, now, limit) {
      return [...memory.rows.values()]
        .filter((r) => r.status === "pending" && r.businessId === businessId && r.registerId === registerId && r.nextAttemptAt <= now)
        .sort(byRungAt)
        .slice(0, limit)
        .map((r) => ({ ...r }));
    },
    async readOutboxCounts(businessId, registerId) {
      const rows = [...memory.rows.values()].filter((r) => r.businessId === businessId && r.registerId === registerId);
      const oldest = rows.map((r) => r.rungAt);
      return {
        pending: rows.filter((r) => r.status === "pending").length,
        blocked: rows.filter((r) => r.status === "blocked").length,
        oldestRungAt: oldest.length ? Math.min(...oldest) : null,
      };
    },
    async deleteOutboxEntry(id) {
      write("deleteOutboxEntry", id);
      memory.rows.delete(id);
    },
    async rescheduleOutboxEntry(id, nextAttemptAt, lastError) {
      write("rescheduleOutboxEntry", id);
      const row = memory.rows.get(id);
      if (row) update(id, { attempts: row.attempts + 1, nextAttemptAt, lastError });
    },
    async blockOutboxEntry(id, lastError) {
      write("blockOutboxEntry", id);
      const row = memory.rows.get(id);
      if (row) update(id, { status: "blocked", attempts: row.attempts + 1, lastError });
    },
    async listOutbox(businessId, registerId) {
      return [...memory.rows.values()].filter((r) => r.businessId === businessId && r.registerId === registerId).sort(byRungAt);
    },
    async listOutboxRegisters(businessId) {
      const all = [...memory.rows.values(), ...memory.history.values()].filter((r) => r.businessId === businessId);
      return [...new Set(all.map((r) => r.registerId))];
    },
    async recordSynced(entry) {
      write("recordSynced", entry.clientRequestId);
      memory.history.set(entry.clientRequestId, structuredClone(entry));
    },
    async listSyncHistory(businessId, registerId, since) {
      return [...memory.history.values()].filter((h) => h.businessId === businessId && h.registerId === registerId && h.syncedAt >= since);
    },
    async pruneSyncHistory(before) {
      write("pruneSyncHistory", String(before));
      for (const [id, h] of memory.history) if (h.syncedAt < before) memory.history.delete(id);
    },
  };
  return memory;
}

/** A queued sale's outbox row, with a payload of the fields the drain reads. */
export function saleRow(id: string, fields: Partial<OutboxEntry> = {}, payload: Record<string, unknown> = {}): OutboxEntry {
  const rungAt = fields.rungAt ?? 1_000;
  return {
    clientRequestId: id,
    businessId: "biz_1",
    registerId: "reg_1",
    kind: "sale",
    version: 2,
    rungAt,
    status: "pending",
    attempts: 0,
    nextAttemptAt: 0,
    lastError: null,
    payload: JSON.stringify({
      clientRequestId: id,
      businessId: "biz_1",
      registerId: "reg_1",
      shiftId: "shf_1",
      rungAt,
      transactionNumber: `POS-20261216-${id}`,
      lines: [{ variantId: "var_1", quantity: 1, packConfigId: null, note: null, quotedUnitPriceUsd: "2.50" }],
      tender: { paymentMethod: "cash" },
      quoted: {
        subtotalUsd: "2.50",
        discountTotalUsd: "0.00",
        deliveryFeeUsd: "0.00",
        totalUsd: "2.50",
        totalLbp: "223750",
        exchangeRateUsdToLbp: 89500,
      },
      ...payload,
    }),
    ...fields,
  };
}

/** A queued drawer movement's outbox row. */
export function drawerRow(id: string, fields: Partial<OutboxEntry> = {}, payload: Record<string, unknown> = {}): OutboxEntry {
  const row = saleRow(id, { kind: "drawer_event", version: 1, ...fields });
  const event = {
    clientRequestId: id,
    shiftId: "shf_1",
    userId: "usr_1",
    userName: "Rana",
    type: "payout",
    amount: "5.00",
    rungAt: row.rungAt,
  };
  return { ...row, payload: JSON.stringify({ ...event, ...payload }) };
}
