import { describe, expect, it } from "vitest";
import { historyRow, outboxRow } from "../../../test/outbox-rows";
import { mergeHistory, receiptNumberOfSearch, type ServerRow } from "./merge-history";
import { historyEntries, type OfflineHistoryEntry } from "./offline-history";
import { receiptToReprint } from "./reprint";
import { clientRequestIdOfRow, offlineRowId } from "./row-id";

const receipt = (number: string) => ({
  transactionNumber: number,
  provisional: true,
  date: "2026-12-16T09:00:00.000Z",
  items: [],
  totalUsd: 12.5,
});

function sale(id: string, fields: Record<string, unknown> = {}) {
  return JSON.stringify({
    clientRequestId: id,
    businessId: "biz",
    registerId: "reg",
    shiftId: "shift-1",
    rungAt: 1_000,
    transactionNumber: `POS-20261216-3000${id.slice(-2)}`,
    quoted: { totalUsd: 12.5 },
    tender: { paymentMethod: "card" },
    receiptSnapshot: { parties: { customerName: "Rana" } },
    printedReceipt: receipt(`POS-20261216-3000${id.slice(-2)}`),
    ...fields,
  });
}

describe("offline history entries", () => {
  it("reads the payment, the customer and the receipt of unsent and sent sales, newest first", () => {
    const entries = historyEntries(
      [
        outboxRow("c-01", sale("c-01", { rungAt: 3_000, tender: { payments: [{ method: "cash" }, { method: "card", currency: "LBP" }] } })),
        outboxRow("d-01", { clientRequestId: "d-01", type: "drop" }, { kind: "drawer_event" }),
        outboxRow("c-02", "{not json"),
      ],
      [
        historyRow("c-03", sale("c-03", { rungAt: 2_000 }), {
          id: "srv-c-03",
          invoiceNumber: "INV-77",
          invoiceDate: "2026-12-16T10:00:00Z",
        }),
      ],
    );
    expect(entries.map((e) => [e.clientRequestId, e.state, e.paymentMethod, e.paymentLegs, e.lira, e.totalUsd])).toEqual([
      ["c-01", "unsent", "split", ["card", "cash"], true, "12.50"],
      ["c-03", "sent", "card", [], false, "12.50"],
    ]);
    const sent = entries[1]!;
    expect(sent.customerName).toBe("Rana");
    expect(sent.invoiceNumber).toBe("INV-77");
    expect(sent.receipt).toMatchObject({
      provisional: false,
      provisionalReference: "PRV-20261216-300003",
      legalNumber: { kind: "invoice", number: "INV-77", issuedAt: "2026-12-16T10:00:00Z" },
    });
    expect(entries[0]!.receipt?.legalNumber).toBeUndefined();
  });

  it("counts change given in lira as lira, defaults the method to cash and an unreadable total to 0.00", () => {
    const [entry] = historyEntries(
      [outboxRow("c-04", sale("c-04", { tender: { payments: [{ method: "cash", changeCurrency: "LBP" }] }, quoted: { totalUsd: "x" } }))],
      [],
    );
    expect([entry!.paymentMethod, entry!.lira, entry!.totalUsd]).toEqual(["cash", true, "0.00"]);
    const [bare] = historyEntries([outboxRow("c-05", sale("c-05", { tender: {} }))], []);
    expect(bare!.paymentMethod).toBe("cash");
  });
});

describe("row ids", () => {
  it("prefixes offline sales and reads the prefix back", () => {
    expect(offlineRowId("abc")).toBe("offline:abc");
    expect(clientRequestIdOfRow("offline:abc")).toBe("abc");
    expect(clientRequestIdOfRow("abc")).toBeNull();
  });
});

function entry(
  id: string,
  state: OfflineHistoryEntry["state"],
  at: number,
  fields: Partial<OfflineHistoryEntry> = {},
): OfflineHistoryEntry {
  return {
    clientRequestId: id,
    state,
    rungAt: new Date(at),
    shiftId: "shift-1",
    transactionNumber: `POS-20261216-${id}`,
    invoiceNumber: null,
    totalUsd: "5.00",
    paymentMethod: "cash",
    paymentLegs: [],
    lira: false,
    customerName: null,
    orderType: null,
    deliveryFeeUsd: "0.00",
    serverTransactionId: state === "sent" ? `srv-${id}` : null,
    receipt: receipt(`POS-20261216-${id}`),
    deliveryApp: null,
    ...fields,
  };
}

