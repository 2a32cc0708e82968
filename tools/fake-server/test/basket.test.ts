// What a till hands back after ringing on its own basket: the basket adopted
// as the register's cart or as a held order, superseded carts retired only
// while unchanged, and a payment made from the basket it carries; what the
// till fired to the kitchen meanwhile stays fired; and whether a payment the
// till sent with its basket was taken.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { cartFingerprint } from "../../../contract/rules/cart-fingerprint.js";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { ok, tillAs, type Till } from "./till-helpers.js";

const reg = { registerId: "reg_front" };
const products = demoCatalogue().products;
const espresso = products.find((p) => p.en === "Espresso")!.variants[0]!;
const latte = products.find((p) => p.en === "Caffè latte")!.variants[0]!;

const fingerprintOf = (cart: {
  items: { itemId: string; variantId: string; quantity: number; packConfigId: string | null; modifiers: { optionId: string }[] }[];
}) => cartFingerprint(cart.items.map((i) => ({ ...i, modifierOptionIds: i.modifiers.map((m) => m.optionId) })));

const basket = (lines: object[], fields: object = {}) => ({
  ...reg,
  cartId: "till-basket-0001",
  deliveryFeeUsd: 0,
  customerId: null,
  orderType: null,
  guestCount: null,
  label: null,
  lines,
  ...fields,
});

