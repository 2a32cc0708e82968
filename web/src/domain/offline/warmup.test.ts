// The warm-up and the sale-snapshot sync over a store in memory: when a run
// asks the server, what it stores and in which order, and what it refuses.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TillWarmup } from "../../../../contract/server";
import { installFakeShell } from "../../test/fake-shell";
import { sharedMemory as memory } from "./testing/memory-store";
import type { SaleSnapshot } from "./records";
import { connectOfflinePorts } from "../../test/offline-ports";

vi.mock("./sqlite-store", async () => (await import("./testing/memory-store")).memoryStoreChunk());

type Warmup = typeof import("./warmup");
type SnapshotSync = typeof import("./sale-snapshot-sync");
type Snapshots = typeof import("./sale-snapshot");

const TENDER = {
  cashRounding: { rules: { LBP: { step: "5000", mode: "nearest" } }, tenders: "cash" },
  currencyConfig: {
    primary: "USD",
    secondary: "LBP",
    primaryLocale: "en-US",
    secondaryLocale: "en-US",
    primaryDecimals: 2,
    secondaryDecimals: 0,
  },
  paymentMethods: [{ method: "cash", enabled: true }],
  denominations: null,
  orderTypes: { enabled: ["takeaway"], default: "takeaway" },
  drawerPolicy: "shared",
  deliveryApps: [],
} as const;

const ANSWER: TillWarmup = {
  receiptContext: { parties: { registerName: "Front Till" } },
  numbering: { day: "2026-12-15", band: 3, nextSequence: 7, timeZone: "Asia/Beirut", offlineSelling: true },
  printerConfig: { printers: [] },
  tenderSettings: TENDER as never,
  deliveryZones: [],
};

const TILL = { businessId: "b1", registerId: "r1", registerKey: "r1", ownRegister: true };

let warmup: Warmup;

beforeEach(async () => {
  memory.clear();
  installFakeShell();
  vi.resetModules();
  await connectOfflinePorts();
  warmup = await import("./warmup");
});

afterEach(() => {
  vi.useRealTimers();
});

function deps(answer: unknown = ANSWER, now = 1_000_000) {
  const asked: unknown[] = [];
  // Each ask of the held orders, with what the caches held by then.
  const heldAsked: { registerId: string; written: string[] }[] = [];
  return {
    asked,
    heldAsked,
    deps: {
      till: () => TILL,
      fetchWarmup: async (input: unknown) => {
        asked.push(input);
        return structuredClone(answer) as TillWarmup;
      },
      isConnected: () => true,
      cashierSignedIn: () => true,
      listHeldOrders: async (registerId: string) => {
        heldAsked.push({ registerId, written: [...memory.writes] });
        return [];
      },
      now: () => now,
    },
  };
}

const running = { cancelled: false };

