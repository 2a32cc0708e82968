// The cart procedures the till answers from its local basket: the refusals
// (each leaving the stored basket as it was), the pricing of lines as they
// are added, grown and re-priced, and the basket saved before the answer.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { hasUnsentBasket } from "./flags";
import { runLocalCartProcedure, type LocalCartPath } from "./procedures";
import * as say from "./sentences";
import { basketStore } from "./testing/basket-store";
import { basket, freshShop, line, saleContextFor, storedBasket } from "./testing/fixtures";

vi.mock("../store", async () => (await import("./testing/basket-store")).storeModule());

const run = (path: LocalCartPath, input: object = {}) => runLocalCartProcedure(path, { registerId: "r1", ...input }, saleContextFor());
const put = (fields: Parameters<typeof basket>[0]) => basketStore.store.putLocalCart(basket(fields));

beforeEach(freshShop);

describe("the refusals of the local cart procedures", () => {
  const fired = {
    lines: [line({ itemId: "i1", quantity: 3, firedQuantity: 2 }), line({ itemId: "i2", variantId: "vLatte", productId: "pLatte" })],
  };
  const cases: [string, LocalCartPath, object, string, Parameters<typeof basket>[0]?][] = [
    ["a variant the till does not have", "pos.cart.addItem", { variantId: "vNone" }, say.NOT_IN_OFFLINE_CATALOGUE],
    [
      "stock past its expiry date",
      "pos.cart.addItem",
      { variantId: "vMilk" },
      "Milk: every pack in stock is past its expiry date (2000-01-01). This shop does not sell expired stock.",
    ],
    [
      "an option the product does not offer",
      "pos.cart.addItem",
      { variantId: "vCola", modifierOptionIds: ["oOat"] },
      "Modifier option oOat is not offered by this product",
    ],
    ["a table", "pos.cart.setIdentity", { tableId: "t1" }, say.TABLE_REFUSAL],
    ["a label of 81 characters", "pos.cart.setIdentity", { label: "x".repeat(81) }, say.LABEL_TOO_LONG],
    ["an unknown order type", "pos.cart.setIdentity", { orderType: "boat" }, "Unknown order type: boat"],
    ["a party of 0", "pos.cart.setIdentity", { guestCount: 0 }, say.PARTY_SIZE],
    ["a party of 100", "pos.cart.setIdentity", { guestCount: 100 }, say.PARTY_SIZE],
    ["a party of 2.5", "pos.cart.setIdentity", { guestCount: 2.5 }, say.PARTY_SIZE],
    ["a delivery app the till has not cached", "pos.cart.setDeliveryApp", { appId: "app9" }, say.DELIVERY_APP_UNKNOWN],
    [
      "an order number that does not normalise",
      "pos.cart.setDeliveryApp",
      { appId: "app1", orderNumber: "#!?" },
      say.APP_ORDER_NUMBER_INVALID,
    ],
    ["a zone the till has not cached", "pos.cart.setDeliveryFee", { zoneId: "z9" }, say.ZONE_UNKNOWN],
    ["a fee other than the zone's", "pos.cart.setDeliveryFee", { zoneId: "z1", feeUsd: "1.00" }, say.FEE_CHANGE],
    ["a fee that is no number", "pos.cart.setDeliveryFee", { zoneId: null, feeUsd: "abc" }, "Delivery fee is not a number (received abc)"],
    ["a quantity below what was fired", "pos.cart.updateItem", { itemId: "i1", quantity: 1 }, say.FIRED_TAKE_BACK, fired],
    ["removing a fired line", "pos.cart.removeItem", { itemId: "i1" }, say.FIRED_TAKE_BACK, fired],
    ["removing lines among them a fired one", "pos.cart.removeItems", { itemIds: ["i2", "i1"] }, say.FIRED_TAKE_BACK, fired],
    ["clearing an order with fired lines", "pos.cart.clear", {}, say.FIRED_TAKE_BACK, fired],
  ];

  it.each(cases)("refuses %s and keeps the basket as it was", async (_what, path, input, sentence, start = {}) => {
    await put(start);
    const before = storedBasket();
    await expect(run(path, input)).rejects.toThrow(sentence);
    expect(storedBasket()).toEqual(before);
  });

  it("lets a fired line grow, or come down to what the kitchen has", async () => {
    await put(fired);
    const view = await run("pos.cart.updateItem", { itemId: "i1", quantity: 2 });
    expect(view.items.map((i) => [i.itemId, i.quantity, i.firedQuantity])).toEqual([
      ["i1", 2, 2],
      ["i2", 1, 0],
    ]);
  });
});

