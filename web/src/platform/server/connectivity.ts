// Whether the server can be reached: from a readiness probe on its own rhythm
// and from every answer the server client gets. Connected and slow differ by
// the answer time; two failed probes in a row, a request without an answer or
// the browser going offline make it disconnected, two answers bring it back.
import { serverUrl } from "./address";
import { safeLocalStorage } from "../../domain/lib/storage";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";

export interface ConnectivityState {
  status: ConnectivityStatus;
  lastPingMs: number | null;
  lastSuccessAt: number | null;
}

export const LAST_ANSWER_KEY = "tivra.pos.serverLastAnsweredAt";
export const PROBE_TIMEOUT_MS = 5000;
export const SLOW_MS = 2000;
const EVERY_MS = 10_000;
const WHILE_DISCONNECTED_MS = 5000;
const AFTER_FAILURE_MS = 2000;
const STORE_EVERY_MS = 5000;

export interface ConnectivityEnvironment {
  now: () => number;
  fetch: typeof fetch;
  storage: () => Storage | undefined;
  browserOnline: () => boolean;
  events: Pick<Window, "addEventListener" | "removeEventListener">;
}

type Listener = (state: ConnectivityState) => void;

function defaultEnvironment(): ConnectivityEnvironment {
  return {
    now: () => Date.now(),
    fetch: (...args) => fetch(...args),
    storage: safeLocalStorage,
    browserOnline: () => typeof navigator === "undefined" || navigator.onLine !== false,
    events: window,
  };
}

export function createConnectivityMonitor(overrides: Partial<ConnectivityEnvironment> = {}) {
  const env: ConnectivityEnvironment = { ...defaultEnvironment(), ...overrides };
  let state: ConnectivityState = {
    status: env.browserOnline() ? "connected" : "disconnected",
    lastPingMs: null,
    lastSuccessAt: null,
  };
  let successes = 0;
  let failures = 0;
  let lastProbeFailed = false;
  let probing: Promise<void> | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let storedAt = Number.NEGATIVE_INFINITY;
  const subscribers = new Map<Listener, { statusOnly: boolean }>();
  const statusListeners = new Set<(status: ConnectivityStatus) => void>();

  const running = () => subscribers.size > 0;

  function publish(next: ConnectivityState): void {
    const before = state;
    if (before.status === next.status && before.lastPingMs === next.lastPingMs && before.lastSuccessAt === next.lastSuccessAt) return;
    state = next;
    if (next.lastSuccessAt !== null && next.lastSuccessAt !== before.lastSuccessAt) storeAnswerTime(next.lastSuccessAt);
    const statusChanged = before.status !== next.status;
    for (const [listener, { statusOnly }] of [...subscribers]) {
      if (!statusOnly || statusChanged) listener(state);
    }
    if (statusChanged) for (const listener of [...statusListeners]) listener(next.status);
  }

  function storeAnswerTime(at: number): void {
    if (at - storedAt < STORE_EVERY_MS) return;
    storedAt = at;
    try {
      env.storage()?.setItem(LAST_ANSWER_KEY, String(at));
    } catch {
      // The in-memory time still answers lastServerAnswerAt.
    }
  }

  function answered(ms: number, byProbe: boolean): void {
    successes += 1;
    if (state.status === "disconnected" && successes < 2) {
      // One answer is not yet a recovery; a probe still shows its time.
      if (byProbe) publish({ ...state, lastPingMs: ms });
      return;
    }
    publish({ status: ms > SLOW_MS ? "slow" : "connected", lastPingMs: ms, lastSuccessAt: env.now() });
  }

  function probeFailed(): void {
    successes = 0;
    failures += 1;
    if (state.status === "disconnected" || failures >= 2) publish({ ...state, status: "disconnected", lastPingMs: null });
  }

  function retime(): void {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (!running()) return;
    const delay = state.status === "disconnected" ? WHILE_DISCONNECTED_MS : lastProbeFailed ? AFTER_FAILURE_MS : EVERY_MS;
    timer = setTimeout(() => {
      timer = null;
      void probeNow();
    }, delay);
  }

  async function probeOnce(): Promise<void> {
    const abort = new AbortController();
    const limit = setTimeout(() => abort.abort(), PROBE_TIMEOUT_MS);
    const startedAt = env.now();
    try {
      const answer = await env.fetch(serverUrl("/health/ready"), { method: "GET", signal: abort.signal, cache: "no-store" });
      if (!answer.ok) throw new Error(`readiness answered ${answer.status}`);
      failures = 0;
      lastProbeFailed = false;
      answered(env.now() - startedAt, true);
    } catch {
      lastProbeFailed = true;
      probeFailed();
    } finally {
      clearTimeout(limit);
    }
  }

  function probeNow(): Promise<void> {
    if (!probing) {
      probing = probeOnce().finally(() => {
        probing = null;
        retime();
      });
    }
    return probing;
  }

  function markUnreachable(): void {
    successes = 0;
    publish({ ...state, status: "disconnected", lastPingMs: null });
    retime();
  }

  function markAnswered(ms: number): void {
    answered(ms, false);
  }

  const onOnline = () => void probeNow();
  const onOffline = () => markUnreachable();

  function start(): void {
    env.events.addEventListener("online", onOnline);
    env.events.addEventListener("offline", onOffline);
    void probeNow();
  }

  function stop(): void {
    env.events.removeEventListener("online", onOnline);
    env.events.removeEventListener("offline", onOffline);
    if (timer !== null) clearTimeout(timer);
    timer = null;
  }

  function subscribe(listener: Listener, statusOnly = false): () => void {
    const first = !running();
    subscribers.set(listener, { statusOnly });
    if (first) start();
    return () => {
      if (!subscribers.delete(listener)) return;
      if (!running()) stop();
    };
  }

  function onStatusChange(listener: (status: ConnectivityStatus) => void): () => void {
    statusListeners.add(listener);
    return () => statusListeners.delete(listener);
  }

  function lastServerAnswerAt(): number | null {
    let stored: number | null = null;
    try {
      const text = env.storage()?.getItem(LAST_ANSWER_KEY);
      const value = text == null ? NaN : Number(text);
      stored = Number.isFinite(value) ? value : null;
    } catch {
      stored = null;
    }
    const candidates = [state.lastSuccessAt, stored].filter((v): v is number => v !== null);
    return candidates.length > 0 ? Math.max(...candidates) : null;
  }

  return {
    getConnectivity: () => state,
    subscribeConnectivity: subscribe,
    onStatusChange,
    markUnreachable,
    markAnswered,
    probeNow,
    lastServerAnswerAt,
  };
}

export type ConnectivityMonitor = ReturnType<typeof createConnectivityMonitor>;

/** The page's one monitor. */
export const connectivityMonitor: ConnectivityMonitor = createConnectivityMonitor();

export const getConnectivity = () => connectivityMonitor.getConnectivity();
export const subscribeConnectivity = (listener: Listener, statusOnly = false) =>
  connectivityMonitor.subscribeConnectivity(listener, statusOnly);
export const onStatusChange = (listener: (status: ConnectivityStatus) => void) => connectivityMonitor.onStatusChange(listener);
export const markUnreachable = () => connectivityMonitor.markUnreachable();
export const markAnswered = (ms: number) => connectivityMonitor.markAnswered(ms);
export const probeNow = () => connectivityMonitor.probeNow();
export const lastServerAnswerAt = () => connectivityMonitor.lastServerAnswerAt();
