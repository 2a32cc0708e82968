// The durable offline store: every operation of the offline store over the
// till's offline database, through the SQL bridge. Loaded lazily, as its own
// chunk, the first time the store is asked for inside the till.
//
// Tables with triggers are written with ON CONFLICT … DO UPDATE (see sql.ts);
// the others the same way, so that no write here ever deletes a row to
// replace it.
import type {
  DeliveryZonesCache,
  HeldCopy,
  LocalCart,
  NumberState,
  OfflineSaleCommit,
  OfflineSaleWrite,
  OutboxCounts,
  OutboxEntry,
  ParkedOrder,
  PrinterConfigCache,
  ReceiptContextCache,
  SyncDiscrepancy,
  SyncHistoryEntry,
  TenderSettingsCache,
} from "./records";
import { UNSENT_SALES_UNREADABLE, type OfflineStore } from "./operations";
import { countOf, inTransaction, offlineDatabase, parseJson, run, selectRows } from "./sqlite-db";
import type { SqlValue } from "./sql";
import { forgetListingMemos } from "./sqlite-catalogue";
import { forgetSnapshotMemo } from "./sqlite-snapshot";

import * as catalogue from "./sqlite-catalogue";
import * as snapshot from "./sqlite-snapshot";

export {
  putCatalog,
  putCatalogPage,
  finishCatalogCrawl,
  patchCatalog,
  readCatalog,
  readCatalogPage,
  countCatalog,
  lookupCatalog,
  getProduct,
  readCategories,
  getCatalogMeta,
  backfillListing,
} from "./sqlite-catalogue";
export { putSaleSnapshot, getSaleSnapshot, readSaleSnapshotFor } from "./sqlite-snapshot";
export { offlineDatabase };

/** Proves the database answers at all. */
export async function assertUsable(): Promise<void> {
  await selectRows("SELECT 1");
}

// ---- local baskets, parked orders, held copies ----

export async function putLocalCart(cart: LocalCart): Promise<void> {
  await run(
    "INSERT INTO local_carts (business_id, register_id, cashier_id, cart_id, exchange_rate_locked, updated_at, payload) " +
      "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (business_id, register_id, cashier_id) DO UPDATE SET " +
      "cart_id = excluded.cart_id, exchange_rate_locked = excluded.exchange_rate_locked, " +
      "updated_at = excluded.updated_at, payload = excluded.payload",
    [
      cart.businessId,
      cart.registerId,
      cart.cashierId,
      cart.cartId,
      typeof cart.exchangeRateUsdToLbp === "number" ? cart.exchangeRateUsdToLbp : null,
      Number(cart.updatedAt) || 0,
      JSON.stringify(cart),
    ],
  );
}

export async function getLocalCart(businessId: string, registerId: string, cashierId: string): Promise<LocalCart | null> {
  try {
    const rows = await selectRows<{ payload: string }>(
      "SELECT payload FROM local_carts WHERE business_id = $1 AND register_id = $2 AND cashier_id = $3",
      [businessId, registerId, cashierId],
    );
    return parseJson<LocalCart>(rows[0]?.payload);
  } catch {
    return null;
  }
}

export async function deleteLocalCart(businessId: string, registerId: string, cashierId: string): Promise<void> {
  try {
    await run("DELETE FROM local_carts WHERE business_id = $1 AND register_id = $2 AND cashier_id = $3", [
      businessId,
      registerId,
      cashierId,
    ]);
  } catch {
    // A basket that cannot be deleted is overwritten by the next save.
  }
}

export async function putParkedCart(parked: ParkedOrder): Promise<void> {
  await run(
    "INSERT INTO local_parked_carts (cart_id, business_id, register_id, parked_at, payload) VALUES ($1, $2, $3, $4, $5) " +
      "ON CONFLICT (cart_id) DO UPDATE SET business_id = excluded.business_id, register_id = excluded.register_id, " +
      "parked_at = excluded.parked_at, payload = excluded.payload",
    [parked.cart.cartId, parked.cart.businessId, parked.cart.registerId, Number(parked.parkedAt) || 0, JSON.stringify(parked)],
  );
}

function payloads<T>(rows: { payload: string }[]): T[] {
  return rows.map((row) => parseJson<T>(row.payload)).filter((value): value is T => value !== null);
}

