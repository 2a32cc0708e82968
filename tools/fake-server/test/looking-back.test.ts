// Held orders cancelled with their reason (a supervisor's approval once the
// kitchen has lines), the shift history with its filters, pages and counts,
// one shift's details, drawer events and report, and a salesperson's own
// commissions.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { ok, openAndRing, tillAs, type Till } from "./till-helpers.js";

const reg = { registerId: "reg_front" };
const latte = demoCatalogue().products.find((p) => p.en === "Caffè latte")!.variants[0]!;

describe("cancelling a held order", () => {
  const s = useServer();
  let till: Till;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
  });
  const heldOrder = async () => {
    await openAndRing(till, 2);
    ok(await till.m("pos.cart.setAside", reg));
    const open = ok(await till.q("pos.cart.listOpen", reg)) as { cartId: string; isCurrent: boolean; items: unknown[] }[];
    return open.find((order) => !order.isCurrent)!;
  };
  const cancelled = async () => (await (await fetch(`${s.get().url}/__control/sales`)).json()).cancelledOrders;

  test("removes the order and records who cancelled it and the trimmed reason; a second cancel finds nothing", async () => {
    const held = await heldOrder();
    assert.equal(held.items.length, 1);
    const answer = ok(await till.m("pos.cart.discardHeld", { ...reg, cartId: held.cartId, reason: "  Customer left  " }));
    assert.deepEqual(answer, { success: true, kitchenCancellation: null });
    const open = ok(await till.q("pos.cart.listOpen", reg)) as { cartId: string }[];
    assert.equal(
      open.find((order) => order.cartId === held.cartId),
      undefined,
    );
    const [record] = await cancelled();
    assert.deepEqual(
      [record.cartId, record.cancelledBy, record.reason, record.approvedBy],
      [held.cartId, "usr_cashier", "Customer left", null],
    );
    assert.equal((await till.m("pos.cart.discardHeld", { ...reg, cartId: held.cartId })).code, "NOT_FOUND");
    assert.equal((await cancelled()).length, 1);
  });

  test("the order on screen and another register's are not held orders of this register", async () => {
    const onScreen = ok(await till.m("pos.cart.addItem", { ...reg, variantId: latte.id }));
    assert.equal((await till.m("pos.cart.discardHeld", { ...reg, cartId: onScreen.cartId })).code, "NOT_FOUND");
    const held = await heldOrder();
    assert.equal((await till.m("pos.cart.discardHeld", { registerId: "reg_second", cartId: held.cartId })).code, "NOT_FOUND");
  });

  test("an order the kitchen has waits for a supervisor, then names the lines to stop", async () => {
    ok(
      await till.m("pos.cart.adoptBasket", {
        ...reg,
        cartId: "till-basket-0001",
        status: "held",
        deliveryFeeUsd: 0,
        customerId: null,
        orderType: "dine_in",
        guestCount: 2,
        label: "Window",
        lines: [{ variantId: latte.id, quantity: 2, packConfigId: null, note: null, firedQuantity: 2 }],
      }),
    );
    const refused = await till.m("pos.cart.discardHeld", { ...reg, cartId: "till-basket-0001", reason: "Duplicate" });
    assert.deepEqual([refused.code, refused.domainCode], ["FORBIDDEN", "SUPERVISOR_APPROVAL_REQUIRED"]);
    const override = { supervisorPin: "582914", reason: "Duplicate order" };
    const answer = ok(await till.m("pos.cart.discardHeld", { ...reg, cartId: "till-basket-0001", reason: "Duplicate", override }));
    assert.deepEqual(answer.kitchenCancellation.items, [{ productName: "Caffè latte", quantity: 2 }]);
    assert.equal(answer.kitchenCancellation.reference.label, "Window");
    assert.equal((await cancelled())[0].approvedBy, "usr_manager");
  });
});

