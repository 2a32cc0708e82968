// The settings caches: what this till accepts of the server's tender settings
// and delivery zones, the merge of a settings query's answer, the values the
// screens wait for, and when the cached settings stand in for the server's.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { sharedMemory as memory } from "./testing/memory-store";
import { readDeliveryZones, readTenderSettings } from "./tender-settings";
import { knownValueCache } from "./known-value-cache";
import { TENDER_SETTINGS as SETTINGS } from "./testing/tender-settings";
import { connectOfflinePorts } from "../../test/offline-ports";

vi.mock("./sqlite-store", async () => (await import("./testing/memory-store")).memoryStoreChunk());

type Caches = typeof import("./settings-caches");

const ZONE = {
  id: "z1",
  name: "Hamra",
  deliveryFeeUsd: "2.50",
  deliveryFeeLbp: "223750",
  minOrderUsd: "10",
  minOrderLbp: null,
  freeShippingThresholdUsd: null,
  freeShippingThresholdLbp: null,
  estimatedMinutes: 30,
};

describe("what the till reads of the server's settings", () => {
  const unreadable: [string, Record<string, unknown>][] = [
    ["every payment method disabled", { paymentMethods: [{ method: "cash", enabled: false }] }],
    ["only unknown payment methods", { paymentMethods: [{ method: "crypto", enabled: true }] }],
    ["no denominations", { denominations: [] }],
    ["a denomination of nothing", { denominations: [5, 0] }],
    ["an unknown drawer policy", { drawerPolicy: "anyone" }],
    ["negative decimals", { currencyConfig: { ...SETTINGS.currencyConfig, secondaryDecimals: -1 } }],
    ["an empty main currency", { currencyConfig: { ...SETTINGS.currencyConfig, primary: " " } }],
    ["a rounding step of nothing", { cashRounding: { rules: { USD: { step: "0", mode: "nearest" } }, tenders: "cash" } }],
    ["an unknown rounding mode", { cashRounding: { rules: { USD: { step: "1", mode: "bankers" } }, tenders: "cash" } }],
    ["a delivery app without its customer", { deliveryApps: [{ id: "a", name: "A", orderNumberRequired: false }] }],
    ["no order types at all", { orderTypes: null }],
  ];
  it.each(unreadable)("refuses tender settings with %s", (_, change) => {
    expect(readTenderSettings({ ...SETTINGS, ...change })).toBeNull();
  });

  it("keeps what it knows, dropping unknown payment methods and order types", () => {
    const read = readTenderSettings({
      ...SETTINGS,
      paymentMethods: [...SETTINGS.paymentMethods, { method: "crypto", enabled: true }],
      orderTypes: { enabled: ["takeaway", "hovercraft"], default: "hovercraft" },
      denominations: null,
      deliveryApps: undefined,
    });
    expect(read).toMatchObject({
      paymentMethods: SETTINGS.paymentMethods,
      orderTypes: { enabled: ["takeaway"], default: null },
      denominations: null,
      deliveryApps: [],
    });
  });

  it.each([
    ["15000.00", true],
    ["15000.0", true],
    ["15000", true],
    ["15000.5", false],
    ["1.5e4", false],
  ])("reads a zone whose lira fee is %s: %s", (fee, readable) => {
    const zones = [ZONE, { ...ZONE, id: "z2", deliveryFeeLbp: fee }];
    expect(readDeliveryZones(zones)).toEqual(readable ? zones : null);
  });

  it.each([
    ["a fee with three decimals", { deliveryFeeUsd: "2.505" }],
    ["no name", { name: undefined }],
    ["minutes as text", { estimatedMinutes: "30" }],
  ])("makes the whole zone list unreadable for one zone with %s", (_, change) => {
    expect(readDeliveryZones([ZONE, { ...ZONE, ...change }])).toBeNull();
  });
});

