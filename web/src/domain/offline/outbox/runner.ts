// The outbox runner: drains every register in turn while the server is
// reachable, one run at a time, with a follow-up run after one that sent,
// retried or failed. Beside it, the report of what is still unsent, sent to
// the server now and then so that it knows which shifts wait for sales.
import { tillPorts } from "../till-ports";
import type { ConnectivityStatus } from "../../lib/connectivity";
import { pollOfflineStore, storeIsDurable } from "../store";
import { drainOutbox, type DrainResult, type DrawerEventSender, type SaleSender, type TransportFailureTest } from "./drain";
import { listOutboxAcross, outboxReport, type OutboxReport } from "./registers";

/** Where the runner hears whether the server can be reached; the page's connectivity monitor unless a test gives its own. */
export interface RunnerConnectivity {
  status: () => ConnectivityStatus;
  onStatusChange: (listener: (status: ConnectivityStatus) => void) => () => void;
}

export interface OutboxRunnerOptions {
  businessId: string;
  registers: () => Promise<string[]> | string[];
  send: SaleSender;
  sendDrawerEvent?: DrawerEventSender;
  isTransportFailure: TransportFailureTest;
  now?: () => number;
  followUpMs?: number;
  onResult?: (result: DrainResult) => void;
  connectivity?: RunnerConnectivity;
}

export const FOLLOW_UP_MS = 20_000;
export const REPORT_EVERY_MS = 30_000;
export const REPORT_UNCHANGED_MS = 60_000;

const pageConnectivity: RunnerConnectivity = {
  status: () => tillPorts().connectivity.status(),
  onStatusChange: (listener) => tillPorts().connectivity.onStatusChange(listener),
};

const reachable = (status: ConnectivityStatus) => status !== "disconnected";

const runners = new Set<() => void>();

/** Starts a runner; answers its stop. */
export function startOutboxRunner(options: OutboxRunnerOptions): () => void {
  const connectivity = options.connectivity ?? pageConnectivity;
  const now = options.now ?? Date.now;
  const followUpMs = options.followUpMs ?? FOLLOW_UP_MS;
  const isReachable = () => reachable(connectivity.status());
  let stopped = false;
  let running = false;
  let wanted = false;
  let followUp: ReturnType<typeof setTimeout> | null = null;

  const scheduleFollowUp = () => {
    if (stopped || followUp !== null) return;
    followUp = setTimeout(() => {
      followUp = null;
      void run();
    }, followUpMs);
  };

  const drainAll = async (): Promise<DrainResult> => {
    const total: DrainResult = { sent: 0, retried: 0, blocked: 0 };
    for (const registerId of await options.registers()) {
      if (stopped || !isReachable()) break;
      const result = await drainOutbox(
        options.businessId,
        registerId,
        options.send,
        options.isTransportFailure,
        now(),
        options.sendDrawerEvent,
      );
      total.sent += result.sent;
      total.retried += result.retried;
      total.blocked += result.blocked;
    }
    return total;
  };

  async function run(): Promise<void> {
    if (stopped || !isReachable()) return;
    if (running) {
      wanted = true;
      return;
    }
    running = true;
    let again: boolean;
    try {
      const total = await drainAll();
      again = total.sent > 0 || total.retried > 0;
      if (!stopped) options.onResult?.(total);
    } catch (error) {
      // The store could not be opened, a register list failed: try again later.
      console.warn("[outbox] a run of the outbox runner failed", error);
      again = true;
    } finally {
      running = false;
    }
    if (again) scheduleFollowUp();
    if (wanted) {
      wanted = false;
      void run();
    }
  }

  let wasReachable = isReachable();
  const unsubscribe = connectivity.onStatusChange((status) => {
    const nowReachable = reachable(status);
    if (nowReachable && !wasReachable) void run();
    wasReachable = nowReachable;
  });
  const kick = () => void run();
  runners.add(kick);
  void run();

  return () => {
    stopped = true;
    wanted = false;
    if (followUp !== null) clearTimeout(followUp);
    followUp = null;
    unsubscribe();
    runners.delete(kick);
  };
}

/** Asks every running runner to run now; answers whether any runner exists. */
export function kickOutboxRunners(): boolean {
  for (const kick of [...runners]) kick();
  return runners.size > 0;
}

export interface OutboxReportOptions {
  businessId: string;
  registers: () => Promise<string[]> | string[];
  report: (input: OutboxReport) => Promise<unknown>;
  isReachable?: () => boolean;
  now?: () => number;
  isDurable?: () => Promise<boolean>;
}

/** Reports the unsent rows to the server at start, every 30 s and after each change; answers its stop. */
export function startOutboxReport(options: OutboxReportOptions): () => void {
  const now = options.now ?? Date.now;
  const isReachable = options.isReachable ?? (() => reachable(tillPorts().connectivity.status()));
  const isDurable = options.isDurable ?? storeIsDurable;
  let inFlight = false;
  let last: { signature: string; at: number } | null = null;

  const report = async () => {
    if (!isReachable() || !(await isDurable())) return;
    const summary = outboxReport(await listOutboxAcross(options.businessId, await options.registers()));
    const signature = `${summary.unsentSales}|${summary.shiftIds.join(",")}`;
    if (last && last.signature === signature && now() - last.at < REPORT_UNCHANGED_MS) return;
    await options.report(summary);
    last = { signature, at: now() };
  };

  const tick = () => {
    if (inFlight) return;
    inFlight = true;
    // A failed report is sent again on the next tick.
    void report()
      .catch(() => undefined)
      .finally(() => {
        inFlight = false;
      });
  };
  tick();
  return pollOfflineStore(tick, REPORT_EVERY_MS);
}
