// The order's delivery app (the apps offered at the till, the app set on the
// cart with its order number, and what the app's account does to the cart's
// customer) and enrolling a customer in the loyalty programme.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, mutate, useServer } from "./helpers.js";
import { ok, tillAs, type Till } from "./till-helpers.js";

const reg = { registerId: "reg_front" };
const variantId = demoCatalogue().products[0]!.variants[0]!.id;

describe("delivery apps at the till", () => {
  const s = useServer();
  let till: Till;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
  });

  test("offers the active apps, the same in the warm-up, and none to a business without the module", async () => {
    const apps = ok(await till.q("deliveryApps.forTill"));
    assert.deepEqual(apps, [
      { id: "dap_wasel", name: "Wasel", customerId: "cus_app_wasel", orderNumberRequired: true },
      { id: "dap_sahtein", name: "Sahtein Go", customerId: "cus_app_sahtein", orderNumberRequired: false },
    ]);
    assert.deepEqual(ok(await till.q("pos.warmup", reg)).tenderSettings.deliveryApps, apps);

    const signedIn = await mutate(
      s.get(),
      ["auth.webLogin"],
      [{ email: "maya@demo.tivra.test", password: "Demo-Owner-2026!", businessId: "biz_cafe" }],
    );
    const res = await fetch(`${s.get().url}/trpc/deliveryApps.forTill?batch=1&input=${encodeURIComponent("{}")}`, {
      headers: { authorization: `Bearer ${signedIn.body[0].result.data.json.accessToken}` },
    });
    assert.equal((await res.json())[0].error.json.data.code, "FORBIDDEN");
  });

  test("sets an app with its normalised number on the app's account, and clearing takes the account away", async () => {
    ok(await till.m("pos.cart.addItem", { ...reg, variantId }));
    ok(await till.m("pos.cart.setDeliveryFee", { ...reg, zoneId: "zon_hamra" }));
    const set = ok(await till.m("pos.cart.setDeliveryApp", { ...reg, appId: "dap_wasel", orderNumber: "#  ab 12" }));
    assert.deepEqual(
      [set.deliveryAppId, set.appOrderNumber, set.customerId, set.orderType, set.deliveryFeeUsd],
      ["dap_wasel", "AB 12", "cus_app_wasel", "online_order", "0.00"],
    );
    const without = ok(await till.m("pos.cart.setDeliveryApp", { ...reg, appId: "dap_sahtein", orderNumber: null }));
    assert.deepEqual([without.deliveryAppId, without.appOrderNumber, without.customerId], ["dap_sahtein", null, "cus_app_sahtein"]);
    const cleared = ok(await till.m("pos.cart.setDeliveryApp", { ...reg, appId: null }));
    assert.deepEqual([cleared.deliveryAppId, cleared.appOrderNumber, cleared.customerId], [null, null, null]);

    // A customer chosen without an app stays when no app is cleared, and choosing one ends an app order.
    ok(await till.m("pos.cart.setCustomer", { ...reg, customerId: "cus_nour" }));
    assert.equal(ok(await till.m("pos.cart.setDeliveryApp", { ...reg, appId: null })).customerId, "cus_nour");
    ok(await till.m("pos.cart.setDeliveryApp", { ...reg, appId: "dap_wasel", orderNumber: "W-1" }));
    ok(await till.m("pos.cart.setCustomer", { ...reg, customerId: "cus_georges" }));
    const cart = ok(await till.q("pos.cart.get", reg));
    assert.deepEqual([cart.deliveryAppId, cart.appOrderNumber, cart.customerId], [null, null, "cus_georges"]);
  });

  test("refuses an app the business does not offer and a number that is not one, changing nothing", async () => {
    ok(await till.m("pos.cart.setDeliveryApp", { ...reg, appId: "dap_wasel", orderNumber: "W-1" }));
    const cases: [object, string][] = [
      [{ appId: "dap_old", orderNumber: "7" }, "NOT_FOUND"],
      [{ appId: "dap_nope" }, "NOT_FOUND"],
      [{ appId: "dap_sahtein", orderNumber: "-12" }, "BAD_REQUEST"],
      [{ appId: "dap_sahtein", orderNumber: "12!" }, "BAD_REQUEST"],
      [{ appId: "dap_sahtein", orderNumber: "A".repeat(41) }, "BAD_REQUEST"],
    ];
    for (const [input, code] of cases) {
      assert.equal((await till.m("pos.cart.setDeliveryApp", { ...reg, ...input })).code, code, JSON.stringify(input));
    }
    const cart = ok(await till.q("pos.cart.get", reg));
    assert.deepEqual([cart.deliveryAppId, cart.appOrderNumber], ["dap_wasel", "W-1"]);
  });
});

describe("enrolling in the loyalty programme", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("gives a customer without a card the next number, once, to those who may adjust loyalty", async () => {
    const cashier = await tillAs(s.get(), "usr_cashier");
    assert.equal((await cashier.m("loyalty.card.enroll", { customerId: "cus_georges" })).code, "FORBIDDEN");
    const manager = await tillAs(s.get(), "usr_manager");
    const card = ok(await manager.m("loyalty.card.enroll", { customerId: "cus_georges" }));
    assert.deepEqual(card, {
      cardNumber: "LOY-000118",
      pointsBalance: 0,
      currentTier: null,
      program: { pointsPerDollarRedemption: "100", minRedeemPoints: 200 },
    });
    assert.deepEqual(ok(await cashier.q("loyalty.card.getByCustomer", { customerId: "cus_georges" })), card);
    const again = await manager.m("loyalty.card.enroll", { customerId: "cus_georges" });
    assert.deepEqual([again.code, again.message], ["CONFLICT", "Georges Mansour already has the loyalty card LOY-000118."]);
    assert.equal((await manager.m("loyalty.card.enroll", { customerId: "cus_none" })).code, "NOT_FOUND");
  });
});
