// The outbox runner: drains every register in turn while the server is
// reachable, one run at a time, with a follow-up run after one that sent or
// retried. Also the report of what is unsent, sent to the server now and then.
import type { DrainResult, DrawerEventSender, SaleSender, TransportFailureTest } from "./drain";

export interface OutboxRunnerOptions {
  businessId: string;
  registers: () => Promise<string[]> | string[];
  send: SaleSender;
  sendDrawerEvent?: DrawerEventSender;
  isTransportFailure: TransportFailureTest;
  now?: () => number;
  followUpMs?: number;
  onResult?: (result: DrainResult) => void;
}

export const FOLLOW_UP_MS = 20_000;

/** Starts a runner; answers its stop. */
export function startOutboxRunner(options: OutboxRunnerOptions): () => void {
  void options;
  throw new Error("not built yet");
}

/** Asks every running runner to run now; answers whether any runner exists. */
export function kickOutboxRunners(): boolean {
  throw new Error("not built yet");
}

export interface OutboxReportOptions {
  businessId: string;
  registers: () => Promise<string[]> | string[];
  report: (input: { unsentSales: number; shiftIds: string[] }) => Promise<unknown>;
  isReachable: () => boolean;
  now?: () => number;
}

/** Reports the unsent rows to the server at start, every 30 s and after each change; answers its stop. */
export function startOutboxReport(options: OutboxReportOptions): () => void {
  void options;
  throw new Error("not built yet");
}