describe("the settings caches", () => {
  let caches: Caches;

  beforeEach(async () => {
    memory.clear();
    installFakeShell();
    vi.resetModules();
    await connectOfflinePorts();
    caches = await import("./settings-caches");
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  it("refuses to store what it cannot read, in the cashier's words, and keeps the last good copy", async () => {
    await caches.putTenderSettingsCached("b1", SETTINGS, 1000);
    await expect(
      caches.putTenderSettingsCached("b1", { ...SETTINGS, paymentMethods: [{ method: "cash", enabled: false }] }, 2000),
    ).rejects.toThrow("The server sent tender settings this till cannot read.");
    await expect(caches.putDeliveryZonesCached("b1", [{ ...ZONE, deliveryFeeLbp: "15000.5" }], 2000)).rejects.toThrow(
      "The server sent delivery zones this till cannot read.",
    );
    expect(memory.writes).toEqual(["tenderSettings"]);
    expect(await caches.getTenderSettingsCached("b1")).toMatchObject({ syncedAt: 1000, settings: SETTINGS });
    expect(await caches.getTenderSettingsCached("b2")).toBeNull();
  });

  it("ignores a stored value it cannot read, and another business's", async () => {
    memory.tenderSettings = { businessId: "b1", syncedAt: 1, settings: { ...SETTINGS, drawerPolicy: "anyone" } };
    memory.deliveryZones = { businessId: "b1", syncedAt: 1, zones: [ZONE, { ...ZONE, minOrderUsd: "ten" }] };
    expect(await caches.getTenderSettingsCached("b1")).toBeNull();
    expect(await caches.getDeliveryZonesCached("b1")).toEqual([]);

    await caches.putDeliveryZonesCached("b1", [ZONE], 5);
    expect(await caches.findDeliveryZone("b1", "z1")).toEqual(ZONE);
    expect(await caches.getDeliveryZonesCached("b2")).toEqual([]);
  });

  it("merges a settings query's answer one patch at a time, writing only a readable change", async () => {
    await caches.putTenderSettingsCached("b1", SETTINGS, 1000);
    memory.writes.length = 0;
    await Promise.all([
      caches.patchTenderSettings("b1", { drawerPolicy: "per_person" }),
      caches.patchTenderSettings("b1", { denominations: [20, 50] }),
      caches.patchTenderSettings("b1", { drawerPolicy: "anyone" }),
      caches.patchTenderSettings("b1", { denominations: [20, 50] }),
    ]);
    expect(memory.writes).toEqual(["tenderSettings", "tenderSettings"]);
    expect((await caches.getTenderSettingsCached("b1"))!.settings).toMatchObject({
      drawerPolicy: "per_person",
      denominations: [20, 50],
    });
    // Without cached settings a part alone is not settings this till can sell with.
    await caches.patchTenderSettings("b2", { drawerPolicy: "shared" });
    expect(memory.writes).toHaveLength(2);
  });

  it("uses a receipt context only of its version, business and register", async () => {
    await caches.putReceiptContextCached("b1", "r1", { parties: { registerName: "Front" } }, 10);
    expect(await caches.getReceiptContextCached("b1", "r1")).toMatchObject({ version: 1, context: { parties: { registerName: "Front" } } });
    expect(await caches.getReceiptContextCached("b1", "r2")).toBeNull();
    memory.receiptContext = { ...memory.receiptContext!, version: 2 };
    expect(await caches.getReceiptContextCached("b1", "r1")).toBeNull();
  });

  it("writes an offered printer config only when it changed", async () => {
    const heard: unknown[] = [];
    caches.printerConfigCache.subscribe((key) => heard.push(caches.printerConfigCache.read(key).value));
    const config = { printers: [{ id: "p1", terminalId: null }] };
    await caches.offerPrinterConfig("b1", config);
    await caches.offerPrinterConfig("b1", structuredClone(config));
    await caches.offerPrinterConfig("b1", { printers: [] });
    expect(memory.writes).toEqual(["printerConfig", "printerConfig"]);
    expect(heard).toEqual([config, { printers: [] }]);
  });
});

describe("a value the screens wait for", () => {
  afterEach(() => vi.useRealTimers());

  it("reports waiting out after 3,000 ms with nothing stored, and a later publish clears it", async () => {
    vi.useFakeTimers();
    const cache = knownValueCache<string>({ load: async () => null, nullIsFailure: () => false });
    const heard: string[] = [];
    cache.subscribe((key) => heard.push(key));
    cache.ensure("b1:r1");
    await vi.advanceTimersByTimeAsync(0);
    // Nothing stored is a value: known, and null.
    expect(cache.read("b1:r1")).toEqual({ known: true, value: null, waitedOut: false });
    cache.publish("b1:r1", "context");
    cache.publish("b1:r1", "context");
    expect(heard).toEqual(["b1:r1", "b1:r1"]);
  });

  it("retries a store that is not open yet with a growing pause, and waits out meanwhile", async () => {
    vi.useFakeTimers();
    const loads: number[] = [];
    let ready = false;
    const cache = knownValueCache<string>({
      load: async () => {
        loads.push(Date.now());
        return ready ? "context" : null;
      },
      nullIsFailure: () => !ready,
    });
    const start = Date.now();
    cache.ensure("k");
    cache.ensure("k");
    await vi.advanceTimersByTimeAsync(2999);
    expect(cache.read("k")).toEqual({ known: false, value: null, waitedOut: false });
    await vi.advanceTimersByTimeAsync(1);
    expect(cache.read("k")).toEqual({ known: false, value: null, waitedOut: true });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(loads.map((at) => at - start)).toEqual([0, 100, 350, 850, 1850, 3850, 8850, 23850]);
    ready = true;
    await vi.advanceTimersByTimeAsync(15_000);
    expect(cache.read("k")).toEqual({ known: true, value: "context", waitedOut: false });

    // A reset stops the loads of the generation before it.
    const stale = knownValueCache<string>({ load: async () => null, nullIsFailure: () => true });
    stale.ensure("k");
    stale.reset();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(stale.read("k")).toEqual({ known: false, value: null, waitedOut: false });
  });
});
