// Parking on the till: the limit of ten, recalling in its three modes, the
// discard of a fired order, the lists, and what a crash between two writes
// leaves for the next reconcile to mend.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { hasParkedOrders, hasUnsentBasket, pendingHandBacks } from "./flags";
import { discardParked, listHeldLocal, listOpenLocal, parkBasket, recallParked, reconcileParked } from "./parking";
import * as say from "./sentences";
import { basketStore } from "./testing/basket-store";
import { KEY, basket, freshShop, line, storedBasket } from "./testing/fixtures";

vi.mock("../store", async () => (await import("./testing/basket-store")).storeModule());

const put = (fields: Parameters<typeof basket>[0] = {}) => basketStore.store.putLocalCart(basket(fields));
const parkedIds = () => [...basketStore.parked.keys()].sort();

beforeEach(freshShop);

describe("parking an order on the till", () => {
  it("parks the basket with its own id when made on the till, and starts a fresh one", async () => {
    await put({ cartId: "till-1", idMintedOnTill: true, mirroredFrom: { cartId: "srv-1", fingerprint: "0".repeat(16) } });
    expect(await parkBasket(KEY, "Rana", { emptyIsError: true })).toBe("till-1");
    expect(basketStore.parked.get("till-1")).toMatchObject({
      cashierName: "Rana",
      parkedFrom: { cartId: "till-1", updatedAt: 10 },
      cart: { openedAt: 5 },
    });
    expect(storedBasket()).toMatchObject({ lines: [], dirty: false, idMintedOnTill: true });
    expect([hasParkedOrders(), hasUnsentBasket(), pendingHandBacks()]).toEqual([true, false, ["srv-1"]]);
  });

  it("gives a copy of a server cart an id of its own", async () => {
    await put({ cartId: "srv-1" });
    const id = await parkBasket(KEY, "Rana", { emptyIsError: true });
    expect(id).not.toBe("srv-1");
    expect(basketStore.parked.get(id!)?.cart.idMintedOnTill).toBe(true);
  });

  it("refuses an empty order when asked to, else parks nothing", async () => {
    await put({ lines: [] });
    await expect(parkBasket(KEY, "Rana", { emptyIsError: true })).rejects.toThrow(say.NOTHING_TO_HOLD);
    expect(await parkBasket(KEY, "Rana", { emptyIsError: false })).toBeNull();
    expect(parkedIds()).toEqual([]);
  });

  it("refuses an eleventh parked order and keeps the basket on screen", async () => {
    for (let n = 0; n < 10; n++) {
      await put({ cartId: `till-${n}`, idMintedOnTill: true });
      await parkBasket(KEY, "Rana", { emptyIsError: true });
    }
    await put({ cartId: "till-10", idMintedOnTill: true });
    await expect(parkBasket(KEY, "Rana", { emptyIsError: true })).rejects.toThrow(
      "This till already has 10 parked orders. Open or discard one before parking another.",
    );
    expect(parkedIds()).toHaveLength(10);
    expect(storedBasket()?.cartId).toBe("till-10");
  });
});

describe("recalling a parked order", () => {
  beforeEach(async () => {
    await basketStore.store.putParkedCart({
      cart: basket({ cartId: "p1", cashierId: "u2", updatedAt: 100, idMintedOnTill: true, dirty: false }),
      parkedAt: 200,
      cashierName: "Sami",
      parkedFrom: { cartId: "old", updatedAt: 90 },
    });
  });

  it("makes it this cashier's unsent basket and deletes the parked row", async () => {
    const recalled = await recallParked(KEY, "Rana", "p1", "refuse");
    expect(recalled).toMatchObject({ cartId: "p1", cashierId: "u1", dirty: true });
    expect(storedBasket()?.cartId).toBe("p1");
    expect(parkedIds()).toEqual([]);
    expect([hasParkedOrders(), hasUnsentBasket()]).toEqual([false, true]);
    expect(await recallParked(KEY, "Rana", "p1", "refuse")).toBeNull();
  });

  it("moves the basket's time one past a parked time in the future", async () => {
    const future = Date.now() + 60_000;
    basketStore.parked.get("p1")!.cart.updatedAt = future;
    expect((await recallParked(KEY, "Rana", "p1", "refuse"))?.updatedAt).toBe(future + 1);
  });

  it.each([
    ["refuse", "refused", ["p1"]],
    ["park", "p1", ["onscreen"]],
    ["replace", "p1", []],
  ] as const)("with an order on screen, mode %s: %s", async (mode, outcome, parkedAfter) => {
    await put({ cartId: "onscreen", idMintedOnTill: true });
    const recall = recallParked(KEY, "Rana", "p1", mode);
    if (outcome === "refused") await expect(recall).rejects.toThrow(say.RECALL_BUSY);
    else expect((await recall)?.cartId).toBe(outcome);
    expect(parkedIds()).toEqual(parkedAfter);
  });
});

