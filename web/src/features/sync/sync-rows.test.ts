import { describe, expect, it } from "vitest";
import { historyRow as history, outboxRow as outbox } from "../../test/outbox-rows";
import { discrepancySentence, type ValueFormat } from "./discrepancy-words";
import { rowSummary, type Words } from "./row-summary";
import { setAsideCopy } from "./set-aside-copy";
import { stuckReason, syncLists, type SyncRow } from "./sync-rows";

// The page's words, shown as their keys with their values, so that a test reads which text was chosen.
const t: Words = (key, values) => {
  const shown = key.replace("settingsApp.sync.", "");
  return values ? `${shown}(${Object.values(values).join(",")})` : shown;
};

const sale = (fields: Record<string, unknown> = {}) => ({
  clientRequestId: "c1",
  shiftId: "s1",
  rungAt: 1_000,
  transactionNumber: "POS-20261216-300001",
  lines: [
    { variantId: "v1", quantity: 2, quotedUnitPriceUsd: 1.5 },
    { variantId: "v2", quantity: 1, quotedUnitPriceUsd: 4 },
  ],
  tender: { paymentMethod: "cash" },
  quoted: { totalUsd: "7" },
  ...fields,
});

const drawer = (fields: Record<string, unknown> = {}) => ({
  clientRequestId: "d1",
  shiftId: "s1",
  userId: "u1",
  userName: "Maya",
  type: "payout",
  amount: "12.00",
  notes: "ice",
  rungAt: 2_000,
  ...fields,
});

describe("why a blocked row is stuck", () => {
  it.each([
    ["The shift this sale was rung in has closed.", "shiftClosed"],
    ["THE SHIFT THIS DRAWER MOVEMENT WAS MADE IN HAS CLOSED", "shiftClosed"],
    ["That shift does not belong to this terminal", "shiftElsewhere"],
    ["This terminal is not paired to a register.", "notPaired"],
    ["Unreachable after 12 attempts: Failed to fetch", "unreachable"],
    ["Still failing after 12 attempts: Unreachable after lunch", null],
    ["Invalid input", null],
    [null, null],
  ])("%s", (lastError, reason) => {
    expect(stuckReason(lastError)).toBe(reason);
  });
});

describe("the page's rows", () => {
  it("splits waiting and blocked rows, oldest first, from synced ones, newest first", () => {
    const lists = syncLists(
      [
        outbox("late", sale(), { rungAt: 3_000, status: "blocked", lastError: "Invalid input" }),
        outbox("early", sale(), { rungAt: 1_000, nextAttemptAt: 6_000, attempts: 1 }),
        outbox("due", sale(), { rungAt: 2_000, status: "blocked", nextAttemptAt: 6_000 }),
      ],
      [
        history("old", sale(), { invoiceNumber: "INV-1" }, { syncedAt: 1 }),
        history(
          "new",
          sale(),
          { transactionNumber: "T-9" },
          { syncedAt: 2, discrepancies: [{ field: "totalUsd", till: "7.00", server: "7.50" }] },
        ),
      ],
    );
    expect(lists.unsent.map((r) => [r.id, r.syncStatus, r.nextAttemptAt])).toEqual([
      ["early", "waiting", 6_000],
      ["due", "blocked", null],
      ["late", "blocked", null],
    ]);
    expect(lists.synced.map((r) => [r.id, r.syncStatus, r.receiptNumber])).toEqual([
      ["new", "differs", "PRV-20261216-300001"],
      ["old", "synced", "INV-1"],
    ]);
    expect(lists.unsent[0]!.receiptNumber).toBe("PRV-20261216-300001");
  });

  it("gives a drawer movement its dollar amount except for a no-sale or a lira movement", () => {
    const rows = syncLists(
      [
        outbox("d1", drawer(), { kind: "drawer_event" }),
        outbox("d2", drawer({ type: "no_sale", amount: "0.00" }), { kind: "drawer_event" }),
        outbox("d3", drawer({ currency: "LBP", amount: "0.00", amountNative: "900000" }), { kind: "drawer_event" }),
        outbox("d4", drawer({ userId: 7 }), { kind: "drawer_event" }),
      ],
      [],
    ).unsent;
    expect(rows.map((r) => [r.id, r.totalUsd, r.receiptNumber, r.drawerEvent !== null])).toEqual([
      ["d1", "12.00", null, true],
      ["d2", null, null, true],
      ["d3", null, null, true],
      ["d4", null, null, false],
    ]);
  });
});

describe("a row blocked on the server's validation", () => {
  it("shows the refusal in words, not the validator's JSON", () => {
    const issues = [{ code: "too_big", maximum: 500, path: ["basket", "lines"], message: "Too big: expected array to have <=500 items" }];
    const [row] = syncLists([outbox("b", sale(), { status: "blocked", lastError: JSON.stringify(issues, null, 2) })], []).unsent;
    expect(rowSummary(row!, t).note).toEqual({ text: "The server takes at most 500 lines in one sale.", tone: "error" });
  });
});

