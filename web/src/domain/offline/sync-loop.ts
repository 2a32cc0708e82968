// The rhythm shared by the till's cache loops (catalogue, sale snapshot,
// warm-up): a run on every tick and on every ask, never two at once, a run
// cut short run again, and a stop that cancels the run in progress.
import type { ConnectivityStatus } from "../lib/connectivity";

export interface RunControl {
  readonly cancelled: boolean;
}

export const CANCELLED = "cancelled";

export interface SyncLoopOptions {
  everyMs: number;
  /** One run; answers CANCELLED when it stopped because `control.cancelled` was set. */
  run: (control: RunControl, forced: boolean) => Promise<unknown>;
  /** Whether an ask that comes while a run is going is kept for after it. */
  keepAsksWhileRunning: boolean;
}

export interface SyncLoop {
  ask(forced?: boolean): void;
  /** Cancels the run in progress, if any, without stopping the loop. */
  cancelRun(): void;
  stop(): void;
}

export function syncLoop(options: SyncLoopOptions): SyncLoop {
  let stopped = false;
  let running: { cancelled: boolean } | null = null;
  let owed: { forced: boolean } | null = null;

  const start = (forced: boolean) => {
    const control = { cancelled: false };
    running = control;
    void options
      .run(control, forced)
      .catch(() => undefined)
      .then((outcome) => {
        running = null;
        if (stopped) return;
        const next = owed;
        owed = null;
        // A forced run cut short stays forced.
        if (outcome === CANCELLED) start(forced || next?.forced === true);
        else if (next) start(next.forced);
      });
  };

  const ask = (forced = false) => {
    if (stopped) return;
    if (!running) {
      start(forced);
      return;
    }
    if (options.keepAsksWhileRunning) owed = { forced: forced || owed?.forced === true };
  };
  const timer = setInterval(() => ask(false), options.everyMs);
  return {
    ask,
    cancelRun: () => {
      if (running) running.cancelled = true;
    },
    stop: () => {
      stopped = true;
      if (running) running.cancelled = true;
      clearInterval(timer);
    },
  };
}

/**
 * The cache syncs' loop: a run now, on every tick and whenever the
 * connectivity becomes "connected" (not "slow"); never two at once, and a
 * tick during a run is dropped. Answers the stop, which cancels a run in
 * progress.
 */
export function syncWhileConnected(
  everyMs: number,
  run: SyncLoopOptions["run"],
  onStatusChange: (listener: (status: ConnectivityStatus) => void) => () => void,
): () => void {
  const loop = syncLoop({ everyMs, keepAsksWhileRunning: false, run });
  const stopListening = onStatusChange((status) => {
    if (status === "connected") loop.ask();
  });
  loop.ask();
  return () => {
    loop.stop();
    stopListening();
  };
}
