// A drawer movement recorded offline: who may record what, in whose drawer,
// which amounts are accepted, and what lands in the outbox.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../../test/fake-shell";
import { readQueuedDrawerEvent } from "../outbox/queued";
import { sharedMemory as memory } from "../testing/memory-store";
import type { DrawerEventInput, DrawerFacts } from "./drawer";
import * as sentences from "./sentences";
import { connectOfflinePorts } from "../../../test/offline-ports";

vi.mock("../sqlite-store", async () => (await import("../testing/memory-store")).memoryStoreChunk());

type Drawer = typeof import("./drawer");
let drawer: Drawer;

const FACTS: DrawerFacts = {
  businessId: "b1",
  registerId: "r1",
  user: { id: "u1", name: "Rana", permissions: ["pos.cash.drop", "pos.cash.payout"] },
  drawerPolicy: "shared",
  shiftOpener: { shiftId: "s1", cashierId: "u1" },
  durable: true,
  now: 1_700_000_000_000,
};

const INPUT: DrawerEventInput = { registerId: "r1", shiftId: "s1", type: "drop", amount: 20, notes: "" };

const record = (input: Partial<DrawerEventInput>, facts: Partial<DrawerFacts> = {}) =>
  drawer.recordDrawerEventOffline({ ...INPUT, ...input }, async () => ({ ...FACTS, ...facts }));

beforeEach(async () => {
  memory.clear();
  installFakeShell();
  vi.resetModules();
  await connectOfflinePorts();
  drawer = await import("./drawer");
});

describe("a drawer movement offline", () => {
  it("queues the movement with the cashier, the shift and the amount as text", async () => {
    const answer = await record({ amount: 12.5, notes: `  ${"n".repeat(600)}  ` });
    expect(answer).toEqual({ queued: true, clientRequestId: expect.any(String), id: answer.clientRequestId, type: "drop" });
    expect(memory.outbox).toEqual([
      expect.objectContaining({ clientRequestId: answer.clientRequestId, kind: "drawer_event", version: 1, status: "pending" }),
    ]);
    expect(readQueuedDrawerEvent(memory.outbox[0]!.payload)).toEqual({
      clientRequestId: answer.clientRequestId,
      businessId: "b1",
      registerId: "r1",
      shiftId: "s1",
      userId: "u1",
      userName: "Rana",
      type: "drop",
      amount: "12.50",
      notes: "n".repeat(500),
      rungAt: FACTS.now,
    });
  });

  it.each([
    ["a no-sale opening of 0", { type: "no_sale", amount: 0 }, { amount: "0.00" }],
    [
      "a lira pay in",
      { type: "pay_in", amount: 0, currency: "LBP", amountNative: 450000 },
      { amount: "0.00", currency: "LBP", amountNative: "450000.00" },
    ],
    ["a payout with both rights", { type: "payout", amount: 3 }, { amount: "3.00" }],
    ["another's shift when the drawer is shared", { shiftId: "s2" }, { shiftId: "s2" }],
    ["a payout by a supervisor without the cashier's right", { type: "payout", amount: 3 }, { type: "payout" }, ["pos.cash.payout"]],
  ])("accepts %s", async (_, input, fields, permissions?: string[]) => {
    await record(input, permissions ? { user: { ...FACTS.user!, permissions } } : {});
    const queued = readQueuedDrawerEvent(memory.outbox[0]!.payload)!;
    expect(queued).toMatchObject(fields);
    expect(queued).not.toHaveProperty("notes");
  });

  it.each([
    ["no signed-in user", {}, { user: null }, sentences.NEEDS_THE_SERVER],
    ["no register", {}, { registerId: null }, sentences.NEEDS_THE_SERVER],
    ["a store that is not durable", {}, { durable: false }, sentences.DRAWER_NOT_DURABLE],
    ["another register", { registerId: "r2" }, {}, sentences.DRAWER_OTHER_REGISTER],
    ["an unknown type", { type: "cash_drop" }, {}, sentences.DRAWER_BAD_AMOUNT],
    ["no shift", { shiftId: undefined }, {}, sentences.DRAWER_BAD_AMOUNT],
    [
      "a drop without the cashier's right",
      {},
      { user: { ...FACTS.user!, permissions: ["pos.cash.payout"] } },
      sentences.DRAWER_NOT_ALLOWED,
    ],
    [
      "a payout without its own right",
      { type: "payout" },
      { user: { ...FACTS.user!, permissions: ["pos.cash.drop"] } },
      sentences.DRAWER_NOT_ALLOWED,
    ],
    [
      "another's drawer kept per person",
      {},
      { drawerPolicy: "per_person", shiftOpener: { shiftId: "s1", cashierId: "u9" } },
      sentences.DRAWER_NOT_YOURS,
    ],
    ["a drop of 0", { amount: 0 }, {}, sentences.DRAWER_BAD_AMOUNT],
    ["a negative amount", { amount: -5 }, {}, sentences.DRAWER_BAD_AMOUNT],
    ["an amount that is not a number", { amount: Number.NaN }, {}, sentences.DRAWER_BAD_AMOUNT],
    ["an amount given as text", { amount: "20" }, {}, sentences.DRAWER_BAD_AMOUNT],
    ["a lira movement of 0", { currency: "LBP", amountNative: 0 }, {}, sentences.DRAWER_BAD_AMOUNT],
  ] as const)("refuses %s and queues nothing", async (_, input, facts, refusal) => {
    await expect(record(input as Partial<DrawerEventInput>, facts as Partial<DrawerFacts>)).rejects.toThrow(refusal);
    expect(memory.outbox).toEqual([]);
  });
});
