// The transactions of the demo business: the shift's list and the history
// with their filters and statistics, the detail with its trail, and voids,
// with the refusals a void meets (a second void, a refunded sale, a short
// reason, a missing permission) and the supervisor's approval.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, useServer } from "./helpers.js";
import { espresso, frontTill, ok, openAndRing, tillAs, type Till } from "./till-helpers.js";

describe("transactions and voids", () => {
  const s = useServer();
  let cashier: Till;
  let manager: Till;
  let shiftId: string;
  const sales: { transactionId: string; transactionNumber: string }[] = [];

  beforeEach(async () => {
    await control(s.get(), "reset");
    cashier = await tillAs(s.get(), "usr_cashier");
    manager = await tillAs(s.get(), "usr_manager");
    sales.length = 0;
    shiftId = (await openAndRing(cashier, 2)).shiftId;
    sales.push((await control(s.get(), "sale", { ...frontTill, method: "card" })) as (typeof sales)[number]);
    ok(await cashier.m("pos.cart.addItem", { ...frontTill, variantId: espresso.variants[0]!.id, quantity: 1 }));
    sales.push((await control(s.get(), "sale", { ...frontTill, method: "cash" })) as (typeof sales)[number]);
  });

  test("a void leaves the sale voided in the lists, the detail, the shift's figures and its last sales", async () => {
    const [first] = sales;
    const before = ok(await cashier.q("pos.reports.shiftSummary", { shiftId }));
    const voided = ok(await manager.m("pos.void.create", { originalTransactionId: first!.transactionId, reason: "  wrong table " }));

    const rows = ok(await cashier.q("pos.transactions.listByShift", { shiftId }));
    const sale = rows.find((r: any) => r.id === first!.transactionId);
    const voidRow = rows.find((r: any) => r.id === voided.voidTransactionId);
    assert.equal(sale.status, "voided");
    assert.deepEqual([voidRow.type, voidRow.glance.originalTransactionNumber], ["void", first!.transactionNumber]);
    assert.equal(Number(voidRow.totalUsd), -Number(sale.totalUsd));

    const detail = ok(await cashier.q("pos.transactions.getWithItems", { transactionId: first!.transactionId }));
    assert.equal(detail.transaction.status, "voided");
    assert.deepEqual(
      [detail.record.void.transactionNumber, detail.record.void.reason, detail.record.void.byName],
      [voidRow.transactionNumber, "wrong table", "Karim Nassar"],
    );
    const ofVoid = ok(await cashier.q("pos.transactions.getWithItems", { transactionId: voided.voidTransactionId }));
    assert.equal(ofVoid.record.reverses.transactionNumber, first!.transactionNumber);

    const after = ok(await cashier.q("pos.reports.shiftSummary", { shiftId }));
    assert.equal(after.transactionCount, before.transactionCount - 1);
    const last = ok(await cashier.q("pos.transactions.lastCompletedSale", { shiftId }));
    assert.equal(last.find((x: any) => x.id === first!.transactionId).status, "voided");

    const history = ok(await manager.q("pos.transactions.list", { status: "voided", limit: 20, offset: 0 }));
    assert.deepEqual(
      history.transactions.map((r: any) => r.id),
      [first!.transactionId],
    );
    const stats = ok(await manager.q("pos.transactions.stats", {}));
    assert.equal(stats.voidedCount, 1);
    // The voided sale is left out of what was taken.
    assert.equal(stats.grossSalesUsd, rows.find((r: any) => r.id === sales[1]!.transactionId).totalUsd);
  });

  test("voids a sale can no longer take are refused by code, and change nothing", async () => {
    const [first, second] = sales;
    ok(await manager.m("pos.void.create", { originalTransactionId: first!.transactionId, reason: "mistake" }));
    await control(s.get(), "sale-refund", { transactionId: second!.transactionId, amountUsd: 0.5 });
    const cases: [string, Till, object, string, string][] = [
      ["a second void", manager, { originalTransactionId: first!.transactionId, reason: "again" }, "CONFLICT", "VOID_NOT_ALLOWED"],
      [
        "a partly refunded sale",
        manager,
        { originalTransactionId: second!.transactionId, reason: "mistake" },
        "CONFLICT",
        "VOID_NOT_ALLOWED",
      ],
      [
        "a reason of two characters",
        manager,
        { originalTransactionId: second!.transactionId, reason: " ab " },
        "BAD_REQUEST",
        "VOID_REASON_TOO_SHORT",
      ],
    ];
    for (const [what, who, input, code, domainCode] of cases) {
      const refused = await who.m("pos.void.create", input);
      assert.deepEqual([refused.code, refused.domainCode], [code, domainCode], what);
    }
    const rows = ok(await manager.q("pos.transactions.listByShift", { shiftId }));
    assert.equal(rows.filter((r: any) => r.type === "void").length, 1);
    assert.equal(rows.find((r: any) => r.id === second!.transactionId).glance.refund, "partial");
    assert.equal(ok(await manager.q("pos.transactions.list", { status: "completed", refund: "partial", limit: 5, offset: 0 })).total, 1);
  });

  test("a sale a till took part of back is refused a void, and shows its refund in the lists", async () => {
    const [first] = sales;
    const found = ok(await cashier.q("pos.returns.lookupOrder", { transactionNumber: first!.transactionNumber }));
    ok(
      await cashier.m("pos.returns.create", {
        originalTransactionId: found.transaction.id,
        lines: [{ itemId: found.items[0].id, quantity: 1 }],
        type: "refund",
        registerId: frontTill.registerId,
      }),
    );
    const refused = await manager.m("pos.void.create", { originalTransactionId: first!.transactionId, reason: "mistake" });
    assert.deepEqual([refused.code, refused.domainCode], ["CONFLICT", "VOID_NOT_ALLOWED"]);
    const rows = ok(await manager.q("pos.transactions.listByShift", { shiftId }));
    assert.notEqual(rows.find((r: any) => r.id === first!.transactionId).glance.refund, "none");
  });

  test("a cashier voids with a supervisor's PIN; without it the void is refused for the permission", async () => {
    const [first] = sales;
    const refused = await cashier.m("pos.void.create", { originalTransactionId: first!.transactionId, reason: "customer left" });
    assert.equal(refused.code, "FORBIDDEN");
    const wrong = await cashier.m("pos.void.createWithOverride", {
      originalTransactionId: first!.transactionId,
      reason: "customer left",
      supervisorPin: "0000",
      overrideReason: "checked",
    });
    assert.equal(wrong.code, "FORBIDDEN");
    const approved = ok(
      await cashier.m("pos.void.createWithOverride", {
        originalTransactionId: first!.transactionId,
        reason: "customer left",
        supervisorPin: "582914",
        overrideReason: "checked",
      }),
    );
    const detail = ok(await cashier.q("pos.transactions.getWithItems", { transactionId: first!.transactionId }));
    assert.deepEqual(
      detail.record.approvals.map((a: any) => [a.kind, a.supervisorName, a.reason]),
      [["void", "Karim Nassar", "checked"]],
    );
    assert.ok(approved.voidTransactionId);
    assert.deepEqual(detail.transaction.glance.approvals, ["void"]);
  });

  test("the history pages, searches and filters by the business's days", async () => {
    const page = ok(await manager.q("pos.transactions.list", { limit: 1, offset: 1 }));
    assert.deepEqual([page.total, page.transactions.length, page.transactions[0].id], [2, 1, sales[0]!.transactionId]);
    const found = ok(await manager.q("pos.transactions.list", { search: sales[1]!.transactionNumber.toLowerCase(), limit: 5, offset: 0 }));
    assert.deepEqual(
      found.transactions.map((r: any) => r.id),
      [sales[1]!.transactionId],
    );
    const byCash = ok(await manager.q("pos.transactions.list", { payment: "cash", limit: 5, offset: 0 }));
    assert.deepEqual(
      byCash.transactions.map((r: any) => r.paymentMethod),
      ["cash"],
    );
    assert.equal(ok(await manager.q("pos.transactions.list", { toDate: "2000-01-01", limit: 5, offset: 0 })).total, 0);
    const tooLong = await cashier.q("pos.transactions.listByShift", { shiftId, search: "x".repeat(51) });
    assert.equal(tooLong.code, "BAD_REQUEST");
  });

  test("a sale rung offline and replayed lists with the shift's sales, opens whole, and voids out of the figures", async () => {
    const replayed = ok(
      await cashier.m("pos.replayQueuedSale", {
        clientRequestId: "crq-offline-1",
        rungAt: new Date().toISOString(),
        transactionNumber: "POS-20261218-300001",
        receiptSnapshot: {},
        exchangeRateUsdToLbp: 89500,
        shiftId,
        paymentMethod: "cash",
        basket: { deliveryFeeUsd: 0, lines: [{ variantId: espresso.variants[0]!.id, quantity: 1 }] },
      }),
    );
    const row = ok(await cashier.q("pos.transactions.listByShift", { shiftId })).find((r: any) => r.id === replayed.id);
    assert.deepEqual([row.transactionNumber, row.status, row.cashierName], [replayed.transactionNumber, "completed", "Lina Saad"]);
    const detail = ok(await cashier.q("pos.transactions.getWithItems", { transactionId: replayed.id }));
    assert.deepEqual(
      detail.items.map((i: any) => [i.productName, i.quantity]),
      [["Espresso", "1"]],
    );
    assert.equal(ok(await cashier.q("pos.receipt", { transactionId: replayed.id })).transactionNumber, replayed.transactionNumber);
    const before = ok(await cashier.q("pos.reports.shiftSummary", { shiftId }));
    ok(await manager.m("pos.void.create", { originalTransactionId: replayed.id, reason: "rang twice" }));
    const after = ok(await cashier.q("pos.reports.shiftSummary", { shiftId }));
    assert.equal(after.transactionCount, before.transactionCount - 1);
    const last = ok(await cashier.q("pos.transactions.lastCompletedSale", { shiftId }));
    assert.equal(last.find((x: any) => x.id === replayed.id).status, "voided");
    const again = await manager.m("pos.void.create", { originalTransactionId: replayed.id, reason: "rang twice" });
    assert.equal(again.domainCode, "VOID_NOT_ALLOWED");
  });
});