describe("the warm-up", () => {
  it("stores the numbering, receipt context, printers, tender settings and zones, in that order", async () => {
    // The screens' settings state as the page would be handed it.
    const ports = await import("./till-ports");
    const handed: { businessId?: string; registerName?: string | null } = {};
    ports.connectOfflineEngine({
      ...ports.tillPorts(),
      tillSettings: {
        set: async (businessId, _settings, registerName) => void Object.assign(handed, { businessId, registerName }),
        replace: async () => undefined,
        reset: async () => undefined,
      },
    });
    const { deps: d, asked } = deps();
    expect(await warmup.warmUpOnce(d, false, running)).toBe("stored");
    expect(asked).toEqual([undefined]);
    expect(memory.writes).toEqual(["numberState", "receiptContext", "printerConfig", "tenderSettings", "deliveryZones"]);
    expect(memory.numbers).toEqual([
      expect.objectContaining({ registerId: "r1", day: "20261215", band: 3, nextSeq: 7, timeZone: "Asia/Beirut", offlineSelling: true }),
    ]);
    expect(handed).toMatchObject({ businessId: "b1", registerName: "Front Till" });
  });

  it("asks the register's held orders once everything is stored, only with a cashier signed in", async () => {
    const signedIn = deps();
    await warmup.warmUpOnce(signedIn.deps, true, running);
    expect(signedIn.heldAsked).toEqual([
      { registerId: "r1", written: ["numberState", "receiptContext", "printerConfig", "tenderSettings", "deliveryZones"] },
    ]);
    const nobody = deps();
    nobody.deps.cashierSignedIn = () => false;
    await warmup.warmUpOnce(nobody.deps, true, running);
    expect(nobody.heldAsked).toEqual([]);
    const incomplete = deps({ ...ANSWER, receiptContext: null });
    await warmup.warmUpOnce(incomplete.deps, true, running);
    expect(incomplete.heldAsked).toEqual([]);
  });

  it("names the register only when the terminal has none of its own", async () => {
    const { deps: d, asked } = deps();
    d.till = () => ({ ...TILL, ownRegister: false, registerKey: "term-1" });
    await warmup.warmUpOnce(d, true, running);
    expect(asked).toEqual([{ registerId: "r1" }]);
    expect(memory.numbers[0]).toMatchObject({ registerId: "term-1" });
  });

  it("skips an unforced run while every cache is fresh, and a forced one runs anyway", async () => {
    const first = deps(ANSWER, 1_000_000);
    await warmup.warmUpOnce(first.deps, false, running);
    const cases: [number, boolean, string][] = [
      [899_999, false, "fresh"],
      [899_999, true, "stored"],
      [900_000, false, "stored"],
    ];
    for (const [age, forced, outcome] of cases) {
      const run = deps(ANSWER, memory.receiptContext!.syncedAt + age);
      expect(await warmup.warmUpOnce(run.deps, forced, running)).toBe(outcome);
      expect(run.asked).toHaveLength(outcome === "fresh" ? 0 : 1);
    }
  });

  it.each([
    ["no receipt context", { receiptContext: null }],
    ["no numbering band", { numbering: { ...ANSWER.numbering, band: undefined } }],
    ["no printer config", { printerConfig: undefined }],
    ["tender settings this till cannot read", { tenderSettings: { ...TENDER, paymentMethods: [] } }],
  ])("stores nothing from an answer with %s", async (_, change) => {
    expect(await warmup.warmUpOnce(deps({ ...ANSWER, ...change }).deps, true, running)).toBe("incomplete");
    expect(memory.writes).toEqual([]);
  });

  it("keeps the last zones when the server sends zones it cannot read", async () => {
    const zones = [
      {
        id: "z",
        name: "Z",
        deliveryFeeUsd: "1",
        deliveryFeeLbp: "1.5",
        minOrderUsd: "0",
        minOrderLbp: null,
        freeShippingThresholdUsd: null,
        freeShippingThresholdLbp: null,
        estimatedMinutes: null,
      },
    ];
    expect(await warmup.warmUpOnce(deps({ ...ANSWER, deliveryZones: zones }).deps, true, running)).toBe("stored");
    expect(memory.writes).not.toContain("deliveryZones");
  });

  it("stops between steps when cancelled", async () => {
    const control = { cancelled: false };
    const { deps: d } = deps();
    d.fetchWarmup = async () => {
      control.cancelled = true;
      return structuredClone(ANSWER);
    };
    expect(await warmup.warmUpOnce(d, true, control)).toBe("cancelled");
    expect(memory.writes).toEqual([]);
  });

  it("runs now, forced on an ask past fresh caches, and not at all once stopped", async () => {
    vi.useFakeTimers();
    const { deps: d, asked } = deps(ANSWER, Date.now());
    const stop = warmup.startWarmup(d);
    await vi.advanceTimersByTimeAsync(0);
    expect(asked).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(900_000 - 1);
    expect(asked).toHaveLength(1);
    warmup.askForWarmup();
    await vi.advanceTimersByTimeAsync(0);
    expect(asked).toHaveLength(2);
    stop();
    warmup.askForWarmup();
    await vi.advanceTimersByTimeAsync(900_000);
    expect(asked).toHaveLength(2);
  });
});

const snapshot = (fields: Partial<SaleSnapshot> = {}): SaleSnapshot => ({
  businessId: "b1",
  version: 3,
  takenAt: 1,
  fingerprint: "fp-1",
  exchangeRateUsdToLbp: 89500,
  ...fields,
});

describe("the sale snapshot", () => {
  let sync: SnapshotSync;
  let snapshots: Snapshots;

  beforeEach(async () => {
    sync = await import("./sale-snapshot-sync");
    snapshots = await import("./sale-snapshot");
  });

  it("is never used of another version or business", async () => {
    for (const stored of [snapshot({ version: 2 }), snapshot({ businessId: "b2" })]) {
      memory.snapshot = { snapshot: stored, syncedAt: 1 };
      memory.restricted = () => ({ snapshot: stored, syncedAt: 1 });
      expect(await snapshots.wholeSaleSnapshot("b1")).toBeNull();
      expect(await snapshots.saleSnapshotFor("b1", { variantIds: ["v1"] })).toBeNull();
      expect(await snapshots.currentSaleSnapshot("b1")).toBeNull();
    }
  });

  it("answers the whole snapshot while the split tables are still empty", async () => {
    memory.snapshot = { snapshot: snapshot(), syncedAt: 1 };
    expect(await snapshots.saleSnapshotFor("b1", { variantIds: ["v1"] })).toBe("whole");
    expect(await snapshots.currentSaleSnapshot("b1")).toMatchObject({ fingerprint: "fp-1" });
    memory.restricted = () => ({ snapshot: snapshot({ fingerprint: "core" }), syncedAt: 2 });
    expect(await snapshots.currentSaleSnapshot("b1")).toMatchObject({ fingerprint: "core" });
  });

  it("asks with the stored fingerprint, and a not-modified answer changes nothing", async () => {
    const asked: unknown[] = [];
    let answer: unknown = snapshot({ fingerprint: "fp-2" });
    const d = {
      fetchSnapshot: async (input: unknown) => {
        asked.push(input);
        return answer as never;
      },
      isConnected: () => true,
    };
    expect(await sync.syncSaleSnapshotOnce("b1", d)).toBe("stored");
    answer = { notModified: true };
    expect(await sync.syncSaleSnapshotOnce("b1", d)).toBe("not-modified");
    expect(asked).toEqual([undefined, { ifNoneMatch: "fp-2" }]);
    expect(memory.writes).toEqual(["saleSnapshot"]);
    expect(await sync.syncSaleSnapshotOnce("b1", { ...d, isConnected: () => false })).toBe("skipped");
  });
});
