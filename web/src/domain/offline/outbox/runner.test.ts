import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ConnectivityStatus } from "../../lib/connectivity";
import { drainOutbox, type DrainResult } from "./drain";
import { kickOutboxRunners, startOutboxReport, startOutboxRunner, type RunnerConnectivity } from "./runner";
import { memoryOutbox, saleRow, type MemoryOutbox } from "./testing/memory-outbox";

const held = vi.hoisted(() => ({ memory: null as MemoryOutbox | null, changed: new Set<() => void>() }));
vi.mock("../store", () => ({
  offlineStore: async () => held.memory!.store,
  pollOfflineStore: (fn: () => void, every: number) => {
    held.changed.add(fn);
    const timer = setInterval(fn, every);
    return () => {
      held.changed.delete(fn);
      clearInterval(timer);
    };
  },
}));
vi.mock("./drain", async (original) => ({ ...(await original<typeof import("./drain")>()), drainOutbox: vi.fn() }));

const drain = vi.mocked(drainOutbox);
const NOTHING: DrainResult = { sent: 0, retried: 0, blocked: 0 };

function fakeConnectivity(status: ConnectivityStatus = "connected") {
  const listeners = new Set<(status: ConnectivityStatus) => void>();
  const connectivity: RunnerConnectivity & { set(next: ConnectivityStatus): void; listeners: typeof listeners } = {
    status: () => status,
    onStatusChange: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      status = next;
      for (const listener of listeners) listener(next);
    },
    listeners,
  };
  return connectivity;
}

const stops: (() => void)[] = [];

function start(connectivity: RunnerConnectivity, registers: string[] = ["reg_1"]) {
  const results: DrainResult[] = [];
  const stop = startOutboxRunner({
    businessId: "biz_1",
    registers: async () => registers,
    send: vi.fn(),
    isTransportFailure: () => false,
    now: () => 42_000,
    onResult: (result) => results.push(result),
    connectivity,
  });
  stops.push(stop);
  return { results, stop };
}

/** Lets the runner's awaits settle without moving the clock. */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  drain.mockReset();
  drain.mockResolvedValue(NOTHING);
  held.memory = memoryOutbox();
});

afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  vi.useRealTimers();
});

describe("the outbox runner", () => {
  it("drains every register in order at start, sums the counts and runs again 20,000 ms after a run that sent", async () => {
    drain.mockResolvedValueOnce({ sent: 2, retried: 0, blocked: 1 }).mockResolvedValueOnce({ sent: 1, retried: 1, blocked: 0 });
    const { results } = start(fakeConnectivity(), ["reg_1", "reg_2"]);
    await settle();
    expect(drain.mock.calls.map((call) => [call[1], call[4]])).toEqual([
      ["reg_1", 42_000],
      ["reg_2", 42_000],
    ]);
    expect(results).toEqual([{ sent: 3, retried: 1, blocked: 1 }]);

    await vi.advanceTimersByTimeAsync(19_999);
    expect(drain).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(drain).toHaveBeenCalledTimes(4);
    // That run sent nothing: no further follow-up.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(drain).toHaveBeenCalledTimes(4);
  });

  it("waits while disconnected, runs when the server is reachable again, and stops between registers when it goes", async () => {
    const connectivity = fakeConnectivity("disconnected");
    start(connectivity, ["reg_1", "reg_2"]);
    await settle();
    expect(drain).not.toHaveBeenCalled();

    drain.mockImplementationOnce(async () => {
      connectivity.set("disconnected");
      return NOTHING;
    });
    connectivity.set("slow");
    await settle();
    expect(drain.mock.calls.map((call) => call[1])).toEqual(["reg_1"]);

    connectivity.set("connected");
    await settle();
    expect(drain.mock.calls.map((call) => call[1])).toEqual(["reg_1", "reg_1", "reg_2"]);
    // Connected to slow is no return of the server.
    connectivity.set("slow");
    await settle();
    expect(drain).toHaveBeenCalledTimes(3);
  });

  it("runs once more after a run that was asked for again meanwhile, never two at a time", async () => {
    let finish: (result: DrainResult) => void = () => undefined;
    drain.mockImplementationOnce(() => new Promise((resolve) => (finish = resolve)));
    start(fakeConnectivity());
    await settle();
    expect(kickOutboxRunners()).toBe(true);
    expect(kickOutboxRunners()).toBe(true);
    await settle();
    expect(drain).toHaveBeenCalledTimes(1);
    finish(NOTHING);
    await settle();
    expect(drain).toHaveBeenCalledTimes(2);
  });

  it("schedules one follow-up after a run that failed, and stopping clears it and the subscription", async () => {
    drain.mockRejectedValueOnce(new Error("the offline database is not open"));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const connectivity = fakeConnectivity();
    const { results, stop } = start(connectivity);
    await settle();
    expect(results).toEqual([]);
    expect(warn).toHaveBeenCalledOnce();
    kickOutboxRunners();
    await settle();
    expect(drain).toHaveBeenCalledTimes(2);

    await vi.advanceTimersByTimeAsync(20_000);
    expect(drain).toHaveBeenCalledTimes(3);

    drain.mockResolvedValue({ sent: 0, retried: 1, blocked: 0 });
    kickOutboxRunners();
    await settle();
    stop();
    expect(connectivity.listeners.size).toBe(0);
    expect(kickOutboxRunners()).toBe(false);
    await vi.advanceTimersByTimeAsync(100_000);
    expect(drain).toHaveBeenCalledTimes(4);
  });
});

describe("the outbox report", () => {
  function startReport(options: { reachable?: () => boolean; durable?: boolean } = {}) {
    const report = vi.fn().mockResolvedValue({ success: true });
    stops.push(
      startOutboxReport({
        businessId: "biz_1",
        registers: () => ["reg_1", "reg_2"],
        report,
        isReachable: options.reachable ?? (() => true),
        isDurable: async () => options.durable ?? true,
        now: () => Date.now(),
      }),
    );
    return report;
  }

  const changeStore = async () => {
    for (const listener of held.changed) listener();
    await settle();
  };

  it("reports the unsent rows with their shifts, and not again within 60,000 ms unless they change", async () => {
    held.memory!.add(saleRow("a", {}, { shiftId: "B" }));
    held.memory!.add(saleRow("b", { registerId: "reg_2" }, { shiftId: "A" }));
    held.memory!.add({ ...saleRow("c"), payload: "garbled" });
    const report = startReport();
    await settle();
    expect(report.mock.calls).toEqual([[{ unsentSales: 3, shiftIds: ["A", "B"] }]]);

    await vi.advanceTimersByTimeAsync(30_000);
    await changeStore();
    expect(report).toHaveBeenCalledTimes(1);

    held.memory!.rows.delete("c");
    await changeStore();
    expect(report).toHaveBeenLastCalledWith({ unsentSales: 2, shiftIds: ["A", "B"] });

    await vi.advanceTimersByTimeAsync(60_000);
    expect(report).toHaveBeenCalledTimes(3);
  });

  it("sends nothing while the server is out of reach or the store is not durable, and sends a failed report again", async () => {
    let reachable = false;
    const report = startReport({ reachable: () => reachable });
    const notDurable = startReport({ durable: false });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(report).not.toHaveBeenCalled();
    expect(notDurable).not.toHaveBeenCalled();

    reachable = true;
    report.mockRejectedValueOnce(new Error("Failed to fetch"));
    await vi.advanceTimersByTimeAsync(30_000);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(report.mock.calls).toEqual([[{ unsentSales: 0, shiftIds: [] }], [{ unsentSales: 0, shiftIds: [] }]]);
  });
});
