// The sync page's rows: one per outbox row and per sync-history row of the
// till's registers, each with what the page shows of it, read from the
// stored payload and the server's stored answer. Free of React.
import { displayNumber } from "../../domain/receipt/receipt-builder";
import { readServerAnswer, twoPlaces } from "../../domain/offline/history/offline-history";
import { isObject, parseObject, readSaleFacts, textOf, type SaleFacts } from "../../domain/offline/history/sale-payload";
import { readQueuedDrawerEvent, type QueuedDrawerEvent } from "../../domain/offline/outbox/queued";
import { refusalInWords } from "../../domain/offline/outbox/refusal-words";
import type { OutboxEntry, OutboxKind, OutboxStatus, SyncDiscrepancy, SyncHistoryEntry } from "../../domain/offline/records";

export type SyncStatus = "waiting" | "blocked" | "synced" | "differs";
export type StuckReason = "shiftClosed" | "shiftElsewhere" | "notPaired" | "unreachable";

/** What the server's stored answer says of the sale it booked, as text. */
export interface ServerFacts {
  transactionNumber: string | null;
  invoiceNumber: string | null;
  createdAt: string | null;
  totalUsd: string | null;
  totalLbp: string | null;
  exchangeRateUsdToLbp: string | null;
}

export interface SyncRow {
  id: string;
  kind: OutboxKind;
  businessId: string;
  registerId: string;
  sale: SaleFacts | null;
  drawerEvent: QueuedDrawerEvent | null;
  receiptNumber: string | null;
  totalUsd: string | null;
  syncStatus: SyncStatus;
  rungAt: number;
  status: OutboxStatus | null;
  attempts: number;
  lastError: string | null;
  nextAttemptAt: number | null;
  syncedAt: number | null;
  serverTransactionId: string | null;
  discrepancies: SyncDiscrepancy[];
  server: ServerFacts | null;
}

const textOfValue = (value: unknown): string | null =>
  typeof value === "number" && Number.isFinite(value) ? String(value) : value instanceof Date ? value.toISOString() : textOf(value);

function serverFactsOf(serverResult: string): ServerFacts {
  const answer = parseObject(serverResult) ?? {};
  const read = readServerAnswer(serverResult);
  return {
    transactionNumber: read.transactionNumber,
    invoiceNumber: read.invoiceNumber,
    createdAt: read.createdAt,
    totalUsd: textOfValue(answer.totalUsd),
    totalLbp: textOfValue(answer.totalLbp),
    exchangeRateUsdToLbp: textOfValue(answer.exchangeRateUsdToLbp),
  };
}

function drawerTotal(event: QueuedDrawerEvent | null): string | null {
  if (!event || event.type === "no_sale" || event.currency === "LBP") return null;
  return event.amount;
}

function common(row: OutboxEntry | SyncHistoryEntry) {
  const sale = row.kind === "sale" ? readSaleFacts(row.payload) : null;
  const drawerEvent = row.kind === "drawer_event" ? readQueuedDrawerEvent(row.payload) : null;
  return {
    id: row.clientRequestId,
    kind: row.kind,
    businessId: row.businessId,
    registerId: row.registerId,
    sale,
    drawerEvent,
    totalUsd: sale ? twoPlaces(sale.quoted.totalUsd) : drawerTotal(drawerEvent),
    rungAt: row.rungAt,
    attempts: row.attempts,
    // A row blocked before the drain put refusals in words still shows them so.
    lastError: row.lastError === null ? null : refusalInWords(row.lastError),
  };
}

const provisionalOf = (sale: SaleFacts | null) => (sale?.transactionNumber ? displayNumber(sale.transactionNumber) : null);

export function rowOfOutbox(row: OutboxEntry): SyncRow {
  const base = common(row);
  return {
    ...base,
    receiptNumber: provisionalOf(base.sale),
    syncStatus: row.status === "blocked" ? "blocked" : "waiting",
    status: row.status,
    nextAttemptAt: row.status === "pending" && row.nextAttemptAt > 0 ? row.nextAttemptAt : null,
    syncedAt: null,
    serverTransactionId: null,
    discrepancies: [],
    server: null,
  };
}

export function rowOfHistory(row: SyncHistoryEntry): SyncRow {
  const base = common(row);
  const server = serverFactsOf(row.serverResult);
  const discrepancies = Array.isArray(row.discrepancies) ? row.discrepancies.filter(isObject) : [];
  return {
    ...base,
    receiptNumber: row.kind === "sale" ? (server.invoiceNumber ?? provisionalOf(base.sale)) : null,
    syncStatus: discrepancies.length > 0 ? "differs" : "synced",
    status: null,
    nextAttemptAt: null,
    syncedAt: row.syncedAt,
    serverTransactionId: row.serverTransactionId,
    discrepancies,
    server,
  };
}

export interface SyncLists {
  unsent: SyncRow[];
  synced: SyncRow[];
}

/** Waiting and blocked rows oldest first; synced ones newest first. */
export function syncLists(outbox: readonly OutboxEntry[], history: readonly SyncHistoryEntry[]): SyncLists {
  return {
    unsent: outbox.map(rowOfOutbox).sort((a, b) => a.rungAt - b.rungAt),
    synced: history.map(rowOfHistory).sort((a, b) => (b.syncedAt ?? 0) - (a.syncedAt ?? 0)),
  };
}

const STUCK: readonly [StuckReason, (error: string) => boolean][] = [
  [
    "shiftClosed",
    (e) => e.includes("shift this sale was rung in has closed") || e.includes("shift this drawer movement was made in has closed"),
  ],
  ["shiftElsewhere", (e) => e.includes("shift does not belong to this terminal")],
  ["notPaired", (e) => e.includes("not paired to a register")],
  ["unreachable", (e) => e.startsWith("unreachable after")],
];

/** Why a blocked row is stuck, read from its last error; null when the error says nothing the page can explain. */
export function stuckReason(lastError: string | null): StuckReason | null {
  if (!lastError) return null;
  const error = lastError.toLowerCase();
  return STUCK.find(([, says]) => says(error))?.[0] ?? null;
}

/** The names of the fields that differ, once each, in the order they came. */
export function differingFields(discrepancies: readonly SyncDiscrepancy[]): string[] {
  return [...new Set(discrepancies.map((d) => d.field))];
}
