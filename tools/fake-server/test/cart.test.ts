// The register's cart: lines and their prices, packs, options, deals and
// split items, the order's identity, customer, employee sale and delivery,
// and the open orders it is set aside among.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { ok, tillAs, type Till } from "./till-helpers.js";

const catalogue = demoCatalogue();
const reg = { registerId: "reg_front" };
const canned = catalogue.products.find((p) => p.packs.length > 0)!;
const cannedVariant = canned.variants[0]!;
const weighed = catalogue.products.find((p) => p.productType === "weighted")!;
const latte = catalogue.products.find((p) => p.en === "Caffè latte")!;
const espresso = catalogue.products.find((p) => p.en === "Espresso")!;
const breakfast = catalogue.deals.find((d) => d.id === "bnd_breakfast")!;
const snackBox = catalogue.deals.find((d) => d.id === "bnd_snack_box")!;
const dollars = (cents: number) => (cents / 100).toFixed(2);

describe("the cart", () => {
  const s = useServer();
  let till: Till;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
  });

  const add = async (input: object) => ok(await till.m("pos.cart.addItem", { ...reg, ...input }), "addItem");

  test("adds lines, grows a repeated one, and totals them in dollars and lira", async () => {
    await add({ variantId: cannedVariant.id });
    await add({ variantId: cannedVariant.id, quantity: 2 });
    const cart = await add({ variantId: weighed.variants[0]!.id, quantity: 1.25 });
    assert.deepEqual(
      cart.items.map((i: any) => i.quantity),
      [3, 1.25],
    );
    const subtotal = cannedVariant.priceCents * 3 + Math.round(weighed.variants[0]!.priceCents * 1.25);
    assert.deepEqual(
      [cart.subtotalUsd, cart.totalUsd, cart.totalLbp],
      [dollars(subtotal), dollars(subtotal), String(Math.round(subtotal * 895))],
    );
    assert.equal(cart.items[0].availablePacks.length, 2);
    const again = ok(await till.q("pos.cart.get", reg));
    assert.equal(again.cartId, cart.cartId, "the register keeps its cart");
  });

  test("refuses what a line cannot be, and changes nothing when it does", async () => {
    const line = (await add({ variantId: cannedVariant.id })).items[0];
    const cases: [string, object, string][] = [
      ["pos.cart.addItem", { variantId: cannedVariant.id, quantity: 1.5 }, "BAD_REQUEST"],
      ["pos.cart.addItem", { variantId: "var_nope" }, "NOT_FOUND"],
      ["pos.cart.addItem", { variantId: cannedVariant.id, packConfigId: "pck_other" }, "BAD_REQUEST"],
      ["pos.cart.addItem", { variantId: espresso.variants[0]!.id, modifierOptionIds: ["mop_milk_1"] }, "BAD_REQUEST"],
      ["pos.cart.addItem", { variantId: cannedVariant.id, quantity: 0 }, "BAD_REQUEST"],
      ["pos.cart.updateItem", { variantId: cannedVariant.id, itemId: "itm_gone", quantity: 2 }, "NOT_FOUND"],
      ["pos.cart.removeItem", { variantId: "var_other", itemId: line.itemId }, "NOT_FOUND"],
      ["pos.cart.changePack", { itemId: line.itemId, packConfigId: "pck_other" }, "BAD_REQUEST"],
      ["pos.cart.addItem", { registerId: "reg_cafe", variantId: cannedVariant.id }, "NOT_FOUND"],
    ];
    for (const [name, input, code] of cases)
      assert.equal((await till.m(name, { ...reg, ...input })).code, code, `${name} ${JSON.stringify(input)}`);
    const cart = ok(await till.q("pos.cart.get", reg));
    assert.deepEqual(
      cart.items.map((i: any) => [i.itemId, i.quantity, i.packConfigId]),
      [[line.itemId, 1, null]],
    );
  });

  test("changes a line's quantity, pack, note and options, and removes lines", async () => {
    const first = (await add({ variantId: cannedVariant.id })).items[0];
    const withMilk = await add({ variantId: latte.variants[1]!.id, modifierOptionIds: ["mop_milk_3", "mop_extras_1"] });
    const coffee = withMilk.items[1];
    assert.equal(coffee.unitPriceUsd, dollars(latte.variants[1]!.priceCents + 50 + 75));
    const pack = canned.packs[0]!;
    ok(await till.m("pos.cart.changePack", { ...reg, itemId: first.itemId, packConfigId: pack.packConfigId }));
    ok(await till.m("pos.cart.setItemNote", { ...reg, itemId: coffee.itemId, note: "  Extra hot " }));
    const changed = ok(await till.m("pos.cart.updateItemModifiers", { ...reg, itemId: coffee.itemId, modifierOptionIds: ["mop_milk_1"] }));
    assert.deepEqual([changed.items[0].unitPriceUsd, changed.items[0].packName], [dollars(pack.priceCents), "Pack of 6"]);
    assert.deepEqual([changed.items[1].note, changed.items[1].modifiers.map((m: any) => m.optionName)], ["Extra hot", ["Full-fat milk"]]);
    const updated = ok(await till.m("pos.cart.updateItem", { ...reg, variantId: cannedVariant.id, itemId: first.itemId, quantity: 4 }));
    assert.equal(updated.kitchenCancellation, null);
    assert.equal(updated.items[0].quantity, 4);
    const removed = ok(await till.m("pos.cart.removeItems", { ...reg, itemIds: [first.itemId] }));
    assert.deepEqual(
      removed.items.map((i: any) => i.itemId),
      [coffee.itemId],
    );
    assert.deepEqual(ok(await till.m("pos.cart.clear", reg)).items, []);
  });

  test("a deal: its choices are checked, its lines cost the deal's price together, and they go as one", async () => {
    const [drink, pastry] = breakfast.slots;
    const refused: object[] = [
      { bundleId: breakfast.id },
      {
        bundleId: breakfast.id,
        selections: [
          { slotId: drink!.id, variantId: drink!.variantIds[0], quantity: 2 },
          { slotId: pastry!.id, variantId: pastry!.variantIds[0], quantity: 1 },
        ],
      },
      {
        bundleId: breakfast.id,
        selections: [
          { slotId: drink!.id, variantId: pastry!.variantIds[0], quantity: 1 },
          { slotId: pastry!.id, variantId: pastry!.variantIds[0], quantity: 1 },
        ],
      },
    ];
    for (const input of refused)
      assert.equal((await till.m("pos.cart.addBundle", { ...reg, ...input })).code, "BAD_REQUEST", JSON.stringify(input));
    assert.equal((await till.m("pos.cart.addBundle", { ...reg, bundleId: "bnd_none" })).code, "NOT_FOUND");
    const cart = ok(
      await till.m("pos.cart.addBundle", {
        ...reg,
        bundleId: breakfast.id,
        selections: [
          { slotId: drink!.id, variantId: drink!.variantIds[1], quantity: 1 },
          { slotId: pastry!.id, variantId: pastry!.variantIds[0], quantity: 1 },
        ],
      }),
    );
    assert.equal(cart.totalUsd, dollars(breakfast.priceCents));
    assert.ok(cart.items.every((i: any) => i.bundleName === "Breakfast deal" && i.bundleGroupId === cart.items[0].bundleGroupId));
    const withBox = ok(await till.m("pos.cart.addBundle", { ...reg, bundleId: snackBox.id }));
    assert.equal(withBox.totalUsd, dollars(breakfast.priceCents + snackBox.priceCents));
    const line = cart.items[0];
    const after = ok(await till.m("pos.cart.removeItem", { ...reg, variantId: line.variantId, itemId: line.itemId }));
    assert.equal(after.totalUsd, dollars(snackBox.priceCents), "removing a line of a deal removes the deal");
  });

  test("a split item needs its parts to make one whole item", async () => {
    const [a, b] = [catalogue.products[9]!.variants[0]!, catalogue.products[10]!.variants[0]!];
    assert.equal(
      (
        await till.m("pos.cart.addSplit", {
          ...reg,
          parts: [
            { variantId: a.id, fraction: 0.5 },
            { variantId: b.id, fraction: 0.25 },
          ],
        })
      ).code,
      "BAD_REQUEST",
    );
    const cart = ok(
      await till.m("pos.cart.addSplit", {
        ...reg,
        parts: [
          { variantId: a.id, fraction: 0.5 },
          { variantId: b.id, fraction: 0.5 },
        ],
      }),
    );
    assert.equal(cart.subtotalUsd, dollars(Math.round(a.priceCents / 2) + Math.round(b.priceCents / 2)));
  });

  test("the order's identity: type, table, guests and name, within what the business takes", async () => {
    const cart = ok(
      await till.m("pos.cart.setIdentity", { ...reg, orderType: "dine_in", tableId: "tbl_2", guestCount: 3, label: "  Window seat " }),
    );
    assert.deepEqual([cart.orderType, cart.tableName, cart.guestCount, cart.label], ["dine_in", "2", 3, "Window seat"]);
    const cases: [object, string][] = [
      [{ orderType: "drive_thru" }, "BAD_REQUEST"],
      [{ tableId: "tbl_none" }, "NOT_FOUND"],
      [{ label: "x".repeat(81) }, "BAD_REQUEST"],
    ];
    for (const [input, code] of cases)
      assert.equal((await till.m("pos.cart.setIdentity", { ...reg, ...input })).code, code, JSON.stringify(input));
    assert.equal(ok(await till.m("pos.cart.setIdentity", { ...reg, label: "" })).label, null);
  });

  test("orders set aside stay open on the register, and switching brings one back", async () => {
    assert.deepEqual(ok(await till.m("pos.cart.setAside", reg)), { setAside: false }, "an empty order is not set aside");
    assert.equal((await till.m("pos.cart.hold", reg)).code, "BAD_REQUEST");
    const first = await add({ variantId: cannedVariant.id });
    ok(await till.m("pos.cart.setIdentity", { ...reg, orderType: "dine_in", tableId: "tbl_1" }));
    assert.deepEqual(ok(await till.m("pos.cart.setAside", reg)), { setAside: true });
    assert.deepEqual(ok(await till.q("pos.cart.get", reg)).items, [], "a new order is on screen");
    assert.equal(
      (await till.m("pos.cart.setIdentity", { ...reg, orderType: "dine_in", tableId: "tbl_1" })).code,
      "CONFLICT",
      "the order set aside keeps its table",
    );
    await add({ variantId: weighed.variants[0]!.id, quantity: 0.5 });
    ok(await till.m("pos.cart.hold", reg));
    const open = ok(await till.q("pos.cart.listOpen", reg));
    assert.deepEqual(
      open.map((o: any) => [o.cartId === first.cartId, o.isCurrent, o.itemCount, o.cashierName, o.heldOnServer]),
      [
        [true, false, 1, "Lina Saad", "here"],
        [false, false, 1, "Lina Saad", "here"],
        [false, true, 0, "Lina Saad", "here"],
      ],
    );
    assert.equal(open[0].tableName, "1");
    const back = ok(await till.m("pos.cart.switchTo", { ...reg, cartId: first.cartId }));
    assert.equal(back.items[0].variantId, cannedVariant.id);
    const after = ok(await till.q("pos.cart.listOpen", reg));
    assert.equal(after.length, 2, "the empty order it left was dropped");
    assert.equal((await till.m("pos.cart.switchTo", { registerId: "reg_second", cartId: first.cartId })).code, "NOT_FOUND");
  });

  test("a customer, an employee sale (selling to oneself needs a supervisor) and a delivery fee", async () => {
    await add({ variantId: cannedVariant.id, quantity: 10 });
    ok(await till.m("pos.cart.setCustomer", { ...reg, customerId: "cus_nour" }));
    assert.equal(ok(await till.q("pos.cart.get", reg)).customerId, "cus_nour");
    assert.equal((await till.m("pos.cart.setCustomer", { ...reg, customerId: "cus_none" })).code, "NOT_FOUND");
    assert.equal((await till.m("pos.cart.setEmployee", { ...reg, employeeId: "emp_hadi" })).code, "FORBIDDEN", "a cashier may not");

    const manager = await tillAs(s.get(), "usr_manager");
    const own = await manager.m("pos.cart.setEmployee", { ...reg, employeeId: "emp_karim" });
    assert.deepEqual([own.code, own.domainCode], ["FORBIDDEN", "EMPLOYEE_OWN_SALE"]);
    const selfApproved = await manager.m("pos.cart.setEmployee", {
      ...reg,
      employeeId: "emp_karim",
      override: { supervisorPin: "582914", reason: "my lunch" },
    });
    assert.equal(selfApproved.code, "FORBIDDEN", "a supervisor approves for someone else");
    ok(
      await manager.m("pos.cart.setEmployee", { ...reg, employeeId: "emp_karim", override: { supervisorPin: "4826", reason: "my lunch" } }),
    );
    const employeeCart = ok(await manager.q("pos.cart.get", reg));
    assert.deepEqual([employeeCart.employeeName, employeeCart.customerId], ["Karim Nassar", null]);
    assert.equal(employeeCart.totalUsd, dollars(Math.round(cannedVariant.priceCents * 0.8) * 10));
    ok(await manager.m("pos.cart.setEmployee", { ...reg, employeeId: null }));

    ok(await manager.m("pos.cart.setDeliveryFee", { ...reg, zoneId: "zon_achrafieh" }));
    const delivery = ok(await manager.q("pos.cart.get", reg));
    assert.deepEqual([delivery.orderType, delivery.deliveryFeeUsd], ["delivery", "3.00"]);
    assert.equal(
      (await manager.m("pos.cart.setDeliveryFee", { ...reg, zoneId: "zon_hamra", feeUsd: "1.00" })).code,
      "BAD_REQUEST",
      "a changed fee needs a reason",
    );
    ok(await manager.m("pos.cart.setDeliveryFee", { ...reg, zoneId: "zon_hamra", feeUsd: "1.00", reason: "Regular customer" }));
    assert.equal(ok(await manager.q("pos.cart.get", reg)).deliveryFeeUsd, "1.00");
    assert.equal((await till.m("pos.cart.setDeliveryFee", { ...reg, zoneId: "zon_hamra", feeUsd: "0", reason: "x" })).code, "FORBIDDEN");
  });

  test("only people who sell change a cart", async () => {
    const driver = await tillAs(s.get(), "usr_driver");
    assert.equal((await driver.m("pos.cart.addItem", { ...reg, variantId: cannedVariant.id })).code, "FORBIDDEN");
    const anonymous = await fetch(
      `${s.get().url}/trpc/pos.cart.get?batch=1&input=${encodeURIComponent(JSON.stringify({ 0: { json: reg } }))}`,
    );
    assert.equal(anonymous.status, 401);
  });
});
