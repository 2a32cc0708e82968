// The drain of one register's outbox: the due rows oldest first, each sent
// once, and each failure classified as a retry later or a block until a
// person looks. A row leaves the outbox only through `recordSent`.
import type { ReplayDrawerEventInput, ReplayQueuedSaleInput } from "../../../../contract/server";
import type { OutboxEntry, OutboxKind } from "../records";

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

/** The wait before the next try, by the number of the attempt about to be scheduled. */
export function retryDelayMs(attempt: number): number {
  void attempt;
  throw new Error("not built yet");
}

/** Whether a failed send is worth trying again later, or must wait for a person. */
export function classifySendFailure(
  error: unknown,
  attempts: number,
  kind: OutboxKind,
  isTransportFailure: TransportFailureTest,
): SendVerdict {
  void [error, attempts, kind, isTransportFailure];
  throw new Error("not built yet");
}

/** The runner's test of a transport failure: no server data, and a network-level cause or message. */
export function isTransportFailure(error: unknown): boolean {
  void error;
  throw new Error("not built yet");
}

/** Moves an accepted row into the sync history, then out of the outbox. */
export async function recordSent(entry: OutboxEntry, answer: unknown, now: number): Promise<void> {
  void [entry, answer, now];
  throw new Error("not built yet");
}

export async function drainOutbox(
  businessId: string,
  registerId: string,
  send: SaleSender,
  isTransport: TransportFailureTest,
  now: number,
  sendDrawerEvent?: DrawerEventSender,
): Promise<DrainResult> {
  void [businessId, registerId, send, isTransport, now, sendDrawerEvent];
  throw new Error("not built yet");
}
