// The drain of one register's outbox: the due rows oldest first, each sent
// once, and each failure classified as a retry later or a block until a
// person looks; a refused session leaves the row as it was. A row leaves the outbox only through `recordSent`, after the
// server accepted it.
import type { ReplayDrawerEventInput, ReplayQueuedSaleInput } from "../../../../../contract/server";
import { errorCode, ServerCallError, toServerCallError } from "../../lib/call-error";
import type { OutboxEntry, OutboxKind } from "../records";
import { offlineStore } from "../store";
import { findDiscrepancies } from "./discrepancies";
import { refusalInWords } from "./refusal-words";
import { readQueuedDrawerEvent, readQueuedSale } from "./queued";
import { toDrawerReplayInput, toReplayInput } from "./replay";

export interface DrainResult {
  sent: number;
  retried: number;
  blocked: number;
}

/** Sends one queued sale; answers the server's booking. */
export type SaleSender = (input: ReplayQueuedSaleInput) => Promise<unknown>;
/** Sends one queued drawer movement. */
export type DrawerEventSender = (input: ReplayDrawerEventInput) => Promise<unknown>;
/** Whether an error means no answer came from the server at all. */
export type TransportFailureTest = (error: unknown) => boolean;

export type SendVerdict = { verdict: "retry"; reason: string } | { verdict: "blocked"; reason: string };

export const DRAIN_BATCH = 25;
export const BLOCK_AT_ATTEMPT = 12;
export const HISTORY_KEPT_MS = 720 * 3_600_000;

export const UNREADABLE_SALE = "The queued sale could not be read.";
export const UNREADABLE_DRAWER_EVENT = "The queued drawer movement could not be read.";

// Indexed by the attempt about to be scheduled; entry 0 is "at once".
const RETRY_DELAYS_MS = [0, 5_000, 15_000, 60_000, 300_000, 900_000];

/** The wait before the next try, by the number of the attempt about to be scheduled (attempts + 1). */
export function retryDelayMs(attempt: number): number {
  const index = Math.max(0, Math.min(Math.floor(attempt), RETRY_DELAYS_MS.length - 1));
  return RETRY_DELAYS_MS[index]!;
}

// The server has answered and will answer the same way however often it is
// asked: a row too large for it is refused as it stands, not lost on the way.
const PERMANENT_CODES = new Set([
  "PRECONDITION_FAILED",
  "FORBIDDEN",
  "BAD_REQUEST",
  "NOT_FOUND",
  "UNPROCESSABLE_CONTENT",
  "PAYLOAD_TOO_LARGE",
]);

function reasonOf(error: unknown): string {
  if (error instanceof Error) return refusalInWords(error.message);
  if (typeof error === "string") return error;
  return "Unknown error";
}

/** Whether a failed send is worth trying again later, or must wait for a person. */
export function classifySendFailure(
  error: unknown,
  attempts: number,
  kind: OutboxKind,
  isTransportFailure: TransportFailureTest,
): SendVerdict {
  const reason = reasonOf(error);
  const last = attempts + 1 >= BLOCK_AT_ATTEMPT;
  if (isTransportFailure(error)) {
    return last
      ? { verdict: "blocked", reason: `Unreachable after ${BLOCK_AT_ATTEMPT} attempts: ${reason}` }
      : { verdict: "retry", reason };
  }
  const code = errorCode(error);
  // A drawer movement whose shift the server does not know yet may be one
  // it has still to receive from another till: worth asking again.
  if (code !== undefined && PERMANENT_CODES.has(code) && !(code === "NOT_FOUND" && kind === "drawer_event")) {
    return { verdict: "blocked", reason };
  }
  return last
    ? { verdict: "blocked", reason: `Still failing after ${BLOCK_AT_ATTEMPT} attempts: ${reason}` }
    : { verdict: "retry", reason };
}

const NETWORK_MESSAGE = /failed to fetch|load failed|networkerror|network request failed/i;

const fromServerClient = (error: unknown): error is Error =>
  error instanceof Error && (error.name === "TRPCClientError" || error instanceof ServerCallError);

/**
 * The runner's test of a transport failure: an error of the server client
 * with no server data, caused by a network-level type error (or marked so
 * by the client's fetch), or in the words browsers use for one.
 */
export function isTransportFailure(error: unknown): boolean {
  if (!fromServerClient(error) || toServerCallError(error).data !== null) return false;
  if (NETWORK_MESSAGE.test(error.message)) return true;
  for (let at: unknown = error, depth = 0; at instanceof Error && depth < 5; at = at.cause, depth++) {
    if (at instanceof ServerCallError && at.transport) return true;
    if (depth > 0 && at instanceof TypeError) return true;
  }
  return false;
}

