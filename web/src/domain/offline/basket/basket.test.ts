// The local basket against the server's cart: what is copied and what never
// is, the mirror that never overwrites an unsent basket, the fingerprint,
// and what the till hands back when the server adopts or is paid for it.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { tillPorts } from "../till-ports";
import {
  adoptionInput,
  afterAdoption,
  basketFromServerCart,
  keepServerTicketNumber,
  mirrorServerCart,
  paymentHandBack,
  saveEditedBasket,
  startFreshBasket,
} from "./basket";
import { basketFingerprint } from "./fingerprint";
import { hasUnsentBasket, pendingHandBacks } from "./flags";
import { basketStore } from "./testing/basket-store";
import { KEY, RATE, basket, freshShop, line, storedBasket } from "./testing/fixtures";

vi.mock("../store", async () => (await import("./testing/basket-store")).storeModule());

const item = (fields: object = {}) => ({
  itemId: "s1",
  variantId: "vCola",
  productId: "pCola",
  productName: "Cola",
  quantity: 2,
  unitPriceUsd: "1.00",
  unitPriceLbp: null,
  discountAmount: "0.00",
  discountAmountLbp: null,
  modifiers: [{ optionId: "o1", groupName: "Ice", optionName: "No ice", priceAdjustmentUsd: "0", kind: "no" }],
  firedQuantity: 0,
  ...fields,
});
const serverCart = (fields: object = {}) => ({
  cartId: "srv-1",
  items: [item()],
  priceCurrency: "USD",
  exchangeRateUsdToLbp: RATE,
  deliveryFeeUsd: "1.00",
  deliveryFeeWaivedUsd: "2.00",
  deliveryFreeOverUsd: "20.00",
  label: "  ",
  guestCount: 0,
  orderType: "takeaway",
  firedAt: new Date(5_000),
  ...fields,
});

beforeEach(freshShop);

describe("the fingerprint of a basket's lines", () => {
  const lines = [
    line({ itemId: "a", quantity: 1.5, modifiers: [{ optionId: "y" }, { optionId: "x" }, { optionId: "x" }] as never }),
    line({ itemId: "b", packConfigId: "pk6" }),
  ];

  it("is the two FNV-1a hashes of nothing for no lines", () => {
    expect(basketFingerprint([])).toBe("811c9dc5050c5d1f");
  });

  it("is the same for the same lines in any order, and changes with a quantity, pack or option", () => {
    const print = basketFingerprint(lines);
    expect(print).toMatch(/^[0-9a-f]{16}$/);
    expect(basketFingerprint([...lines].reverse())).toBe(print);
    for (const changed of [{ quantity: 2 }, { packConfigId: "pk12" }, { modifiers: [{ optionId: "x" }] }]) {
      expect(basketFingerprint([{ ...lines[0]!, ...changed } as never, lines[1]!])).not.toBe(print);
    }
  });
});

describe("copying the server's cart", () => {
  it("copies a cart's lines and order with the fee it waived, and remembers where it came from", () => {
    const copy = basketFromServerCart(KEY, serverCart(), 9)!;
    expect(copy).toMatchObject({
      cartId: "srv-1",
      deliveryFeeUsd: 3,
      deliveryFreeOverUsd: 20,
      exchangeRateUsdToLbp: RATE,
      orderType: "takeaway",
      kitchenFiredAt: 5_000,
      updatedAt: 9,
      dirty: false,
      mirroredFrom: { cartId: "srv-1", fingerprint: basketFingerprint(copy.lines) },
    });
    expect(copy.lines[0]).toMatchObject({
      quantity: 2,
      unitPriceUsd: 1,
      unitPriceLbp: null,
      note: null,
      modifiers: [{ optionId: "o1", kind: "no" }],
    });
    expect(copy.lines[0]!.firedQuantity).toBeUndefined();
    expect([copy.label, copy.guestCount, copy.priceCurrency]).toEqual([undefined, undefined, undefined]);
  });

  it("copies a lira cart's lira fees", () => {
    const copy = basketFromServerCart(
      KEY,
      serverCart({ priceCurrency: "LBP", deliveryFeeLbp: "90000", deliveryFeeWaivedLbp: "0", deliveryFreeOverLbp: null }),
    )!;
    expect(copy).toMatchObject({ priceCurrency: "LBP", deliveryFeeLbp: 90000, deliveryFreeOverLbp: null });
  });

  it.each([
    ["no object", null],
    ["no list of items", { cartId: "c" }],
    ["an item that is no object", serverCart({ items: [item(), 5] })],
    ["an item without a product id", serverCart({ items: [item({ productId: null })] })],
    ["a discounted item", serverCart({ items: [item(), item({ discountAmount: "0.50" })] })],
    ["an item discounted in lira", serverCart({ items: [item({ discountAmountLbp: "1000" })] })],
  ])("never copies a cart with %s", (_what, cart) => {
    expect(basketFromServerCart(KEY, cart)).toBeNull();
  });
});