export async function listParkedCarts(businessId: string, registerId: string): Promise<ParkedOrder[]> {
  return payloads<ParkedOrder>(
    await selectRows("SELECT payload FROM local_parked_carts WHERE business_id = $1 AND register_id = $2 ORDER BY parked_at, cart_id", [
      businessId,
      registerId,
    ]),
  );
}

export async function deleteParkedCart(businessId: string, registerId: string, cartId: string): Promise<void> {
  await run("DELETE FROM local_parked_carts WHERE business_id = $1 AND register_id = $2 AND cart_id = $3", [
    businessId,
    registerId,
    cartId,
  ]);
}

export async function putHeldCopy(copy: HeldCopy): Promise<void> {
  await run(
    "INSERT INTO local_held_copies (business_id, cart_id, register_id, held_here, synced_at, payload) " +
      "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (business_id, cart_id) DO UPDATE SET " +
      "register_id = excluded.register_id, held_here = excluded.held_here, synced_at = excluded.synced_at, " +
      "payload = excluded.payload",
    [copy.businessId, copy.cartId, copy.registerId, copy.heldHere ? 1 : 0, Number(copy.syncedAt) || 0, JSON.stringify(copy)],
  );
}

export async function listHeldCopies(businessId: string, registerId: string): Promise<HeldCopy[]> {
  return payloads<HeldCopy>(
    await selectRows("SELECT payload FROM local_held_copies WHERE business_id = $1 AND register_id = $2 ORDER BY cart_id", [
      businessId,
      registerId,
    ]),
  );
}

export async function deleteHeldCopy(businessId: string, registerId: string, cartId: string): Promise<void> {
  await run("DELETE FROM local_held_copies WHERE business_id = $1 AND register_id = $2 AND cart_id = $3", [businessId, registerId, cartId]);
}

// ---- single-row settings caches ----

interface CacheRow {
  business_id: string;
  synced_at: number;
  payload: string;
}

async function readSingleRow(table: string, businessId: string): Promise<CacheRow | null> {
  try {
    const rows = await selectRows<CacheRow>(`SELECT business_id, synced_at, payload FROM ${table} WHERE id = 1`);
    return rows[0] && rows[0].business_id === businessId ? rows[0] : null;
  } catch {
    return null;
  }
}

async function writeSingleRow(table: string, businessId: string, syncedAt: number, value: unknown): Promise<void> {
  await run(
    `INSERT INTO ${table} (id, business_id, synced_at, payload) VALUES (1, $1, $2, $3) ON CONFLICT (id) DO UPDATE SET ` +
      "business_id = excluded.business_id, synced_at = excluded.synced_at, payload = excluded.payload",
    [businessId, Number(syncedAt) || 0, JSON.stringify(value ?? null)],
  );
}

export async function getPrinterConfigCache(businessId: string): Promise<PrinterConfigCache | null> {
  const row = await readSingleRow("cached_printer_config", businessId);
  return row ? { businessId: row.business_id, syncedAt: Number(row.synced_at), config: parseJson(row.payload) } : null;
}

export function putPrinterConfigCache(record: PrinterConfigCache): Promise<void> {
  return writeSingleRow("cached_printer_config", record.businessId, record.syncedAt, record.config);
}

export async function getTenderSettingsCache(businessId: string): Promise<TenderSettingsCache | null> {
  const row = await readSingleRow("cached_tender_settings", businessId);
  return row ? { businessId: row.business_id, syncedAt: Number(row.synced_at), settings: parseJson(row.payload) } : null;
}

export function putTenderSettingsCache(record: TenderSettingsCache): Promise<void> {
  return writeSingleRow("cached_tender_settings", record.businessId, record.syncedAt, record.settings);
}

export async function getDeliveryZonesCache(businessId: string): Promise<DeliveryZonesCache | null> {
  const row = await readSingleRow("cached_delivery_zones", businessId);
  return row ? { businessId: row.business_id, syncedAt: Number(row.synced_at), zones: parseJson(row.payload) } : null;
}

export function putDeliveryZonesCache(record: DeliveryZonesCache): Promise<void> {
  return writeSingleRow("cached_delivery_zones", record.businessId, record.syncedAt, record.zones);
}