describe("shift history", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });
  const list = async (till: Till, input: object = {}) => ok(await till.q("pos.shifts.list", { limit: 20, offset: 0, ...input }));

  test("lists the demo's shifts and the open one newest first, with the counts' differences in dollars", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const { shifts, total } = await list(owner);
    assert.equal(total, 5);
    assert.deepEqual(
      shifts.map((row: any) => [row.id, row.status, row.discrepancy]),
      [
        ["shf_second", "open", null],
        ["shf_demo_4", "suspended", null],
        ["shf_demo_3", "closed", "1.50"],
        ["shf_demo_2", "closed", "-1.01"],
        ["shf_demo_1", "closed", "-1.00"],
      ],
    );
    assert.deepEqual([shifts[4].registerName, shifts[4].cashierName, shifts[4].closingCash], ["Front Till", "Lina Saad", "349.00"]);
  });

  test("filters by register, cashier, status and days of the opening, and pages by offset", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const ids = async (input: object) => (await list(owner, input)).shifts.map((row: any) => row.id);
    assert.deepEqual(await ids({ registerId: "reg_front" }), ["shf_demo_2", "shf_demo_1"]);
    assert.deepEqual(await ids({ cashierId: "usr_manager", status: "closed" }), ["shf_demo_2"]);
    assert.deepEqual(await ids({ fromDate: "2026-01-03", toDate: "2026-01-03" }), ["shf_demo_3", "shf_demo_2"]);
    const second = await list(owner, { limit: 2, offset: 2 });
    assert.deepEqual([second.total, second.shifts.map((row: any) => row.id)], [5, ["shf_demo_3", "shf_demo_2"]]);
    assert.equal((await owner.q("pos.shifts.list", { limit: 20, offset: 0, fromDate: "3 Jan" })).code, "BAD_REQUEST");
  });

  test("a shift a till closes comes in with its count against the expected cash", async () => {
    const karim = await tillAs(s.get(), "usr_manager");
    const shiftId = ok(await karim.m("pos.shifts.open", { ...reg, cashierId: "usr_manager", openingCash: 100 })).id;
    ok(await karim.m("pos.shifts.close", { shiftId, closingCash: 101.5 }));
    const owner = await tillAs(s.get(), "usr_owner");
    const [row] = (await list(owner, { registerId: "reg_front", status: "closed" })).shifts;
    assert.deepEqual([row.id, row.discrepancy, row.closingCash], [shiftId, "1.50", "101.50"]);
    const details = ok(await owner.q("pos.shifts.get", { shiftId }));
    assert.deepEqual([details.expectedCash, details.closingCash, details.discrepancy], ["100.00", "101.50", "1.50"]);
  });

  test("details and drawer events of one shift, newest event first; an unknown shift is none", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const details = ok(await owner.q("pos.shifts.get", { shiftId: "shf_demo_2" }));
    assert.deepEqual([details.openingCash, details.expectedCash, details.closingCash], ["100.00", "420.00", "418.99"]);
    const events = ok(await owner.q("pos.shifts.drawerEvents", { shiftId: "shf_demo_2" }));
    assert.deepEqual(
      events.map((event: any) => event.type),
      ["payout", "drop", "opening"],
    );
    assert.equal(ok(await owner.q("pos.shifts.get", { shiftId: "shf_nope" })), null);
  });

  test("a past shift's report ends its drawer where the history's counts do", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const report = ok(await owner.q("pos.reports.shiftClose", { shiftId: "shf_demo_2" }));
    assert.deepEqual(
      [report.status, report.registerName, report.openedBy, report.closedBy],
      ["closed", "Front Till", "Karim Nassar", "Karim Nassar"],
    );
    const { openingUsd, cashSalesUsd, dropsUsd, payoutsUsd, expectedUsd, countedUsd, discrepancyUsd } = report.drawer;
    // 100 + 532.50 − 200 − 12.50 = 420.
    assert.deepEqual(
      [openingUsd, cashSalesUsd, dropsUsd, payoutsUsd, expectedUsd, countedUsd, discrepancyUsd],
      ["100.00", "532.50", "200.00", "12.50", "420.00", "418.99", "-1.01"],
    );
    assert.deepEqual(
      report.cashMovements.map((movement: any) => [movement.type, movement.amountUsd, movement.notes]),
      [
        ["drop", "200.00", "Midday drop to the safe"],
        ["payout", "12.50", "Ice delivery"],
      ],
    );
    const suspended = ok(await owner.q("pos.reports.shiftClose", { shiftId: "shf_demo_4" }));
    assert.deepEqual(
      [suspended.status, suspended.closedBy, suspended.drawer.expectedUsd, suspended.drawer.countedUsd],
      ["open", null, "150.00", null],
    );
  });

  test("only someone who may see every shift lists them or opens another's", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    assert.equal((await lina.q("pos.shifts.list", { limit: 20, offset: 0 })).code, "FORBIDDEN");
    assert.equal((await lina.q("pos.shifts.get", { shiftId: "shf_demo_2" })).code, "FORBIDDEN");
    assert.equal((await lina.q("pos.reports.shiftClose", { shiftId: "shf_demo_2" })).code, "FORBIDDEN");
    assert.equal(ok(await lina.q("pos.shifts.get", { shiftId: "shf_demo_1" })).id, "shf_demo_1");
  });
});

describe("my commissions", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });
  const month = () => {
    const now = new Date();
    const first = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), 1));
    const last = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() + 1, 0));
    return { periodStart: first.toISOString().slice(0, 10), periodEnd: last.toISOString().slice(0, 10) };
  };

  test("a sale rung earns its share in this month's totals and heads the records", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    const before = ok(await lina.q("commission.mine.summary", month()));
    await openAndRing(lina, 2);
    const paid = await fetch(`${s.get().url}/__control/sale`, {
      method: "POST",
      body: JSON.stringify({ businessId: "biz_demo", registerId: "reg_front", method: "cash" }),
    });
    assert.equal(paid.status, 200);
    const after = ok(await lina.q("commission.mine.summary", month()));
    assert.equal(after.recordCount, before.recordCount + 1);
    const records = ok(await lina.q("commission.mine.records", { limit: 10 }));
    assert.equal(records.items[0].status, "accrued");
    assert.equal(Number(after.totalSalesUsd) - Number(before.totalSalesUsd), Number(records.items[0].saleAmountUsd));
  });

  test("records come up to the limit asked with the full total; payouts likewise; a limit past 200 is refused", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    const first = ok(await lina.q("commission.mine.records", { limit: 10 }));
    assert.deepEqual([first.items.length, first.total], [10, 12]);
    assert.equal(ok(await lina.q("commission.mine.records", { limit: 20 })).items.length, 12);
    const payouts = ok(await lina.q("commission.mine.payouts", { limit: 200 }));
    assert.deepEqual(
      payouts.items.map((payout: any) => payout.status),
      ["paid", "approved"],
    );
    assert.equal((await lina.q("commission.mine.records", { limit: 201 })).code, "BAD_REQUEST");
  });

  test("someone without the commission permission is refused", async () => {
    const seller = await tillAs(s.get(), "usr_seller");
    assert.equal((await seller.q("commission.mine.summary", month())).code, "FORBIDDEN");
  });
});
