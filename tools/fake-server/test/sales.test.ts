// Completed sales: a cart rung up becomes a sale with its receipt record and
// the register a new cart; the shift's last sale, the bill print and the
// no-sale drawer event, with their refusals.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { ok, tillAs, type Till } from "./till-helpers.js";

const catalogue = demoCatalogue();
const reg = { registerId: "reg_front" };
const espresso = catalogue.products.find((p) => p.en === "Espresso")!;
const snackBox = catalogue.deals.find((d) => d.id === "bnd_snack_box")!;

describe("completed sales", () => {
  const s = useServer();
  let till: Till;
  let shiftId: string;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
    shiftId = ok(await till.m("pos.shifts.open", { ...reg, cashierId: "usr_cashier", openingCash: 50 })).id;
  });

  const ring = (body: object) =>
    control(s.get(), "sale", { ...reg, ...body }) as Promise<{ transactionId: string; transactionNumber: string }>;

  test("a cart rung up prints as its receipt record, and the register starts a new cart", async () => {
    ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.variants[0]!.id, quantity: 2 }));
    const cart = ok(await till.m("pos.cart.addBundle", { ...reg, bundleId: snackBox.id }));
    const sale = await ring({ tenderedUsd: 50 });
    const receipt = ok(await till.q("pos.receipt", { transactionId: sale.transactionId }));
    assert.equal(receipt.transactionNumber, sale.transactionNumber);
    assert.equal(receipt.cartId, cart.cartId);
    assert.equal(receipt.totalUsd, Number(cart.totalUsd));
    assert.equal(receipt.amountTendered, 50);
    assert.equal(receipt.changeGiven, Math.round((50 - Number(cart.totalUsd)) * 100) / 100);
    assert.ok(!Number.isNaN(Date.parse(receipt.date)));
    assert.deepEqual([receipt.cashierName, receipt.registerName, receipt.paymentMethod], ["Lina Saad", "Front Till", "cash"]);
    // The demo business is in test mode: its receipts are no tax invoices, as a real server's say.
    assert.equal(receipt.testDocument, true);
    // The deal's lines keep their group, and every line's total is its gross less its saving.
    assert.equal(new Set(receipt.items.filter((i: any) => i.bundleGroupId).map((i: any) => i.bundleGroupId)).size, 1);
    const lines = receipt.items.reduce((sum: number, i: any) => sum + Math.round(i.lineTotalUsd * 100), 0);
    assert.equal(lines, Math.round(receipt.totalUsd * 100));
    const next = ok(await till.q("pos.cart.get", reg));
    assert.notEqual(next.cartId, cart.cartId);
    assert.equal(next.items.length, 0);
  });

  test("the shift's sales come newest first; an empty cart, too little cash and strangers' sales are refused", async () => {
    const sold: string[] = [];
    for (let i = 0; i < 2; i++) {
      ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.variants[0]!.id }));
      sold.push((await ring({ method: "card" })).transactionId);
    }
    const listed = ok(await till.q("pos.transactions.lastCompletedSale", { shiftId }));
    assert.deepEqual(
      listed.map((x: any) => [x.id, x.status]),
      [...sold].reverse().map((id) => [id, "completed"]),
    );
    await assert.rejects(ring({}), /nothing in this order/);
    ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.variants[0]!.id }));
    await assert.rejects(ring({ tenderedUsd: 0.01 }), /less than the total/);
    assert.equal((await till.q("pos.receipt", { transactionId: "txn_nope" })).code, "NOT_FOUND");
    assert.equal((await till.q("pos.transactions.lastCompletedSale", { shiftId: "shf_nope" })).code, "NOT_FOUND");
  });

  test("a no-sale is the signed-in person's own, on an open shift of that register, and moves nothing", async () => {
    const event = { shiftId, ...reg, userId: "usr_cashier", type: "no_sale", amount: 0, notes: "No sale - drawer opened" };
    assert.equal(ok(await till.m("pos.shifts.recordDrawerEvent", event)).type, "no_sale");
    const refused: [object, string][] = [
      [{ userId: "usr_manager" }, "FORBIDDEN"],
      [{ amount: 5 }, "BAD_REQUEST"],
      [{ registerId: "reg_back" }, "NOT_FOUND"],
      [{ shiftId: "shf_second" }, "NOT_FOUND"],
    ];
    for (const [change, code] of refused) {
      assert.equal((await till.m("pos.shifts.recordDrawerEvent", { ...event, ...change })).code, code, JSON.stringify(change));
    }
    const driver = await tillAs(s.get(), "usr_driver");
    assert.equal((await driver.m("pos.shifts.recordDrawerEvent", { ...event, userId: "usr_driver" })).code, "FORBIDDEN");
    ok(await till.m("pos.cart.recordBillPrint", reg));
    const kept = (await control(s.get(), "sales", undefined, "GET")) as { drawerEvents: unknown[]; billPrints: unknown[] };
    assert.equal(kept.drawerEvents.length, 1);
    assert.equal(kept.billPrints.length, 1);
  });

  test("the template, the receipt language and the business details", async () => {
    assert.equal(ok(await till.q("pos.receiptTemplate.get")).paperWidth, "80mm");
    assert.deepEqual(ok(await till.q("pos.receiptTemplate.language")), { forThisTill: null });
    await control(s.get(), "receipt-language", { language: "ar" });
    assert.deepEqual(ok(await till.q("pos.receiptTemplate.language")), { forThisTill: "ar" });
    assert.equal(ok(await till.q("pos.businessInfo")).name, "Demo Market");
    assert.equal(ok(await till.q("pos.printerConfig.get")).autoPrintReceipt, true);
  });
});