export async function getReceiptContext(businessId: string, registerId: string): Promise<ReceiptContextCache | null> {
  try {
    const rows = await selectRows<CacheRow & { register_id: string; version: number }>(
      "SELECT business_id, register_id, version, synced_at, payload FROM cached_receipt_context WHERE id = 1",
    );
    const row = rows[0];
    if (!row || row.business_id !== businessId || row.register_id !== registerId) return null;
    return {
      businessId: row.business_id,
      registerId: row.register_id,
      version: Number(row.version),
      syncedAt: Number(row.synced_at),
      context: parseJson(row.payload),
    };
  } catch {
    return null;
  }
}

export async function putReceiptContext(record: ReceiptContextCache): Promise<void> {
  await run(
    "INSERT INTO cached_receipt_context (id, business_id, register_id, version, synced_at, payload) " +
      "VALUES (1, $1, $2, $3, $4, $5) ON CONFLICT (id) DO UPDATE SET business_id = excluded.business_id, " +
      "register_id = excluded.register_id, version = excluded.version, synced_at = excluded.synced_at, " +
      "payload = excluded.payload",
    [
      record.businessId,
      record.registerId,
      Number(record.version) || 0,
      Number(record.syncedAt) || 0,
      JSON.stringify(record.context ?? null),
    ],
  );
}

// ---- the outbox and the sync history ----

interface OutboxRow {
  client_request_id: string;
  business_id: string;
  register_id: string;
  kind: OutboxEntry["kind"];
  version: number;
  rung_at: number;
  status: OutboxEntry["status"];
  attempts: number;
  next_attempt_at: number;
  last_error: string | null;
  payload: string;
  set_aside_at: number | null;
}

const OUTBOX_COLUMNS =
  "client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, next_attempt_at, last_error, payload, set_aside_at";

function outboxEntry(row: OutboxRow): OutboxEntry {
  return {
    clientRequestId: row.client_request_id,
    businessId: row.business_id,
    registerId: row.register_id,
    kind: row.kind,
    version: Number(row.version),
    rungAt: Number(row.rung_at),
    status: row.status,
    attempts: Number(row.attempts),
    nextAttemptAt: Number(row.next_attempt_at),
    lastError: row.last_error ?? null,
    payload: row.payload,
    setAsideAt: row.set_aside_at == null ? null : Number(row.set_aside_at),
  };
}

async function outboxRows(where: string, values: (string | number)[], tail = ""): Promise<OutboxEntry[]> {
  const rows = await selectRows<OutboxRow>(`SELECT ${OUTBOX_COLUMNS} FROM outbox WHERE ${where} ${tail}`.trim(), values);
  return rows.map(outboxEntry);
}

type Statement = [query: string, values: SqlValue[]];

/**
 * A row whose request id is queued already stays as it is: the server would
 * see one request id anyway. Only that conflict is passed over; a row that
 * breaks any other rule of the table fails.
 */
function outboxInsert(entry: OutboxEntry): Statement {
  return [
    "INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, " +
      "next_attempt_at, last_error, payload) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) " +
      "ON CONFLICT (client_request_id) DO NOTHING",
    [
      entry.clientRequestId,
      entry.businessId,
      entry.registerId,
      entry.kind,
      entry.version,
      entry.rungAt,
      entry.status,
      entry.attempts,
      entry.nextAttemptAt,
      entry.lastError ?? null,
      entry.payload,
    ],
  ];
}

export async function enqueueOutbox(entry: OutboxEntry): Promise<void> {
  await run(...outboxInsert(entry));
}

/**
 * One offline sale's writes in one transaction of the page's own: its outbox
 * row, the number it used and the deletion of its basket. A request id the
 * outbox holds already writes nothing at all.
 */
export function commitOfflineSale(write: OfflineSaleWrite): Promise<OfflineSaleCommit> {
  const { businessId, registerId, cashierId, cartId } = write.basket;
  return inTransaction(async (tx) => {
    if ((await tx.run(...outboxInsert(write.entry))) === 0) return "alreadyQueued";
    await tx.run(...numberStateUpsert(write.numberState));
    await tx.run("DELETE FROM local_carts WHERE business_id = $1 AND register_id = $2 AND cashier_id = $3 AND cart_id = $4", [
      businessId,
      registerId,
      cashierId,
      cartId,
    ]);
    return "queued";
  });
}

export async function readOutboxEntry(clientRequestId: string): Promise<OutboxEntry | null> {
  return (await outboxRows("client_request_id = $1", [clientRequestId]))[0] ?? null;
}