describe("the lines of the local basket", () => {
  it("adds a line priced from the catalogue, grows it, and saves it before answering", async () => {
    await run("pos.cart.addItem", { variantId: "vCola", quantity: 2 });
    const view = await run("pos.cart.addItem", { variantId: "vCola" });
    expect(view.items).toHaveLength(1);
    expect(view.items[0]).toMatchObject({ variantId: "vCola", quantity: 3, unitPriceUsd: "1", uomAbbreviation: "can", firedQuantity: 0 });
    expect([view.subtotalUsd, view.totalUsd, view.totalLbp, view.exchangeRateUsdToLbp]).toEqual(["3.00", "3.00", "268500", 89500]);
    expect(storedBasket()).toMatchObject({ dirty: true, exchangeRateUsdToLbp: 89500, lines: [{ quantity: 3 }] });
    expect(hasUnsentBasket()).toBe(true);
  });

  it("keeps lines apart that differ in pack, option or note", async () => {
    await run("pos.cart.addItem", { variantId: "vCola" });
    await run("pos.cart.addItem", { variantId: "vCola", packConfigId: "pk6" });
    await run("pos.cart.addItem", { variantId: "vCola", note: " cold " });
    await run("pos.cart.addItem", { variantId: "vLatte", modifierOptionIds: ["oOat"] });
    const view = await run("pos.cart.addItem", { variantId: "vLatte" });
    expect(view.items.map((i) => [i.variantId, i.packName, i.note, i.unitPriceUsd])).toEqual([
      ["vCola", null, null, "1"],
      ["vCola", "Six-pack", null, "6"],
      ["vCola", null, "cold", "1"],
      ["vLatte", null, null, "3.5"],
      ["vLatte", null, null, "3"],
    ]);
    expect(view.totalUsd).toBe("14.50");
  });

  it("re-prices for a customer's price list, and keeps a pack line's price", async () => {
    await run("pos.cart.addItem", { variantId: "vCola", quantity: 2 });
    await run("pos.cart.addItem", { variantId: "vCola", packConfigId: "pk6" });
    const vip = await run("pos.cart.setCustomer", { customerId: "cVip" });
    expect(vip.items.map((i) => i.unitPriceUsd)).toEqual(["0.8", "6"]);
    const plain = await run("pos.cart.setCustomer", { customerId: null });
    expect(plain.items.map((i) => i.unitPriceUsd)).toEqual(["1", "6"]);
  });

  it("takes a line away at a quantity of 0, and leaves a basket without that line as it was", async () => {
    await run("pos.cart.addItem", { variantId: "vCola" });
    const itemId = storedBasket()!.lines[0]!.itemId;
    const writes = basketStore.writes.length;
    await run("pos.cart.updateItem", { itemId: "gone", quantity: 5 });
    expect(basketStore.writes.length).toBe(writes);
    const view = await run("pos.cart.updateItem", { itemId, quantity: 0 });
    expect(view.items).toEqual([]);
    expect(storedBasket()?.openedAt).toBeUndefined();
    expect(hasUnsentBasket()).toBe(false);
  });

  it("puts a delivery app on the order with its customer, and takes both off again", async () => {
    await put({ deliveryFeeUsd: 3, customerId: "cWalkIn" });
    const withApp = await run("pos.cart.setDeliveryApp", { appId: "app1", orderNumber: " #ab 12" });
    expect(withApp).toMatchObject({
      deliveryAppId: "app1",
      appOrderNumber: "AB 12",
      customerId: "cToters",
      orderType: "online_order",
      deliveryFeeUsd: "0.00",
    });
    const without = await run("pos.cart.setDeliveryApp", { appId: null });
    expect(without).toMatchObject({ deliveryAppId: null, appOrderNumber: null, customerId: null });
  });

  it("takes a zone's fee and free-delivery threshold, or a fee sent without a zone", async () => {
    await put({ lines: [line({ quantity: 4 })] });
    const zoned = await run("pos.cart.setDeliveryFee", { zoneId: "z1", feeUsd: "2.50" });
    expect([zoned.deliveryFeeUsd, zoned.deliveryFreeOverUsd, zoned.totalUsd]).toEqual(["2.50", "50.00", "6.50"]);
    const typed = await run("pos.cart.setDeliveryFee", { zoneId: "", feeLbp: "179000" });
    expect([typed.deliveryFeeUsd, typed.deliveryFreeOverUsd]).toEqual(["2.00", null]);
    const cleared = await run("pos.cart.clearDeliveryFee");
    expect(cleared.totalUsd).toBe("4.00");
  });

  it("sets the order's name, type and party, a blank name as none", async () => {
    const view = await run("pos.cart.setIdentity", { label: "  ", orderType: "takeaway", guestCount: 4, tableId: null });
    expect([view.label, view.orderType, view.guestCount, view.tableId]).toEqual([null, "takeaway", 4, null]);
  });

  it("clears the order down to its identity", async () => {
    await put({ customerId: "cVip", deliveryFeeUsd: 2, label: "Rami", kitchenTicketNumber: 7, deliveryAppId: "app1" });
    await run("pos.cart.clear");
    const cleared = storedBasket()!;
    expect(cleared).toMatchObject({
      lines: [],
      customerId: null,
      deliveryFeeUsd: 0,
      exchangeRateUsdToLbp: null,
      deliveryAppId: null,
      label: "Rami",
    });
    expect(cleared.kitchenTicketNumber).toBeUndefined();
  });

  it("answers a call whose basket could not be saved with the store's error", async () => {
    basketStore.failNext("putLocalCart");
    await expect(run("pos.cart.addItem", { variantId: "vCola" })).rejects.toThrow("putLocalCart failed");
    expect(storedBasket()).toBeNull();
  });

  it("prices a lira shop's basket in lira, with its dollars floored", async () => {
    const lira = { ...saleContextFor(), snapshot: { ...saleContextFor().snapshot, priceCurrency: "LBP" } };
    await runLocalCartProcedure("pos.cart.addItem", { variantId: "vLatte", modifierOptionIds: ["oOat"] }, lira);
    const view = await runLocalCartProcedure("pos.cart.get", {}, lira);
    expect(view).toMatchObject({ priceCurrency: "LBP", totalLbp: "313250", totalUsd: "3.50" });
    expect(view.items[0]).toMatchObject({ unitPriceLbp: "313250" });
  });

  it("runs overlapping calls one after another, so no line is lost", async () => {
    await Promise.all([run("pos.cart.addItem", { variantId: "vCola" }), run("pos.cart.addItem", { variantId: "vLatte" })]);
    expect(storedBasket()!.lines.map((l) => l.variantId)).toEqual(["vCola", "vLatte"]);
  });
});
