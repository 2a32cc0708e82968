import { beforeEach, describe, expect, it, vi } from "vitest";
import { listOutboxAcross, outboxRegisters } from "./registers";
import { sendQueuedDrawerEventNow, sendQueuedSaleNow } from "./send-now";
import { drawerRow, memoryOutbox, saleRow, type MemoryOutbox } from "./testing/memory-outbox";

const held = vi.hoisted(() => ({ memory: null as MemoryOutbox | null }));
vi.mock("../store", () => ({ offlineStore: async () => held.memory!.store }));

let memory: MemoryOutbox;

beforeEach(() => {
  memory = memoryOutbox();
  held.memory = memory;
});

describe("sending one row now", () => {
  it("sends a waiting sale with the caller's sender and records it as the drain does", async () => {
    memory.add(saleRow("c1", { status: "blocked", attempts: 1, lastError: "The shift this sale was rung in has closed." }));
    const carry = vi.fn().mockResolvedValue({ id: "txn_1", transactionNumber: "POS-20261216-c1" });
    await sendQueuedSaleNow("biz_1", "reg_1", "c1", carry);
    expect(carry.mock.calls[0]![0]).toMatchObject({ clientRequestId: "c1", shiftId: "shf_1" });
    expect(memory.rows.has("c1")).toBe(false);
    expect(memory.history.get("c1")).toMatchObject({
      serverTransactionId: "txn_1",
      attempts: 1,
      lastError: "The shift this sale was rung in has closed.",
    });
  });

  it.each([
    ["gone", "c9", "reg_1", "This sale is no longer waiting to be sent."],
    ["of another register", "c1", "reg_2", "This sale is no longer waiting to be sent."],
    ["a drawer movement", "d1", "reg_1", "This sale is no longer waiting to be sent."],
  ])("refuses a sale that is %s", async (_case, id, registerId, message) => {
    memory.add(saleRow("c1"));
    memory.add(drawerRow("d1"));
    const send = vi.fn();
    await expect(sendQueuedSaleNow("biz_1", registerId, id, send)).rejects.toThrow(message);
    expect(send).not.toHaveBeenCalled();
  });

  it("refuses a drawer movement whose payload is unreadable, and keeps a row whose send failed", async () => {
    memory.add(drawerRow("d1", {}, { amount: 5 }));
    await expect(sendQueuedDrawerEventNow("biz_1", "reg_1", "d1", vi.fn())).rejects.toThrow(
      "This drawer movement is no longer waiting to be sent.",
    );
    memory.add(drawerRow("d2"));
    const refused = new Error("That PIN is not a supervisor's who may approve this.");
    await expect(sendQueuedDrawerEventNow("biz_1", "reg_1", "d2", vi.fn().mockRejectedValue(refused))).rejects.toBe(refused);
    expect(memory.rows.get("d2")).toMatchObject({ status: "pending", attempts: 0 });
    expect(memory.history.size).toBe(0);
  });
});

describe("the registers the outbox covers", () => {
  it("is the terminal's own register alone, else the selected one and then every register with rows or history", async () => {
    memory.add(saleRow("a", { registerId: "reg_3" }));
    memory.add(saleRow("b", { registerId: "reg_2", businessId: "biz_2" }));
    memory.add(saleRow("h", { registerId: "reg_4" }));
    await sendQueuedSaleNow("biz_1", "reg_4", "h", async () => ({ id: "txn_h" }));
    expect(await outboxRegisters("biz_1", "reg_own", "reg_1")).toEqual(["reg_own"]);
    expect(await outboxRegisters("biz_1", null, "reg_3")).toEqual(["reg_3", "reg_4"]);
    expect(await outboxRegisters("biz_1", null, null)).toEqual(["reg_3", "reg_4"]);
  });

  it("lists the rows of several registers oldest first", async () => {
    memory.add(saleRow("late", { rungAt: 3 }));
    memory.add(saleRow("early", { rungAt: 1, registerId: "reg_2" }));
    memory.add(saleRow("other", { rungAt: 2, registerId: "reg_3" }));
    expect((await listOutboxAcross("biz_1", ["reg_1", "reg_2"])).map((row) => row.clientRequestId)).toEqual(["early", "late"]);
  });
});