export function setAsideForeignUnsent(businessId: string): Promise<number> {
  return run("UPDATE outbox SET set_aside_at = $2 WHERE business_id <> $1 AND set_aside_at IS NULL", [businessId, Date.now()]);
}

export function restoreSetAside(businessId: string): Promise<number> {
  return run("UPDATE outbox SET set_aside_at = NULL WHERE business_id = $1 AND set_aside_at IS NOT NULL", [businessId]);
}

export function listSetAside(): Promise<OutboxEntry[]> {
  return outboxRows("set_aside_at IS NOT NULL", [], "ORDER BY rung_at");
}

export function readDueOutbox(businessId: string, registerId: string, now: number, limit: number): Promise<OutboxEntry[]> {
  return outboxRows(
    "status = 'pending' AND business_id = $1 AND register_id = $2 AND next_attempt_at <= $3",
    [businessId, registerId, now, Math.max(0, Math.floor(limit))],
    "ORDER BY rung_at LIMIT $4",
  );
}

export async function readOutboxCounts(businessId: string, registerId: string): Promise<OutboxCounts> {
  const rows = await selectRows<{ status: string; n: number; oldest: number | null }>(
    "SELECT status, count(*) AS n, min(rung_at) AS oldest FROM outbox WHERE business_id = $1 AND register_id = $2 GROUP BY status",
    [businessId, registerId],
  );
  const group = (status: string) => rows.find((row) => row.status === status);
  const oldest = ["pending", "blocked"]
    .map((status) => group(status)?.oldest)
    .filter((at): at is number => at !== null && at !== undefined)
    .map(Number);
  return {
    pending: Number(group("pending")?.n ?? 0),
    blocked: Number(group("blocked")?.n ?? 0),
    oldestRungAt: oldest.length ? Math.min(...oldest) : null,
  };
}

async function countUnsent(where: string, values: string[]): Promise<number> {
  try {
    return countOf(await selectRows(`SELECT count(*) AS n FROM outbox WHERE ${where}`, values));
  } catch {
    throw new Error(UNSENT_SALES_UNREADABLE);
  }
}

export function countForeignUnsent(businessId: string): Promise<number> {
  return countUnsent("business_id <> $1 AND set_aside_at IS NULL", [businessId]);
}

export function countUnsentOnOtherRegisters(businessId: string, registerId: string): Promise<number> {
  return countUnsent("business_id = $1 AND register_id <> $2", [businessId, registerId]);
}

export async function deleteOutboxEntry(clientRequestId: string): Promise<void> {
  await run("DELETE FROM outbox WHERE client_request_id = $1", [clientRequestId]);
}

export async function rescheduleOutboxEntry(clientRequestId: string, nextAttemptAt: number, lastError: string | null): Promise<void> {
  await run("UPDATE outbox SET attempts = attempts + 1, next_attempt_at = $2, last_error = $3 WHERE client_request_id = $1", [
    clientRequestId,
    nextAttemptAt,
    lastError ?? null,
  ]);
}

export async function blockOutboxEntry(clientRequestId: string, lastError: string | null): Promise<void> {
  await run("UPDATE outbox SET status = 'blocked', attempts = attempts + 1, last_error = $2 WHERE client_request_id = $1", [
    clientRequestId,
    lastError ?? null,
  ]);
}

export async function retryOutboxEntry(
  businessId: string,
  registerId: string,
  clientRequestId: string,
  nextAttemptAt: number,
): Promise<void> {
  await run(
    "UPDATE outbox SET status = 'pending', attempts = 0, next_attempt_at = $4 " +
      "WHERE client_request_id = $3 AND business_id = $1 AND register_id = $2",
    [businessId, registerId, clientRequestId, nextAttemptAt],
  );
}

export function listOutbox(businessId: string, registerId: string): Promise<OutboxEntry[]> {
  return outboxRows("business_id = $1 AND register_id = $2", [businessId, registerId], "ORDER BY rung_at");
}

export async function listOutboxRegisters(businessId: string): Promise<string[]> {
  const rows = await selectRows<{ register_id: string }>(
    "SELECT register_id FROM outbox WHERE business_id = $1 UNION SELECT register_id FROM sync_history WHERE business_id = $1",
    [businessId],
  );
  return rows.map((row) => row.register_id);
}

