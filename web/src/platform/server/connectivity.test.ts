import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createConnectivityMonitor, LAST_ANSWER_KEY, type ConnectivityState } from "./connectivity";

type Outcome = { ms: number; status?: number } | "throw";

function server(startOnline = true) {
  let clock = 1_000_000;
  const outcomes: Outcome[] = [];
  const probes: number[] = [];
  const events = new EventTarget();
  const online = startOnline;
  const fetch = vi.fn(async (url: string | URL | Request) => {
    expect(String(url)).toBe("https://api.tivra.app/health/ready");
    probes.push(clock);
    const outcome = outcomes.shift() ?? { ms: 50 };
    if (outcome === "throw") throw new TypeError("Failed to fetch");
    clock += outcome.ms;
    return new Response(null, { status: outcome.status ?? 200 });
  });
  const monitor = createConnectivityMonitor({
    now: () => clock,
    fetch: fetch as unknown as typeof globalThis.fetch,
    browserOnline: () => online,
    events: events as unknown as Window,
  });
  return {
    monitor,
    outcomes,
    probes,
    fetch,
    events,
    tick: (ms: number) => (clock += ms),
  };
}

const status = (s: ReturnType<typeof server>) => s.monitor.getConnectivity().status;

describe("connectivity monitor", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("probes only while someone subscribes", async () => {
    const s = server();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(s.fetch).not.toHaveBeenCalled();
    const stop = s.monitor.subscribeConnectivity(() => {});
    await vi.advanceTimersByTimeAsync(0);
    expect(s.fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(s.fetch).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(s.fetch).toHaveBeenCalledTimes(2);
  });

  it("needs two failed probes in a row to call the server out of reach", async () => {
    const s = server();
    s.outcomes.push({ ms: 40 }, "throw", { ms: 30, status: 503 }, "throw");
    s.monitor.subscribeConnectivity(() => {});
    await vi.advanceTimersByTimeAsync(0);
    expect(s.monitor.getConnectivity()).toMatchObject({ status: "connected", lastPingMs: 40 });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(status(s)).toBe("connected");
    await vi.advanceTimersByTimeAsync(1999);
    expect(s.fetch).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.monitor.getConnectivity()).toMatchObject({ status: "disconnected", lastPingMs: null });
    await vi.advanceTimersByTimeAsync(4999);
    expect(s.fetch).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.fetch).toHaveBeenCalledTimes(4);
  });

  it("comes back after two answers; the first only shows the ping", async () => {
    const s = server(false);
    const heard: ConnectivityState[] = [];
    s.outcomes.push({ ms: 80 }, { ms: 2500 }, { ms: 90 });
    s.monitor.subscribeConnectivity((state) => heard.push({ ...state }));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.monitor.getConnectivity()).toMatchObject({ status: "disconnected", lastPingMs: 80, lastSuccessAt: null });
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.monitor.getConnectivity()).toMatchObject({ status: "slow", lastPingMs: 2500 });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(status(s)).toBe("connected");
    expect(heard.map((h) => h.status)).toEqual(["disconnected", "slow", "connected"]);
  });

  it("counts answers of the server client without re-timing the probe or clearing failures", async () => {
    const s = server();
    s.outcomes.push({ ms: 40 }, "throw", "throw");
    s.monitor.subscribeConnectivity(() => {});
    await vi.advanceTimersByTimeAsync(10_000);
    expect(status(s)).toBe("connected");
    s.monitor.markAnswered(3000);
    expect(status(s)).toBe("slow");
    await vi.advanceTimersByTimeAsync(2000);
    expect(status(s)).toBe("disconnected");
    s.monitor.markAnswered(100);
    expect(s.monitor.getConnectivity()).toMatchObject({ status: "disconnected", lastPingMs: null });
    s.monitor.markAnswered(100);
    expect(status(s)).toBe("connected");
  });

  it("falls out of reach at once on a request without answer or the offline event", async () => {
    const s = server();
    s.monitor.subscribeConnectivity(() => {});
    await vi.advanceTimersByTimeAsync(0);
    s.monitor.markUnreachable();
    expect(status(s)).toBe("disconnected");
    await vi.advanceTimersByTimeAsync(5000);
    await vi.advanceTimersByTimeAsync(5000);
    expect(status(s)).toBe("connected");
    s.events.dispatchEvent(new Event("offline"));
    expect(status(s)).toBe("disconnected");
    const before = s.fetch.mock.calls.length;
    s.events.dispatchEvent(new Event("online"));
    await vi.advanceTimersByTimeAsync(0);
    expect(s.fetch.mock.calls.length).toBe(before + 1);
  });

  it("tells status-only subscribers of status changes only", async () => {
    const s = server();
    const all: string[] = [];
    const only: string[] = [];
    const changes: string[] = [];
    s.outcomes.push({ ms: 40 }, { ms: 60 }, { ms: 60 });
    s.monitor.subscribeConnectivity((state) => all.push(`${state.status}:${state.lastPingMs}`));
    s.monitor.subscribeConnectivity((state) => only.push(state.status), true);
    s.monitor.onStatusChange((next) => changes.push(next));
    await vi.advanceTimersByTimeAsync(20_000);
    s.monitor.markUnreachable();
    expect(all).toEqual(["connected:40", "connected:60", "connected:60", "disconnected:null"]);
    expect(only).toEqual(["disconnected"]);
    expect(changes).toEqual(["disconnected"]);
  });

  it("keeps the last answer time, written at most every 5,000 ms", async () => {
    const s = server();
    expect(s.monitor.lastServerAnswerAt()).toBeNull();
    window.localStorage.setItem(LAST_ANSWER_KEY, "5");
    expect(s.monitor.lastServerAnswerAt()).toBe(5);
    s.monitor.markAnswered(10);
    const first = Number(window.localStorage.getItem(LAST_ANSWER_KEY));
    s.tick(1000);
    s.monitor.markAnswered(10);
    expect(Number(window.localStorage.getItem(LAST_ANSWER_KEY))).toBe(first);
    expect(s.monitor.lastServerAnswerAt()).toBe(first + 1000);
    s.tick(5000);
    s.monitor.markAnswered(10);
    expect(Number(window.localStorage.getItem(LAST_ANSWER_KEY))).toBe(first + 6000);
  });
});
