// Discounts on the register's cart: within a cashier's share of a line, over
// it with and without a supervisor, several lines at once, rules, and taking
// a discount off again.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { ok, pins, tillAs, type Till } from "./till-helpers.js";

const catalogue = demoCatalogue();
const reg = { registerId: "reg_front" };
const espresso = catalogue.products.find((p) => p.en === "Espresso")!.variants[0]!;
const dollars = (cents: number) => (cents / 100).toFixed(2);

describe("discounts", () => {
  const s = useServer();
  let till: Till;
  let itemId: string;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
    itemId = ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.id, quantity: 10 })).items[0].itemId;
  });

  const line = async () => ok(await till.q("pos.cart.get", reg)).items[0];
  const discount = (input: object) => till.m("discount.applyLineDiscount", { ...reg, variantId: espresso.id, itemId, ...input });

  test("takes a cashier's discount within the limit off the line and the totals", async () => {
    ok(await discount({ type: "percentage", value: 10, reasonCodeId: "rsn_regular" }));
    const gross = espresso.priceCents * 10;
    const item = await line();
    assert.deepEqual([item.discountAmount, item.discountType], [dollars(Math.round(gross / 10)), "percentage"]);
    const cart = ok(await till.q("pos.cart.get", reg));
    assert.equal(cart.totalUsd, dollars(gross - Math.round(gross / 10)));
    ok(await till.m("discount.removeLineDiscount", { ...reg, variantId: espresso.id, itemId }));
    assert.equal((await line()).discountAmount, "0.00");
  });

  test("refuses a discount over the limit until a supervisor approves it, and counts a wrong PIN as a refusal", async () => {
    const over = await discount({ type: "percentage", value: 50 });
    assert.deepEqual([over.code, over.domainCode], ["FORBIDDEN", "DISCOUNT_OVER_LIMIT"]);
    const wrong = await discount({ type: "percentage", value: 50, override: { supervisorPin: "0000", reason: "price match" } });
    assert.deepEqual(
      [wrong.code, wrong.domainCode, wrong.message],
      ["FORBIDDEN", undefined, "That PIN is not a supervisor's who may approve this."],
    );
    const own = await discount({ type: "percentage", value: 50, override: { supervisorPin: pins.usr_cashier, reason: "price match" } });
    assert.equal(own.code, "FORBIDDEN", "a cashier does not approve their own discount");
    assert.equal((await line()).discountAmount, "0.00", "a refused discount leaves the line as it was");
    ok(await discount({ type: "percentage", value: 50, override: { supervisorPin: pins.usr_manager, reason: "price match" } }));
    assert.equal((await line()).discountAmount, dollars(espresso.priceCents * 5));
  });

  test("refuses what a discount cannot be, and leaves the line as it was", async () => {
    for (const input of [
      { type: "percentage", value: 101 },
      { type: "percentage", value: 0 },
      { type: "fixed", value: -1 },
      { type: "fixed", value: "abc" },
      { type: "percentage", value: 5, reasonCodeId: "rsn_nope" },
    ]) {
      assert.equal((await discount(input)).code, "BAD_REQUEST", JSON.stringify(input));
    }
    assert.equal((await line()).discountAmount, "0.00");
  });

  test("gives several lines one discount, and takes a rule's own terms and cap", async () => {
    const water = catalogue.products.find(
      (p) => p.variants.length === 1 && p.productType !== "weighted" && p.packs.length === 0 && p.en !== "Espresso",
    )!;
    const cart = ok(await till.m("pos.cart.addItem", { ...reg, variantId: water.variants[0]!.id, quantity: 3 }));
    const ids = cart.items.map((i: any) => i.itemId);
    ok(await till.m("discount.applyBulkLineDiscount", { ...reg, itemIds: ids, type: "percentage", value: 5 }));
    const after = ok(await till.q("pos.cart.get", reg));
    assert.ok(after.items.every((i: any) => i.discountType === "percentage" && Number(i.discountAmount) > 0));
    // The rule says 10 % whatever the call says.
    ok(await discount({ type: "percentage", value: 99, ruleId: "drl_staff" }));
    assert.equal((await line()).discountAmount, dollars(espresso.priceCents));
    const gone = await discount({ type: "percentage", value: 5, ruleId: "drl_nope" });
    assert.equal(gone.code, "NOT_FOUND");
  });
});
