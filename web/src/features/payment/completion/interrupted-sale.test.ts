import { afterEach, describe, expect, it } from "vitest";
import type { ShiftSale } from "../../../../../contract/server";
import type { OfflineHistoryEntry } from "../../../domain/offline/history";
import { lastSaleOfShift, markReceiptShown, receiptShownLast, receiptWasShown } from "./interrupted-sale";

const at = (minute: number) => new Date(Date.UTC(2026, 11, 17, 9, minute));
const server = (id: string, minute: number, status: ShiftSale["status"] = "completed"): ShiftSale => ({
  id,
  status,
  createdAt: at(minute),
});
const kept = (over: Partial<OfflineHistoryEntry>): OfflineHistoryEntry =>
  ({
    clientRequestId: "crq_1",
    state: "unsent",
    rungAt: at(10),
    shiftId: "shf_1",
    transactionNumber: "POS-20261217-300001",
    totalUsd: "4.50",
    serverTransactionId: null,
    receipt: { transactionNumber: "POS-20261217-300001", totalUsd: 4.5, items: [], date: "" },
    ...over,
  }) as OfflineHistoryEntry;

afterEach(() => localStorage.clear());

describe("the last sale of the shift after a start", () => {
  it.each<[string, ShiftSale[] | null, OfflineHistoryEntry[], string[] | null]>([
    ["nothing rung", [], [], null],
    [
      "the server's newest completed sale, not a later void",
      [server("txn_1", 1), server("txn_2", 5), server("txn_v", 9, "voided")],
      [],
      ["txn_2"],
    ],
    ["an unsent sale rung after the server's last", [server("txn_1", 1)], [kept({})], ["POS-20261217-300001", "crq_1"]],
    ["the server's sale rung after an unsent one", [server("txn_1", 20)], [kept({})], ["txn_1"]],
    [
      "a sale sent since, under the server's id and the till's names",
      [server("txn_r1", 10)],
      [kept({ state: "sent", serverTransactionId: "txn_r1" })],
      ["txn_r1", "POS-20261217-300001", "crq_1"],
    ],
    ["without the server, the unsent sale", null, [kept({})], ["POS-20261217-300001", "crq_1"]],
    // A sent sale may be older than the server's last one, which the till cannot see now.
    ["without the server, not a sale already sent", null, [kept({ state: "sent", serverTransactionId: "txn_r1" })], null],
  ])("%s", (_, answered, offline, names) => {
    expect(lastSaleOfShift(answered, offline)?.names ?? null).toEqual(names);
  });

  it("tells a sale sent since with the number, total and receipt the till kept of it", () => {
    const sale = lastSaleOfShift([server("txn_r1", 10)], [kept({ state: "sent", serverTransactionId: "txn_r1" })])!;
    expect([sale.transactionId, sale.number, sale.totalUsd, sale.receipt?.transactionNumber]).toEqual([
      "txn_r1",
      "POS-20261217-300001",
      "4.50",
      "POS-20261217-300001",
    ]);
  });

  it("counts a receipt as shown under any of the sale's names, per register, and nothing stored as none", () => {
    expect(receiptShownLast("reg_front")).toEqual([]);
    markReceiptShown("reg_front", ["POS-20261217-300001", null, undefined, ""]);
    const sent = lastSaleOfShift([server("txn_r1", 10)], [kept({ state: "sent", serverTransactionId: "txn_r1" })])!;
    expect(receiptWasShown(sent, receiptShownLast("reg_front"))).toBe(true);
    expect(receiptWasShown(sent, receiptShownLast("reg_second"))).toBe(false);
    localStorage.setItem("pos:receipt-shown.reg_front", "{not json");
    expect(receiptShownLast("reg_front")).toEqual([]);
  });
});