/** Whether the till itself refused the call before anything left it. */
function neverSent(error: unknown): boolean {
  return toServerCallError(error).neverSent;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

const sentListeners = new Set<(kind: OutboxKind) => void>();

/** Hears of every row the server accepted (the query cache marks its lists stale); answers the unsubscribe. */
export function onOutboxRowSent(listener: (kind: OutboxKind) => void): () => void {
  sentListeners.add(listener);
  return () => {
    sentListeners.delete(listener);
  };
}

/** The kinds under which the page reports a sync history that could not be kept. */
export type HistoryFailureKind = "sync_history_write_failed" | "sync_history_prune_failed";
const historyFailureListeners = new Set<(kind: HistoryFailureKind, message: string) => void>();

/** Hears of every sync history that could not be written or pruned (the outbox loops report it); answers the unsubscribe. */
export function onSyncHistoryFailure(listener: (kind: HistoryFailureKind, message: string) => void): () => void {
  historyFailureListeners.add(listener);
  return () => {
    historyFailureListeners.delete(listener);
  };
}

function tellHistoryFailure(kind: HistoryFailureKind, error: unknown): void {
  for (const listener of [...historyFailureListeners]) {
    try {
      listener(kind, errorText(error));
    } catch {
      // Reporting must never undo the send.
    }
  }
}

function tellSent(kind: OutboxKind): void {
  for (const listener of [...sentListeners]) {
    try {
      listener(kind);
    } catch {
      // A listener's fault must not undo a send the server accepted.
    }
  }
}

/**
 * Moves an accepted row into the sync history, then out of the outbox. The
 * row goes even when the history cannot be written: the server has it, and
 * sending it again would only be answered with the same booking.
 */
export async function recordSent(entry: OutboxEntry, answer: unknown, now: number): Promise<void> {
  const store = await offlineStore();
  const isSale = entry.kind === "sale";
  const sale = isSale ? readQueuedSale(entry.payload) : null;
  const id = isSale && isRecord(answer) && typeof answer.id === "string" ? answer.id : null;
  try {
    await store.recordSynced({
      clientRequestId: entry.clientRequestId,
      businessId: entry.businessId,
      registerId: entry.registerId,
      kind: entry.kind,
      rungAt: entry.rungAt,
      syncedAt: now,
      attempts: entry.attempts,
      lastError: entry.lastError,
      serverTransactionId: id,
      discrepancies: sale ? findDiscrepancies(sale, answer) : [],
      payload: entry.payload,
      serverResult: JSON.stringify(answer ?? null),
    });
  } catch (error) {
    tellHistoryFailure("sync_history_write_failed", error);
  }
  await store.deleteOutboxEntry(entry.clientRequestId);
  tellSent(entry.kind);
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** What one row adds to the counts, and whether the batch stops after it. */
interface Outcome {
  counted: keyof DrainResult | null;
  stop: boolean;
}

const counted = (key: keyof DrainResult | null, stop = false): Outcome => ({ counted: key, stop });

async function drainRow(
  entry: OutboxEntry,
  send: SaleSender,
  isTransport: TransportFailureTest,
  now: number,
  sendDrawerEvent: DrawerEventSender | undefined,
): Promise<Outcome> {
  const store = await offlineStore();
  let sending: () => Promise<unknown>;
  if (entry.kind === "drawer_event") {
    if (!sendDrawerEvent) return counted(null);
    const event = readQueuedDrawerEvent(entry.payload);
    if (!event) {
      await store.blockOutboxEntry(entry.clientRequestId, UNREADABLE_DRAWER_EVENT);
      return counted("blocked");
    }
    sending = () => sendDrawerEvent(toDrawerReplayInput(event));
  } else {
    const sale = readQueuedSale(entry.payload);
    if (!sale) {
      await store.blockOutboxEntry(entry.clientRequestId, UNREADABLE_SALE);
      return counted("blocked");
    }
    sending = () => send(toReplayInput(sale));
  }
  let answer: unknown;
  try {
    answer = await sending();
  } catch (error) {
    // Nothing reached the server, so the row has not been tried.
    if (neverSent(error)) return counted(null, true);
    // The server refused the session, not the row: the row waits as it was
    // for the renewal the refusal started, and the runner comes back soon.
    if (errorCode(error) === "UNAUTHORIZED") return counted("retried", true);
    const verdict = classifySendFailure(error, entry.attempts, entry.kind, isTransport);
    if (verdict.verdict === "blocked") {
      await store.blockOutboxEntry(entry.clientRequestId, verdict.reason);
    } else {
      await store.rescheduleOutboxEntry(entry.clientRequestId, now + retryDelayMs(entry.attempts + 1), verdict.reason);
    }
    // A dead link costs one attempt per batch, not one per row.
    return counted(verdict.verdict === "blocked" ? "blocked" : "retried", isTransport(error));
  }
  await recordSent(entry, answer, now);
  return counted("sent");
}

async function pruneHistory(now: number): Promise<void> {
  try {
    await (await offlineStore()).pruneSyncHistory(now - HISTORY_KEPT_MS);
  } catch (error) {
    tellHistoryFailure("sync_history_prune_failed", error);
  }
}

/** Sends the register's due rows, oldest first, at most a batch of them. */
export async function drainOutbox(
  businessId: string,
  registerId: string,
  send: SaleSender,
  isTransport: TransportFailureTest,
  now: number,
  sendDrawerEvent?: DrawerEventSender,
): Promise<DrainResult> {
  const result: DrainResult = { sent: 0, retried: 0, blocked: 0 };
  const due = await (await offlineStore()).readDueOutbox(businessId, registerId, now, DRAIN_BATCH);
  for (const entry of due) {
    const outcome = await drainRow(entry, send, isTransport, now, sendDrawerEvent);
    if (outcome.counted) result[outcome.counted] += 1;
    if (outcome.stop) break;
  }
  await pruneHistory(now);
  return result;
}
