// Taking a payment: once per request id, whatever is sent again; refused
// when it does not cover the cart, names no customer for an account sale,
// or the cart moved on; and the knob that takes a payment and loses the answer.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { ok, tillAs, type Till } from "./till-helpers.js";

const reg = { registerId: "reg_front" };
const espresso = demoCatalogue().products.find((p) => p.en === "Espresso")!.variants[0]!;

describe("pos.processPayment", () => {
  const s = useServer();
  let till: Till;
  let shiftId: string;
  let total: string;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
    shiftId = ok(await till.m("pos.shifts.open", { ...reg, cashierId: "usr_cashier", openingCash: 50 })).id;
    total = ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.id, quantity: 2 })).totalUsd;
  });
  const pay = (fields: object) =>
    till.m("pos.processPayment", {
      ...reg,
      shiftId,
      clientRequestId: "req-0001-aaaa",
      paymentMethod: "cash",
      expectedCartTotalUsd: total,
      ...fields,
    });
  const sales = async () => (await control(s.get(), "payments", undefined, "GET")) as { id: string; payments: unknown[] }[];

  test("a repeat of a request id answers the first sale and never charges again", async () => {
    const first = ok(await pay({ amountTendered: 20 }));
    assert.match(first.id, /^txn_/);
    assert.equal(ok(await till.q("pos.cart.get", reg)).items.length, 0, "the paid cart is gone");
    // The retry comes with the cart now empty and another total: still the same sale.
    const again = ok(await pay({ amountTendered: 20, expectedCartTotalUsd: "0.00" }));
    assert.equal(again.id, first.id);
    assert.equal((await sales()).length, 1);
  });

  test("refuses a payment it cannot take, and takes nothing", async () => {
    const cases: [string, object, string][] = [
      ["short cash", { amountTendered: 0.5 }, "BAD_REQUEST"],
      ["a negative tender", { amountTendered: -5 }, "BAD_REQUEST"],
      ["on account without a customer", { paymentMethod: "cod" }, "BAD_REQUEST"],
      ["legs short of the total", { payments: [{ method: "card", amountUsd: 1 }] }, "BAD_REQUEST"],
      ["a total the cart no longer has", { expectedCartTotalUsd: "999.00" }, "CONFLICT"],
      ["a tender that is no number", { amountTendered: "abc" }, "BAD_REQUEST"],
    ];
    for (const [what, fields, code] of cases) assert.equal((await pay(fields)).code, code, what);
    assert.equal((await sales()).length, 0);
    assert.equal(ok(await till.q("pos.cart.get", reg)).items.length, 1, "the cart is untouched");
  });

  test("splits into legs with one on account for a chosen customer", async () => {
    const cents = Math.round(Number(total) * 100);
    const legs = [
      { method: "cash", amountUsd: (cents - 100) / 100, amountTendered: (cents - 100) / 100 },
      { method: "cod", amountUsd: 1 },
    ];
    ok(await pay({ payments: legs, customerId: "cus_nour" }));
    assert.equal((await sales())[0]!.payments.length, 2);
  });

  test("the lost-answer knob takes the payment and answers a time-out; the retry is answered", async () => {
    await control(s.get(), "payment", { answersLost: 1 });
    assert.equal((await pay({})).code, "GATEWAY_TIMEOUT");
    assert.equal((await sales()).length, 1, "taken although unanswered");
    const again = ok(await pay({}));
    assert.equal(again.id, (await sales())[0]!.id);
    assert.equal((await sales()).length, 1);
  });
});