describe("a row's summary", () => {
  const summary = (row: SyncRow) => {
    const { title, details, note, amountUsd } = rowSummary(row, t);
    return [title, details.join(" · "), note ? `${note.tone}:${note.text}` : null, amountUsd];
  };
  const [waiting, blocked, split, cod, delivery, unreadable, moved] = syncLists(
    [
      outbox("a", sale({ receiptSnapshot: { parties: { customerName: "Rana" } } }), { rungAt: 1, lastError: "Failed to fetch" }),
      outbox("b", sale(), { rungAt: 2, status: "blocked", lastError: "Invalid input" }),
      outbox("c", sale({ tender: { payments: [{ method: "cash" }, { method: "card" }] } }), { rungAt: 3 }),
      outbox("d", sale({ tender: { paymentMethod: "cod" } }), { rungAt: 4 }),
      outbox("e", sale({ tender: { paymentMethod: "cod" }, orderType: "delivery" }), { rungAt: 5 }),
      outbox("f", "{oops", { rungAt: 6 }),
      outbox("g", drawer(), { rungAt: 7, kind: "drawer_event" }),
    ],
    [],
  ).unsent;
  const differs = syncLists(
    [],
    [
      history(
        "h",
        sale(),
        {},
        {
          discrepancies: [
            { field: "stockShortfall", till: "2", server: "1", item: "Tea" },
            { field: "stockShortfall", till: "3", server: "3", item: "Milk" },
            { field: "totalUsd", till: "7.00", server: "7.50" },
          ],
          lastError: "Failed to fetch",
        },
      ),
    ],
  ).synced[0]!;
  const synced = syncLists([], [history("s", sale(), {}, { attempts: 3, lastError: "Sign in to continue." })]).synced[0]!;

  it.each([
    [
      "waiting, with its customer and a plain last error",
      waiting!,
      ["PRV-20261216-300001", "items(2) · payment.cash · Rana", "plain:Failed to fetch", "7.00"],
    ],
    [
      "blocked: the last error in the error colour",
      blocked!,
      ["PRV-20261216-300001", "items(2) · payment.cash", "error:Invalid input", "7.00"],
    ],
    ["several legs", split!, ["PRV-20261216-300001", "items(2) · payment.split", null, "7.00"]],
    ["cod outside a delivery is an account sale", cod!, ["PRV-20261216-300001", "items(2) · payment.account", null, "7.00"]],
    ["cod on a delivery", delivery!, ["PRV-20261216-300001", "items(2) · payment.cod", null, "7.00"]],
    ["an unreadable sale goes by its id", unreadable!, ["f", "", null, null]],
    ["a drawer movement: its type, person and notes", moved!, ["drawerType.payout", "Maya · ice", null, "12.00"]],
    [
      "differences before the last error, each field once",
      differs,
      ["PRV-20261216-300001", "items(2) · payment.cash", "warning:field.stockShortfall, field.totalUsd", "7.00"],
    ],
    ["synced after failures: no error left to tell", synced, ["PRV-20261216-300001", "items(2) · payment.cash", null, "7.00"]],
  ])("%s", (_, row, expected) => {
    expect(summary(row)).toEqual(expected);
  });
});

describe("the sentences of a difference", () => {
  const format: ValueFormat = { dateTime: (v) => `dt(${v})`, usd: (v) => `$${v}`, lira: (v) => `LBP ${v}`, number: (v) => `n(${v})` };
  it.each([
    [{ field: "stockShortfall", till: "3", server: "1", item: "Tea" }, "discrepancy.stockShortfall(Tea,1,3)"],
    [{ field: "sourceCartSold", till: "POS-1", server: "T-77" }, "discrepancy.sourceCartSold(T-77)"],
    [{ field: "sourceCartKept", till: "cart", server: "cart" }, "discrepancy.sourceCartKept"],
    [{ field: "totalUsd", till: "7.00", server: "7.50" }, "discrepancy.other(field.totalUsd,$7.00,$7.50)"],
    [{ field: "totalLbp", till: "626500", server: "671250" }, "discrepancy.other(field.totalLbp,LBP 626500,LBP 671250)"],
    [{ field: "exchangeRate", till: "89500", server: "89000" }, "discrepancy.other(field.exchangeRate,n(89500),n(89000))"],
    [
      { field: "rungAt", till: "2026-12-16T09:00:00.000Z", server: "garbled" },
      "discrepancy.other(field.rungAt,dt(2026-12-16T09:00:00.000Z),garbled)",
    ],
    [{ field: "somethingNew", till: "a", server: "b" }, "discrepancy.other(somethingNew,a,b)"],
  ])("%j", (d, expected) => {
    expect(discrepancySentence(d, t, format)).toBe(expected);
  });
});

describe("the set-aside copy", () => {
  it("drops every personal key at every depth and keeps the sale's numbers", () => {
    const payload = {
      transactionNumber: "POS-20261216-300001",
      customerId: "cus_1",
      deliveryInfo: { customerName: "Rana", customerPhone: "+961 3 123456", deliveryAddress: "Hamra" },
      receiptSnapshot: { business: { name: "Café", businessAddressLines: ["Beirut"], Email: "a@b.c" }, parties: { CustomerName: "Rana" } },
      lines: [{ variantId: "v1", note: "ring 03 123456", phoneNumber: "03 123456" }],
      quoted: { totalUsd: "7.00" },
    };
    const copied: unknown = JSON.parse(setAsideCopy([outbox("c1", payload), outbox("c2", "{broken")]));
    expect(copied).toEqual([
      {
        transactionNumber: "POS-20261216-300001",
        receiptSnapshot: { business: { name: "Café" }, parties: {} },
        lines: [{ variantId: "v1", note: "ring 03 123456" }],
        quoted: { totalUsd: "7.00" },
      },
      { receipt: "c2", unreadable: true },
    ]);
    expect(setAsideCopy([outbox("c1", payload)])).toContain('\n  {\n    "transactionNumber"');
  });
});