export async function recordSynced(entry: SyncHistoryEntry): Promise<void> {
  await run(
    "INSERT INTO sync_history (client_request_id, business_id, register_id, kind, rung_at, synced_at, attempts, last_error, " +
      "server_transaction_id, discrepancies, payload, server_result) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) " +
      "ON CONFLICT (client_request_id) DO UPDATE SET business_id = excluded.business_id, register_id = excluded.register_id, " +
      "kind = excluded.kind, rung_at = excluded.rung_at, synced_at = excluded.synced_at, attempts = excluded.attempts, " +
      "last_error = excluded.last_error, server_transaction_id = excluded.server_transaction_id, " +
      "discrepancies = excluded.discrepancies, payload = excluded.payload, server_result = excluded.server_result",
    [
      entry.clientRequestId,
      entry.businessId,
      entry.registerId,
      entry.kind,
      entry.rungAt,
      entry.syncedAt,
      entry.attempts,
      entry.lastError ?? null,
      entry.serverTransactionId ?? null,
      JSON.stringify(entry.discrepancies ?? []),
      entry.payload,
      entry.serverResult ?? "null",
    ],
  );
}

function discrepanciesOf(text: string): SyncDiscrepancy[] {
  const parsed = parseJson<unknown>(text);
  return Array.isArray(parsed) ? (parsed as SyncDiscrepancy[]) : [];
}

export async function listSyncHistory(businessId: string, registerId: string, since: number): Promise<SyncHistoryEntry[]> {
  const rows = await selectRows<Record<string, unknown>>(
    "SELECT client_request_id, business_id, register_id, kind, rung_at, synced_at, attempts, last_error, " +
      "server_transaction_id, discrepancies, payload, server_result FROM sync_history " +
      "WHERE business_id = $1 AND register_id = $2 AND synced_at >= $3 ORDER BY synced_at DESC",
    [businessId, registerId, since],
  );
  return rows.map((row) => ({
    clientRequestId: String(row.client_request_id),
    businessId: String(row.business_id),
    registerId: String(row.register_id),
    kind: row.kind as SyncHistoryEntry["kind"],
    rungAt: Number(row.rung_at),
    syncedAt: Number(row.synced_at),
    attempts: Number(row.attempts),
    lastError: (row.last_error as string | null) ?? null,
    serverTransactionId: (row.server_transaction_id as string | null) ?? null,
    discrepancies: discrepanciesOf(String(row.discrepancies)),
    payload: String(row.payload),
    serverResult: String(row.server_result),
  }));
}

export async function pruneSyncHistory(before: number): Promise<void> {
  await run("DELETE FROM sync_history WHERE synced_at < $1", [before]);
}

// ---- offline receipt numbering ----

interface NumberRow {
  business_id: string;
  register_id: string;
  day: string;
  band: number;
  next_seq: number;
  updated_at: number;
  time_zone: string | null;
  offline_selling: number | null;
}

const NUMBER_COLUMNS = "business_id, register_id, day, band, next_seq, updated_at, time_zone, offline_selling";

function numberState(row: NumberRow | undefined): NumberState | null {
  if (!row) return null;
  return {
    businessId: row.business_id,
    registerId: row.register_id,
    day: row.day,
    band: Number(row.band),
    nextSeq: Number(row.next_seq),
    updatedAt: Number(row.updated_at),
    timeZone: row.time_zone ?? null,
    offlineSelling: row.offline_selling == null ? null : Number(row.offline_selling) === 1,
  };
}

export async function getNumberState(businessId: string, registerId: string, day: string): Promise<NumberState | null> {
  try {
    const rows = await selectRows<NumberRow>(
      `SELECT ${NUMBER_COLUMNS} FROM number_state WHERE business_id = $1 AND register_id = $2 AND day = $3`,
      [businessId, registerId, day],
    );
    return numberState(rows[0]);
  } catch {
    return null;
  }
}

export async function getCurrentNumberState(businessId: string, registerId: string): Promise<NumberState | null> {
  const rows = await selectRows<NumberRow>(
    `SELECT ${NUMBER_COLUMNS} FROM number_state WHERE business_id = $1 AND register_id = $2 ORDER BY day DESC LIMIT 1`,
    [businessId, registerId],
  );
  return numberState(rows[0]);
}