describe("the hand-back of a till's basket", () => {
  const s = useServer();
  let till: Till;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
  });
  const cartOnScreen = async () => ok(await till.q("pos.cart.get", reg));
  const openOrders = async () => ok(await till.q("pos.cart.listOpen", reg)) as { cartId: string; isCurrent: boolean }[];
  const serverCartWith = async (variantId: string) => ok(await till.m("pos.cart.addItem", { ...reg, variantId }));

  test("adopts the basket under its own id and retires the unchanged cart it copied", async () => {
    const copied = await serverCartWith(espresso.id);
    const sourceCart = { cartId: copied.cartId, fingerprint: fingerprintOf(copied) };
    const line = { variantId: latte.id, quantity: 2, packConfigId: null, note: "oat", firedQuantity: 1 };
    const adopted = ok(await till.m("pos.cart.adoptBasket", basket([line], { sourceCart, deliveryFeeUsd: 1.5, label: "Rami" })));
    assert.equal(adopted.cartId, "till-basket-0001");
    assert.deepEqual(
      adopted.items.map((i: any) => [i.variantId, i.quantity, i.note]),
      [[latte.id, 2, "oat"]],
    );
    assert.equal(adopted.deliveryFeeUsd, "1.50");
    assert.equal(adopted.label, "Rami");
    assert.equal((await cartOnScreen()).cartId, "till-basket-0001");
    assert.deepEqual(
      (await openOrders()).map((o) => o.cartId),
      ["till-basket-0001"],
      "the copied cart is gone",
    );
  });

  test("keeps a cart on screen that changed after the till copied it, set aside", async () => {
    const copied = await serverCartWith(espresso.id);
    const sourceCart = { cartId: copied.cartId, fingerprint: fingerprintOf(copied) };
    await serverCartWith(latte.id);
    ok(
      await till.m("pos.cart.adoptBasket", basket([{ variantId: latte.id, quantity: 1, packConfigId: null, note: null }], { sourceCart })),
    );
    const orders = await openOrders();
    assert.deepEqual(
      orders.map((o) => [o.cartId, o.isCurrent]).sort(),
      [
        [copied.cartId, false],
        ["till-basket-0001", true],
      ].sort(),
    );
  });

  test("adopts a basket as a held order without touching the cart on screen", async () => {
    const onScreen = await serverCartWith(espresso.id);
    const held = ok(
      await till.m("pos.cart.adoptBasket", {
        ...basket([{ variantId: latte.id, quantity: 1, packConfigId: null, note: null }]),
        status: "held",
      }),
    );
    assert.equal(held.cartId, "till-basket-0001");
    assert.equal((await cartOnScreen()).cartId, onScreen.cartId);
    const entry = (await openOrders()).find((o) => o.cartId === "till-basket-0001");
    assert.equal(entry?.isCurrent, false);
  });

  test("refuses a basket the catalogue cannot take, and changes nothing", async () => {
    const onScreen = await serverCartWith(espresso.id);
    const cases: [string, object[], string][] = [
      ["an unknown variant", [{ variantId: "var_nope", quantity: 1, packConfigId: null, note: null }], "NOT_FOUND"],
      [
        "an option the product lacks",
        [{ variantId: espresso.id, quantity: 1, packConfigId: null, note: null, modifierOptionIds: ["mop_milk_1"] }],
        "BAD_REQUEST",
      ],
      ["a quantity of nothing", [{ variantId: espresso.id, quantity: 0, packConfigId: null, note: null }], "BAD_REQUEST"],
    ];
    for (const [what, lines, code] of cases) assert.equal((await till.m("pos.cart.adoptBasket", basket(lines))).code, code, what);
    const after = await cartOnScreen();
    assert.equal(after.cartId, onScreen.cartId);
    assert.equal(after.items.length, 1);
  });

  test("retires a superseded cart only while it is the one the till copied", async () => {
    const copied = await serverCartWith(espresso.id);
    const fingerprint = fingerprintOf(copied);
    const retire = (cartId: string, print: string) =>
      till.m("pos.cart.retireSuperseded", { ...reg, cartId, fingerprint: print, reason: "sold" });
    const changed = ok(await retire(copied.cartId, "0000000000000000"));
    assert.deepEqual(changed, { cartId: copied.cartId, retired: false, changedOnServer: true });
    assert.equal((await cartOnScreen()).cartId, copied.cartId, "a changed cart is kept");
    assert.deepEqual(ok(await retire(copied.cartId, fingerprint)), { cartId: copied.cartId, retired: true, changedOnServer: false });
    assert.notEqual((await cartOnScreen()).cartId, copied.cartId);
    assert.deepEqual(
      ok(await retire(copied.cartId, fingerprint)),
      { cartId: copied.cartId, retired: true, changedOnServer: false },
      "again: still retired",
    );
    const other = await tillAs(s.get(), "usr_manager");
    assert.equal(
      (await other.m("pos.cart.retireSuperseded", { registerId: "reg_cafe", cartId: "x", fingerprint, reason: "sold" })).code,
      "NOT_FOUND",
    );
  });

  test("makes the sale from the basket a payment carries, once, and retires its source", async () => {
    const shiftId = ok(await till.m("pos.shifts.open", { ...reg, cashierId: "usr_cashier", openingCash: 50 })).id;
    const copied = await serverCartWith(espresso.id);
    const sourceCart = { cartId: copied.cartId, fingerprint: fingerprintOf(copied) };
    const lines = [{ variantId: latte.id, quantity: 3, packConfigId: null, note: null }];
    const total = ((latte.priceCents * 3) / 100).toFixed(2);
    const pay = () =>
      till.m("pos.processPayment", {
        ...reg,
        shiftId,
        clientRequestId: "req-basket-0001",
        paymentMethod: "card",
        expectedCartTotalUsd: total,
        basket: { deliveryFeeUsd: 0, lines },
        sourceCart,
      });
    const sale = ok(await pay());
    const again = ok(await pay());
    assert.equal(again.id, sale.id, "a repeat answers the first sale");
    const payments = (await control(s.get(), "payments", undefined, "GET")) as { totalUsd: string; cartId: string }[];
    assert.deepEqual(
      payments.map((p) => p.totalUsd),
      [total],
    );
    const orders = await openOrders();
    assert.ok(!orders.some((o) => o.cartId === copied.cartId), "the copied cart is retired");
  });
  test("says whether the payment of a request id was taken, paid here or booked from a queued sale, so a stopped till knows its basket is sold", async () => {
    const shiftId = ok(await till.m("pos.shifts.open", { ...reg, cashierId: "usr_cashier", openingCash: 50 })).id;
    const lines = [{ variantId: latte.id, quantity: 1, packConfigId: null, note: null }];
    const taken = async (clientRequestId: string) => ok(await till.q("pos.paymentTaken", { ...reg, clientRequestId })).taken;
    assert.equal(await taken("req-paid-0001"), false, "not before it is paid");
    ok(
      await till.m("pos.processPayment", {
        ...reg,
        shiftId,
        clientRequestId: "req-paid-0001",
        paymentMethod: "card",
        expectedCartTotalUsd: (latte.priceCents / 100).toFixed(2),
        basket: { deliveryFeeUsd: 0, lines },
      }),
    );
    const replay = {
      clientRequestId: "req-queued-0001",
      rungAt: "2026-12-16T08:15:00.000Z",
      transactionNumber: "POS-20261216-40001",
      receiptSnapshot: {},
      exchangeRateUsdToLbp: 89500,
      shiftId,
      paymentMethod: "cash",
      basket: { deliveryFeeUsd: 0, lines: [{ variantId: latte.id, quantity: 1 }] },
    };
    ok(await till.m("pos.replayQueuedSale", replay));
    assert.deepEqual([await taken("req-paid-0001"), await taken("req-queued-0001"), await taken("req-never-0001")], [true, true, false]);
    const other = await tillAs(s.get(), "usr_manager");
    assert.equal(
      (await other.q("pos.paymentTaken", { registerId: "reg_nowhere", clientRequestId: "req-paid-0001" })).code,
      "NOT_FOUND",
      "only for a register of the caller's business",
    );
  });

  test("lines the till fired while it rang alone stay fired: the paid sale hands the kitchen only the rest", async () => {
    const shiftId = ok(await till.m("pos.shifts.open", { ...reg, cashierId: "usr_cashier", openingCash: 50 })).id;
    const firedAt = "2026-12-16T08:15:00.000Z";
    const lines = [
      { itemId: "itm_fired_1", variantId: espresso.id, quantity: 3, packConfigId: null, note: null, firedQuantity: 2 },
      { itemId: "itm_fired_2", variantId: latte.id, quantity: 1, packConfigId: null, note: null, firedQuantity: 1 },
    ];
    const adopted = ok(await till.m("pos.cart.adoptBasket", basket(lines, { kitchenFiredAt: firedAt })));
    assert.deepEqual(
      adopted.items.map((i: { itemId: string; firedQuantity: number }) => [i.itemId, i.firedQuantity]),
      [
        ["itm_fired_1", 2],
        ["itm_fired_2", 1],
      ],
    );
    assert.equal(new Date(adopted.firedAt).toISOString(), firedAt);
    let request = 0;
    const pay = (fields: object) =>
      till.m("pos.processPayment", {
        ...reg,
        shiftId,
        clientRequestId: `req-fired-000${++request}`,
        paymentMethod: "card",
        kitchen: { kitchenLanguage: "en" },
        ...fields,
      });
    const ticket = ok(await pay({ expectedCartTotalUsd: adopted.totalUsd })).kitchenTicket;
    assert.deepEqual(
      ticket.firedItems.map((i: { productName: string; quantity: number }) => [i.productName, i.quantity]),
      [["Espresso", 1]],
    );
    // A basket the payment carries, every line of it fired: nothing goes to the kitchen again.
    const allFired = lines.map((line) => ({ ...line, firedQuantity: line.quantity }));
    const total = ((espresso.priceCents * 3 + latte.priceCents) / 100).toFixed(2);
    const answer = ok(await pay({ expectedCartTotalUsd: total, basket: { deliveryFeeUsd: 0, lines: allFired, kitchenFiredAt: firedAt } }));
    assert.equal(answer.kitchenTicket, null);
  });
});