describe("what a crash leaves behind", () => {
  it("starts the fresh basket a park never started, and keeps the parked order once", async () => {
    await put({ cartId: "till-1", idMintedOnTill: true });
    basketStore.failNext("putLocalCart");
    await expect(parkBasket(KEY, "Rana", { emptyIsError: true })).rejects.toThrow();
    expect(storedBasket()?.cartId).toBe("till-1");
    const { parked, active } = await reconcileParked(KEY);
    expect(parked.map((p) => p.cart.cartId)).toEqual(["till-1"]);
    expect(active).toMatchObject({ lines: [] });
    expect((await listOpenLocal(KEY, "Rana", true)).map((e) => e.cartId)).toEqual(["till-1", active!.cartId]);
  });

  it("deletes the parked row of an order recalled before the crash", async () => {
    await basketStore.store.putParkedCart({
      cart: basket({ cartId: "p1" }),
      parkedAt: 1,
      cashierName: "Sami",
      parkedFrom: { cartId: "x", updatedAt: 1 },
    });
    basketStore.failNext("deleteParkedCart");
    await expect(recallParked(KEY, "Rana", "p1", "refuse")).rejects.toThrow();
    expect(parkedIds()).toEqual(["p1"]);
    await reconcileParked(KEY);
    expect(parkedIds()).toEqual([]);
    expect(storedBasket()?.cartId).toBe("p1");
  });
});

describe("discarding and listing parked orders", () => {
  beforeEach(async () => {
    const order = (cartId: string, parkedAt: number, openedAt: number, firedQuantity?: number) =>
      basketStore.store.putParkedCart({
        cart: basket({ cartId, openedAt, lines: [line({ firedQuantity })] }),
        parkedAt,
        cashierName: "Sami",
        parkedFrom: { cartId: "x", updatedAt: 1 },
      });
    await order("older", 300, 10);
    await order("newer", 400, 20, 1);
  });

  it("discards an order the kitchen has not seen, and refuses one it has", async () => {
    await expect(discardParked(KEY, "newer")).rejects.toThrow(say.FIRED_DISCARD);
    expect(await discardParked(KEY, "older")).toBe(true);
    expect(await discardParked(KEY, "older")).toBe(false);
    expect(parkedIds()).toEqual(["newer"]);
  });

  it("lists open orders oldest first, with the basket on screen only when asked", async () => {
    await put({ cartId: "screen", openedAt: 15 });
    const open = await listOpenLocal(KEY, "Rana", true);
    expect(open.map((e) => [e.cartId, e.isCurrent, e.heldAt, e.cashierName])).toEqual([
      ["older", false, 300, "Sami"],
      ["screen", true, null, "Rana"],
      ["newer", false, 400, "Sami"],
    ]);
    expect((await listOpenLocal(KEY, "Rana", false)).map((e) => e.cartId)).toEqual(["older", "newer"]);
    expect((await listHeldLocal(KEY)).map((e) => e.cartId)).toEqual(["newer", "older"]);
    expect(open[0]).toMatchObject({ totalUsd: "1.00", totalLbp: "89500", itemCount: 1, priceCurrency: "USD", exchangeRateUsdToLbp: 89500 });
  });
});