/** A merge never moves a series backwards: the larger `next_seq` stays, whatever the band. */
function numberStateUpsert(state: NumberState): Statement {
  return [
    `INSERT INTO number_state (${NUMBER_COLUMNS}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ` +
      "ON CONFLICT (business_id, register_id, day) DO UPDATE SET band = excluded.band, " +
      "next_seq = max(number_state.next_seq, excluded.next_seq), updated_at = excluded.updated_at, " +
      "time_zone = COALESCE(excluded.time_zone, number_state.time_zone), " +
      "offline_selling = COALESCE(excluded.offline_selling, number_state.offline_selling)",
    [
      state.businessId,
      state.registerId,
      state.day,
      state.band,
      state.nextSeq,
      state.updatedAt,
      state.timeZone ?? null,
      state.offlineSelling === null || state.offlineSelling === undefined ? null : state.offlineSelling ? 1 : 0,
    ],
  ];
}

export async function putNumberState(state: NumberState): Promise<void> {
  await run(...numberStateUpsert(state));
}

// ---- unpair ----

/** What an unpair empties, in order. The outbox, identity, events and invoice series stay. */
const CLEARED_ON_UNPAIR = [
  "DELETE FROM cached_products",
  "DELETE FROM cache_meta WHERE entity = 'catalog'",
  "DELETE FROM cached_sale_snapshot",
  "DELETE FROM cached_snapshot_core",
  "DELETE FROM cached_snapshot_rows",
  "DELETE FROM local_carts",
  "DELETE FROM local_parked_carts",
  "DELETE FROM local_held_copies",
  "DELETE FROM sync_history",
  "DELETE FROM number_state",
  "DELETE FROM cached_receipt_context",
  "DELETE FROM cached_tender_settings",
  "DELETE FROM cached_printer_config",
  "DELETE FROM cached_delivery_zones",
  // The customer cache: its contentless search table is emptied with its own command.
  "INSERT INTO cached_customers_search (cached_customers_search) VALUES ('delete-all')",
  "DELETE FROM cached_customers",
  "DELETE FROM cache_meta WHERE entity = 'customers'",
];

export async function clearCatalog(): Promise<void> {
  forgetListingMemos();
  forgetSnapshotMemo();
  for (const statement of CLEARED_ON_UNPAIR) {
    try {
      await run(statement);
    } catch {
      // One table that will not empty must not keep the rest.
    }
  }
}

/** The durable store: every operation of the offline store over the offline database. */
export const sqliteStore = {
  putCatalog: catalogue.putCatalog,
  putCatalogPage: catalogue.putCatalogPage,
  finishCatalogCrawl: catalogue.finishCatalogCrawl,
  readCatalog: catalogue.readCatalog,
  readCatalogPage: catalogue.readCatalogPage,
  countCatalog: catalogue.countCatalog,
  lookupCatalog: catalogue.lookupCatalog,
  getProduct: catalogue.getProduct,
  readCategories: catalogue.readCategories,
  getCatalogMeta: catalogue.getCatalogMeta,
  putSaleSnapshot: snapshot.putSaleSnapshot,
  getSaleSnapshot: snapshot.getSaleSnapshot,
  readSaleSnapshotFor: snapshot.readSaleSnapshotFor,
  putLocalCart,
  getLocalCart,
  deleteLocalCart,
  putParkedCart,
  listParkedCarts,
  deleteParkedCart,
  putHeldCopy,
  listHeldCopies,
  deleteHeldCopy,
  getPrinterConfigCache,
  putPrinterConfigCache,
  getTenderSettingsCache,
  putTenderSettingsCache,
  getDeliveryZonesCache,
  putDeliveryZonesCache,
  enqueueOutbox,
  commitOfflineSale,
  readOutboxEntry,
  setAsideForeignUnsent,
  restoreSetAside,
  listSetAside,
  readDueOutbox,
  readOutboxCounts,
  countForeignUnsent,
  countUnsentOnOtherRegisters,
  deleteOutboxEntry,
  rescheduleOutboxEntry,
  blockOutboxEntry,
  patchCatalog: catalogue.patchCatalog,
  listOutbox,
  listOutboxRegisters,
  retryOutboxEntry,
  recordSynced,
  listSyncHistory,
  pruneSyncHistory,
  getReceiptContext,
  putReceiptContext,
  getNumberState,
  getCurrentNumberState,
  putNumberState,
  clearCatalog,
} satisfies OfflineStore;