describe("the mirror", () => {
  it("keeps a copy, writes it again only when it changed, and keeps the ticket number of the same cart", async () => {
    await mirrorServerCart(KEY, serverCart());
    await keepServerTicketNumber(KEY, 41);
    const writes = basketStore.writes.length;
    await mirrorServerCart(KEY, serverCart());
    expect(basketStore.writes.length).toBe(writes);
    await mirrorServerCart(KEY, serverCart({ items: [item({ quantity: 3 })] }));
    expect(storedBasket()).toMatchObject({ lines: [{ quantity: 3 }], kitchenTicketNumber: 41, dirty: false });
  });

  it("never overwrites an unsent basket, nor copies a discounted cart over the last copy", async () => {
    await mirrorServerCart(KEY, serverCart());
    await mirrorServerCart(KEY, serverCart({ items: [item({ discountAmount: "1.00" })] }));
    expect(storedBasket()?.lines[0]?.quantity).toBe(2);
    await basketStore.store.putLocalCart(basket({ dirty: true }));
    await mirrorServerCart(KEY, serverCart());
    expect(storedBasket()?.cartId).toBe("c1");
    expect(hasUnsentBasket()).toBe(true);
  });

  it("keeps nothing on a store that is not durable, and survives one that fails", async () => {
    basketStore.durable = false;
    await mirrorServerCart(KEY, serverCart());
    expect(storedBasket()).toBeNull();
    basketStore.durable = true;
    basketStore.failNext("putLocalCart");
    await expect(mirrorServerCart(KEY, serverCart())).resolves.toBeUndefined();
  });

  it("asks for a warm-up once for each rate the snapshot does not have", async () => {
    const asked = vi.fn();
    const stopHearing = tillPorts().warmupAsks.listen(() => void asked());
    await mirrorServerCart(KEY, serverCart());
    await mirrorServerCart(KEY, serverCart({ exchangeRateUsdToLbp: 90000 }));
    await mirrorServerCart(KEY, serverCart({ exchangeRateUsdToLbp: 90000 }));
    stopHearing();
    expect(asked).toHaveBeenCalledTimes(1);
  });
});

describe("saving an edited basket", () => {
  it("marks it unsent, opens it with its first line, moves its time on and notes the cart it copied", async () => {
    const future = Date.now() + 60_000;
    const saved = await saveEditedBasket(
      basket({ dirty: false, openedAt: undefined, updatedAt: future, mirroredFrom: { cartId: "srv-1", fingerprint: "0".repeat(16) } }),
    );
    expect(saved).toMatchObject({ dirty: true, updatedAt: future + 1 });
    expect(saved.openedAt).toBeGreaterThan(0);
    expect([hasUnsentBasket(), pendingHandBacks()]).toEqual([true, ["srv-1"]]);
    const emptied = await saveEditedBasket({ ...saved, lines: [] });
    expect([emptied.openedAt, hasUnsentBasket()]).toEqual([undefined, false]);
    expect(await startFreshBasket(KEY)).toMatchObject({ lines: [], dirty: false, idMintedOnTill: true });
  });
});

describe("handing the basket back", () => {
  const fired = basket({
    priceCurrency: "LBP",
    deliveryFeeUsd: 1,
    deliveryFeeLbp: 89500,
    deliveryAppId: "app1",
    appOrderNumber: "A1",
    kitchenFiredAt: 5_000,
    mirroredFrom: { cartId: "srv-1", fingerprint: "1".repeat(16) },
    lines: [
      line({ itemId: "i1", firedQuantity: 1, modifiers: [{ optionId: "o1" }] as never, lotNumber: "L7" }),
      line({ itemId: "i2", note: "cold" }),
    ],
  });

  it("gives the adoption every line with its id, and the order's details", () => {
    expect(adoptionInput(fired)).toEqual({
      cartId: "c1",
      sourceCart: { cartId: "srv-1", fingerprint: "1".repeat(16) },
      deliveryFeeUsd: 1,
      deliveryFeeLbp: 89500,
      customerId: null,
      orderType: null,
      guestCount: null,
      label: null,
      deliveryAppId: "app1",
      appOrderNumber: "A1",
      kitchenFiredAt: new Date(5_000).toISOString(),
      lines: [
        {
          itemId: "i1",
          variantId: "vCola",
          quantity: 1,
          packConfigId: null,
          modifierOptionIds: ["o1"],
          note: null,
          lotNumber: "L7",
          firedQuantity: 1,
        },
        { itemId: "i2", variantId: "vCola", quantity: 1, packConfigId: null, note: "cold" },
      ],
    });
  });

  it("gives a payment the unsent basket, with item ids only on fired lines", async () => {
    expect(await paymentHandBack(KEY)).toBeNull();
    await basketStore.store.putLocalCart(fired);
    const handBack = (await paymentHandBack(KEY))!;
    expect(handBack.sourceCart).toEqual(fired.mirroredFrom);
    expect(handBack.basket).toMatchObject({
      deliveryFeeUsd: 1,
      priceCurrency: "LBP",
      deliveryFeeLbp: 89500,
      kitchenFiredAt: new Date(5_000).toISOString(),
    });
    expect(handBack.basket.lines.map((l) => l.itemId)).toEqual(["i1", undefined]);
    await basketStore.store.putLocalCart({ ...fired, dirty: false });
    expect(await paymentHandBack(KEY)).toBeNull();
  });

  it("replaces the basket with the server's copy only when it is still the one handed back", async () => {
    await basketStore.store.putLocalCart({ ...fired, kitchenLocalNumber: "K-3", cartId: "srv-1" });
    const sent = storedBasket()!;
    expect(await afterAdoption(KEY, { ...sent, updatedAt: sent.updatedAt - 1 }, serverCart())).toBe(false);
    expect(storedBasket()).toEqual(sent);
    expect(await afterAdoption(KEY, sent, serverCart())).toBe(true);
    expect(storedBasket()).toMatchObject({ cartId: "srv-1", dirty: false, kitchenLocalNumber: "K-3", lines: [{ itemId: "s1" }] });
    expect(hasUnsentBasket()).toBe(false);
    expect(await afterAdoption(KEY, storedBasket()!, serverCart({ items: [item({ discountAmount: "1" })] }))).toBe(true);
    expect(storedBasket()).toBeNull();
  });
});
