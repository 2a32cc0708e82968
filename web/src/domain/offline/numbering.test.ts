// Offline receipt numbers over a store in memory: the band and the business
// day, the refusals, readiness, the warm-up's merge, and minting at once.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { sharedMemory as memory } from "./testing/memory-store";
import type { NumberState } from "./records";
import { connectOfflinePorts } from "../../test/offline-ports";

vi.mock("./sqlite-store", async () => (await import("./testing/memory-store")).memoryStoreChunk());

type Numbering = typeof import("./numbering");
let numbering: Numbering;

// 15 December 2026, 23:30 UTC: already the 16th in Beirut.
const NOW = Date.UTC(2026, 11, 15, 23, 30);
const TODAY = "20261216";
const YESTERDAY = "20261215";

const row = (fields: Partial<NumberState> = {}): NumberState => ({
  businessId: "b1",
  registerId: "r1",
  day: YESTERDAY,
  band: 3,
  nextSeq: 300_041,
  updatedAt: 1,
  timeZone: "Asia/Beirut",
  offlineSelling: true,
  ...fields,
});

const stored = (day: string) => memory.numbers.find((n) => n.day === day) ?? null;

beforeEach(async () => {
  memory.clear();
  installFakeShell();
  vi.resetModules();
  await connectOfflinePorts();
  numbering = await import("./numbering");
});

describe("minting an offline number", () => {
  it.each([
    ["band 3 on a new business day starts at the band's first number", [row()], "POS-20261216-300000", 300_001],
    ["band 0 pads the first number to five digits", [row({ band: 0, nextSeq: 17 })], "POS-20261216-00000", 1],
    ["today's row goes on where it stands", [row(), row({ day: TODAY, nextSeq: 300_500 })], "POS-20261216-300500", 300_501],
    ["a series stored below the band starts at the band", [row({ day: TODAY, nextSeq: 1 })], "POS-20261216-300000", 300_001],
    [
      "today's row of another band starts the current band",
      [row({ day: TODAY, band: 2, nextSeq: 200_009 })],
      "POS-20261216-200009",
      200_010,
    ],
  ])("%s", async (_, rows, number, next) => {
    memory.numbers = rows;
    expect(await numbering.mintOfflineNumber("b1", "r1", NOW)).toBe(number);
    expect(stored(TODAY)).toMatchObject({ nextSeq: next, updatedAt: NOW, timeZone: "Asia/Beirut", offlineSelling: true });
  });

  it("hands out the band's last number, then refuses, and readiness says the band is full", async () => {
    memory.numbers = [row({ day: TODAY, nextSeq: 399_999 })];
    memory.receiptContext = { businessId: "b1", registerId: "r1", version: 1, syncedAt: 1, context: {} };
    expect(await numbering.mintOfflineNumber("b1", "r1", NOW)).toBe("POS-20261216-399999");
    await expect(numbering.mintOfflineNumber("b1", "r1", NOW)).rejects.toThrow(numbering.NUMBER_RANGE_USED_UP);
    expect(await numbering.offlineSellingReadiness("b1", "r1", "r1", NOW)).toBe("bandFull");
  });

  it.each([
    ["no state at all", [], "NO_NUMBER_RANGE", "notSetUp"],
    ["no time zone", [row({ timeZone: null })], "NO_NUMBER_RANGE", "notSetUp"],
    ["a time zone the clock does not know", [row({ timeZone: "Mars/Olympus" })], "NO_NUMBER_RANGE", "notSetUp"],
    ["the setting not told yet", [row({ offlineSelling: null })], "OFFLINE_SELLING_NOT_TOLD", "notTold"],
    ["offline selling switched off", [row({ offlineSelling: false })], "OFFLINE_SELLING_SWITCHED_OFF", "switchedOff"],
  ] as const)("with %s it refuses and says why", async (_, rows, refusal, readiness) => {
    memory.numbers = [...rows];
    await expect(numbering.mintOfflineNumber("b1", "r1", NOW)).rejects.toThrow(numbering[refusal]);
    expect(await numbering.offlineSellingReadiness("b1", "r1", "r1", NOW)).toBe(readiness);
    expect(stored(TODAY)).toBeNull();
  });

  it("is ready only once the register's receipt context is cached", async () => {
    memory.numbers = [row()];
    expect(await numbering.offlineSellingReadiness("b1", "r1", "r1", NOW)).toBe("registerNotSetUp");
    memory.receiptContext = { businessId: "b1", registerId: "r1", version: 1, syncedAt: 1, context: {} };
    expect(await numbering.offlineSellingReadiness("b1", "r1", "r1", NOW)).toBe("ok");
  });

  it("gives payments fired at once distinct numbers, one after the other", async () => {
    memory.numbers = [row({ day: TODAY, nextSeq: 300_010 })];
    const numbers = await Promise.all(Array.from({ length: 5 }, () => numbering.mintOfflineNumber("b1", "r1", NOW)));
    expect(numbers).toEqual([300_010, 300_011, 300_012, 300_013, 300_014].map((n) => `POS-20261216-${n}`));
    expect(stored(TODAY)!.nextSeq).toBe(300_015);
  });

  it("goes on minting after a mint that was refused", async () => {
    memory.numbers = [row({ offlineSelling: null })];
    await expect(numbering.mintOfflineNumber("b1", "r1", NOW)).rejects.toThrow(numbering.OFFLINE_SELLING_NOT_TOLD);
    memory.numbers = [row()];
    expect(await numbering.mintOfflineNumber("b1", "r1", NOW)).toBe("POS-20261216-300000");
  });
});

describe("the server's numbering", () => {
  it("never moves today's series back, and keys the day as the minting does", async () => {
    memory.numbers = [row({ day: TODAY, nextSeq: 300_015 })];
    const sent = { day: "2026-12-16", band: 3, nextSequence: 300_010, timeZone: "Asia/Beirut", offlineSelling: true };
    expect(await numbering.applyServerNumbering("b1", "r1", sent, NOW)).toMatchObject({ day: TODAY, nextSeq: 300_015 });
    expect(memory.numbers).toHaveLength(1);
    expect(await numbering.mintOfflineNumber("b1", "r1", NOW)).toBe("POS-20261216-300015");
  });

  it("takes a new band's series as the server sends it", async () => {
    memory.numbers = [row({ day: TODAY, nextSeq: 300_015 })];
    const sent = { day: "2026-12-16", band: 4, nextSequence: 400_002 };
    expect(await numbering.applyServerNumbering("b1", "r1", sent, NOW)).toMatchObject({ band: 4, nextSeq: 400_002 });
    expect(await numbering.mintOfflineNumber("b1", "r1", NOW)).toBe("POS-20261216-400002");
  });
});
