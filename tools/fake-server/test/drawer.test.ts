// Drawer movements outside a sale: each type asks its own right, a lira
// movement is kept in lira, cash leaving the drawer may not take it below
// zero unless an accountant overrides, and the shift's drawer log and
// figures show every movement.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, useServer } from "./helpers.js";
import { frontTill, ok, tillAs, type Till } from "./till-helpers.js";

describe("drawer movements", () => {
  const s = useServer();
  let lina: Till;
  let karim: Till;
  let maya: Till;
  let shiftId: string;
  beforeEach(async () => {
    await control(s.get(), "reset");
    [lina, karim, maya] = await Promise.all([tillAs(s.get(), "usr_cashier"), tillAs(s.get(), "usr_manager"), tillAs(s.get(), "usr_owner")]);
    const float = { openingCash: 100, openingCashLbp: 500_000 };
    shiftId = ok(await lina.m("pos.shifts.open", { ...frontTill, cashierId: "usr_cashier", ...float })).id;
  });
  const movement = (till: Till, fields: object) =>
    till.m("pos.shifts.recordDrawerEvent", { ...frontTill, shiftId, userId: till.person, ...fields });

  test("drops, pay ins and the no-sale are the cashier's; a payout needs its own right", async () => {
    const drop = ok(await movement(lina, { type: "drop", amount: 20, notes: "to the safe" }));
    assert.deepEqual([drop.type, drop.amount, drop.currency, drop.amountNative, drop.notes], ["drop", "20.00", "USD", null, "to the safe"]);
    ok(await movement(lina, { type: "pay_in", amount: 5 }));
    ok(await movement(lina, { type: "no_sale", amount: 0 }));
    const refused = await movement(lina, { type: "payout", amount: 5, notes: "ice" });
    assert.deepEqual([refused.code, refused.message], ["FORBIDDEN", "Permission 'pos.cash.payout' required"]);
  });

  test("a lira movement carries its whole lira beside no dollars", async () => {
    const drop = ok(await movement(lina, { type: "drop", amount: 0, currency: "LBP", amountNative: 50_000 }));
    assert.deepEqual([drop.amount, drop.currency, drop.amountNative], ["0.00", "LBP", "50000"]);
    const wrong: object[] = [
      { amount: 1, currency: "LBP", amountNative: 50_000 },
      { amount: 0, currency: "LBP" },
      { amount: 0, currency: "LBP", amountNative: 0.5 },
      { amount: 0 },
      { amount: 1.005 },
      { amount: 5, amountNative: 5 },
    ];
    for (const fields of wrong)
      assert.equal((await movement(lina, { type: "drop", ...fields })).code, "BAD_REQUEST", JSON.stringify(fields));
  });

  test("cash leaving the drawer stops at zero, unless someone who posts the books records it anyway", async () => {
    const over = await movement(lina, { type: "drop", amount: 100.01 });
    assert.deepEqual(
      [over.code, over.message],
      ["BAD_REQUEST", "NEGATIVE_BOX: The drawer's cash box would go below zero: it holds $100.00."],
    );
    const lira = await movement(lina, { type: "drop", amount: 0, currency: "LBP", amountNative: 600_000 });
    assert.match(lira.message ?? "", /^NEGATIVE_BOX: .* it holds 500000 LBP\.$/);
    assert.equal((await movement(lina, { type: "drop", amount: 100.01, allowNegativeBox: true })).code, "FORBIDDEN");
    assert.equal((await movement(karim, { type: "payout", amount: 150, allowNegativeBox: true })).code, "FORBIDDEN");
    ok(await movement(maya, { type: "payout", amount: 150, notes: "repairs", allowNegativeBox: true }));
    // A pay in is never held back by the box.
    ok(await movement(lina, { type: "pay_in", amount: 60 }));
    ok(await movement(lina, { type: "drop", amount: 10 }));
  });

  test("the drawer log lists the float and every movement, and the shift's figures count them", async () => {
    ok(await movement(lina, { type: "drop", amount: 20, notes: "to the safe" }));
    ok(await movement(lina, { type: "drop", amount: 0, currency: "LBP", amountNative: 50_000 }));
    ok(await movement(karim, { type: "payout", amount: 7.5, notes: "ice" }));
    ok(await movement(lina, { type: "pay_in", amount: 10 }));
    ok(await movement(lina, { type: "no_sale", amount: 0, notes: "No sale - drawer opened" }));
    const log = ok(await lina.q("pos.shifts.drawerEvents", { shiftId }));
    assert.deepEqual(
      log.map((e: any) => [e.type, e.amount, e.currency, e.amountNative]),
      [
        ["opening", "100.00", "USD", null],
        ["drop", "20.00", "USD", null],
        ["drop", "0.00", "LBP", "50000"],
        ["payout", "7.50", "USD", null],
        ["pay_in", "10.00", "USD", null],
        ["no_sale", "0.00", "USD", null],
      ],
    );
    assert.ok(log.every((e: any) => e.createdAt instanceof Date));
    const summary = ok(await karim.q("pos.reports.shiftSummary", { shiftId }));
    assert.deepEqual(
      [summary.cashDropsUsd, summary.cashPayoutsUsd, summary.cashPayInsUsd, summary.expectedCash, summary.expectedLbp],
      ["20.00", "7.50", "10.00", "82.50", "450000"],
    );
    // Someone who looks back over shifts reads it too; a driver does not.
    assert.equal(ok(await (await tillAs(s.get(), "usr_shifts")).q("pos.shifts.drawerEvents", { shiftId })).length, 6);
    assert.equal((await (await tillAs(s.get(), "usr_driver")).q("pos.shifts.drawerEvents", { shiftId })).code, "FORBIDDEN");
    assert.equal((await lina.q("pos.shifts.drawerEvents", { shiftId: "shf_nope" })).code, "NOT_FOUND");
  });
});