describe("reading a provisional reference typed as a search", () => {
  it.each([
    ["PRV-20261216-300001", "POS-20261216-300001"],
    ["prv 20261216 300001", "POS-20261216-300001"],
    ["Prv20261216", "POS-20261216"],
    ["PRV - 2026 ", "POS-2026"],
    ["PRV", "POS-"],
    ["PRVX", null],
    ["POS-1", null],
  ])("%s", (typed, expected) => {
    expect(receiptNumberOfSearch(typed)).toBe(expected);
  });
});

describe("mergeHistory", () => {
  const offline = [
    entry("300002", "unsent", 300, { deliveryApp: { appId: "app", orderNumber: "A-17" } }),
    entry("300001", "sent", 200, { invoiceNumber: "INV-9" }),
  ];
  const server: ServerRow[] = [
    { id: "srv-300001", createdAt: new Date(210) },
    { id: "t-1", createdAt: new Date(400) },
  ];
  const ids = (rows: { id: string }[]) => rows.map((row) => row.id);

  it.each([
    ["offline: every offline sale, as offline rows", null, "all", false, "", ["offline:300002", "offline:300001"]],
    ["offline, a provisional reference", null, "sale", false, "prv 20261216 300001", ["offline:300001"]],
    ["offline, a delivery-app order number", null, "all", false, "#a-17", ["offline:300002"]],
    ["offline, part of an invoice number", null, "all", false, "inv-9", ["offline:300001"]],
    ["offline, returns only", null, "return", false, "", []],
    ["offline, narrowed by another filter", null, "all", true, "", []],
    [
      "online: a sent sale is the server's row; unsent ones join, newest first",
      server,
      "all",
      false,
      "",
      ["t-1", "offline:300002", "srv-300001"],
    ],
    ["online, a search no offline sale matches", server, "all", false, "zzz", ["t-1", "srv-300001"]],
  ])("%s", (_, rows, typeFilter, narrowed, search, expected) => {
    expect(ids(mergeHistory({ offline, server: rows, typeFilter, narrowed, search }))).toEqual(expected);
  });

  it("marks the server's row of a sent sale, and gives an offline row its glance", () => {
    const rows = mergeHistory({ offline, server, typeFilter: "all", narrowed: false, search: "" });
    expect(rows.find((row) => row.id === "srv-300001")).toMatchObject({ offline: "sent" });
    expect(rows.find((row) => row.id === "t-1")).not.toHaveProperty("offline");
    expect(rows.find((row) => row.id === "offline:300002")).toMatchObject({
      transactionNumber: "POS-20261216-300002",
      type: "sale",
      status: "completed",
      offline: "unsent",
      glance: { buyer: "walk_in", deliveryApp: { appId: "app", orderNumber: "A-17" }, refund: "none" },
    });
  });
});

describe("receiptToReprint", () => {
  const completed = (id: string, at: number) => ({ id, status: "completed", createdAt: new Date(at) });
  it.each([
    ["offline: the newest offline sale's receipt", null, [entry("b", "unsent", 50), entry("a", "sent", 40)], "kept:b"],
    ["offline: the newest offline sale kept no receipt", null, [entry("b", "unsent", 50, { receipt: null })], "no-slip"],
    ["offline and nothing rung", null, [], "none"],
    ["an unsent sale rung after the server's last", [completed("t1", 100)], [entry("c", "unsent", 120)], "kept:c"],
    ["an unsent sale at the same instant wins", [completed("t1", 100)], [entry("c", "unsent", 100)], "kept:c"],
    ["an unsent sale rung before the server's last", [completed("t1", 100)], [entry("c", "unsent", 90)], "server:t1"],
    ["a sent sale is the server's", [completed("t1", 100)], [entry("c", "sent", 120)], "server:t1"],
    ["the server has none, an unsent sale without a receipt", [], [entry("c", "unsent", 5, { receipt: null })], "no-slip"],
    [
      "the newest completed server sale, voided ones passed over",
      [completed("t1", 1), { id: "v", status: "voided", createdAt: 9 }, completed("t2", 3)],
      [],
      "server:t2",
    ],
    ["nothing anywhere", [], [], "none"],
  ])("%s", (_, server, offline, expected) => {
    const choice = receiptToReprint(server, offline);
    const shown = choice.kind === "kept" ? `kept:${choice.id}` : choice.kind === "server" ? `server:${choice.id}` : choice.kind;
    expect(shown).toBe(expected);
  });
});
