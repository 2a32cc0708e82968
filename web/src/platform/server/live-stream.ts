// A stream the page keeps open (the live audit feed): it reconnects after
// each failure or end, waiting min(1,000 × 2^n, 30,000) ms with n the failed
// attempts so far, and a connection that stays up 15,000 ms counts as a
// success again (n back to 0). The caller names the statuses that mean "not
// live here" (403, 503 for the audit feed): those stop it for good. The token
// is read again at each attempt, so a renewal in between is picked up; an
// answer that refuses the session is passed on with the header it carried.
import { type StreamBlock, type StreamOutcome, type StreamRequest, fetchStreamBlocks } from "./event-stream";

export const RECONNECT_FIRST_MS = 1_000;
export const RECONNECT_LONGEST_MS = 30_000;
export const STAYS_UP_MS = 15_000;

/** The wait before the next attempt after n failed ones. */
export function reconnectDelay(failedAttempts: number): number {
  return Math.min(RECONNECT_FIRST_MS * 2 ** failedAttempts, RECONNECT_LONGEST_MS);
}

export type LiveState =
  | { kind: "connecting" }
  | { kind: "live" }
  | { kind: "waiting"; delayMs: number; outcome: StreamOutcome }
  | { kind: "stopped"; status: number };

export interface LiveStreamOptions extends Omit<StreamRequest, "signal"> {
  onBlock: (block: StreamBlock) => void;
  onState?: (state: LiveState) => void;
  /** Statuses after which the stream is not tried again. */
  noRetryStatuses?: readonly number[];
  /** Hears of a 401 with the Authorization header its request carried. */
  sessionRefused?: (authorization: string | null) => void;
}

export interface LiveStream {
  /** Stops it: aborts the open request and any wait. */
  close(): void;
}

export function openLiveStream(options: LiveStreamOptions): LiveStream {
  const controller = new AbortController();
  let failed = 0;
  let wait: ReturnType<typeof setTimeout> | undefined;
  let stayedUp: ReturnType<typeof setTimeout> | undefined;
  const tell = (state: LiveState) => {
    if (!controller.signal.aborted) options.onState?.(state);
  };

  const opened = () => {
    tell({ kind: "live" });
    stayedUp = setTimeout(() => (failed = 0), STAYS_UP_MS);
  };

  const attempt = async () => {
    tell({ kind: "connecting" });
    const outcome = await fetchStreamBlocks({ ...options, signal: controller.signal }, options.onBlock, opened);
    clearTimeout(stayedUp);
    if (outcome.kind === "aborted" || controller.signal.aborted) return;
    if (outcome.kind === "refused") {
      if (outcome.status === 401) options.sessionRefused?.(outcome.authorization);
      if (options.noRetryStatuses?.includes(outcome.status)) {
        tell({ kind: "stopped", status: outcome.status });
        return;
      }
    }
    const delayMs = reconnectDelay(failed);
    failed += 1;
    tell({ kind: "waiting", delayMs, outcome });
    wait = setTimeout(() => void attempt(), delayMs);
  };

  void attempt();
  return {
    close() {
      controller.abort();
      clearTimeout(wait);
      clearTimeout(stayedUp);
    },
  };
}
