// Held copies: kept after the server holds an order for this till, refreshed
// from the server's lists, offered only while known to be current, and
// opened on the till as an unsent basket.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { HeldCopy } from "../records";
import { HELD_CONFIRM_MS, heldAvailability, heldCopiesForLists, keepHeldCopy, recallHeldCopy, refreshHeldCopies } from "./held-copies";
import * as say from "./sentences";
import { connectOfflineEngine, tillPorts } from "../till-ports";
import { basketStore } from "./testing/basket-store";
import { KEY, RATE, basket, freshShop, line, SNAPSHOT, storedBasket } from "./testing/fixtures";

vi.mock("../store", async () => (await import("./testing/basket-store")).storeModule());
const answered = { at: 0 };
// The server last answered when the test says.
beforeEach(() => {
  const page = tillPorts();
  connectOfflineEngine({ ...page, connectivity: { ...page.connectivity, lastServerAnswerAt: () => answered.at } });
});

const serverCart = (cartId: string, fields: object = {}) => ({
  cartId,
  items: [
    {
      itemId: "i1",
      variantId: "vCola",
      productId: "pCola",
      productName: "Cola",
      quantity: 2,
      unitPriceUsd: "1.00",
      discountAmount: "0",
      modifiers: [],
    },
  ],
  exchangeRateUsdToLbp: 80000,
  priceCurrency: "USD",
  tableId: null,
  ...fields,
});

const stored = (cartId: string) => basketStore.held.get(cartId) ?? null;

function copy(fields: Partial<HeldCopy> = {}): HeldCopy {
  const cart = basket({ cartId: "h1", dirty: false, exchangeRateUsdToLbp: 80000, lines: [line({ unitPriceLbp: 80000 })] });
  return {
    businessId: "b1",
    registerId: "r1",
    cartId: "h1",
    heldHere: true,
    heldAt: 500,
    fingerprint: "f",
    summary: null,
    cart,
    syncedAt: 500,
    confirmedAt: 1_000,
    ...fields,
  };
}

beforeEach(() => {
  freshShop();
  answered.at = 1_000;
});

describe("whether a held copy can be opened here", () => {
  it.each([
    ["held here, confirmed 90,000 ms before the last answer", {}, 1_000 + HELD_CONFIRM_MS, "here"],
    ["held here, confirmed 91,000 ms before the last answer", {}, 1_000 + 91_000, "needsConnection"],
    ["held here without a cart", { cart: null }, 1_000, "needsConnection"],
    ["held on another till", { heldHere: false }, 1_000, "elsewhere"],
  ] as const)("%s: %s", (_what, fields, answeredAt, expected) => {
    expect(heldAvailability(copy(fields), answeredAt)).toBe(expected);
  });
});

describe("keeping and refreshing held copies", () => {
  it("keeps the cart the server held, with its ticket number, entry and fingerprint", async () => {
    await keepHeldCopy(KEY, "Rana", { success: true, heldCopy: { cart: serverCart("h1"), heldAt: new Date(700), ticketNumber: 12 } });
    const kept = stored("h1")!;
    expect(kept).toMatchObject({
      heldHere: true,
      heldAt: 700,
      cart: { cartId: "h1", kitchenTicketNumber: 12 },
      summary: { cartId: "h1", totalUsd: "2.00" },
    });
    expect(kept.fingerprint).toMatch(/^[0-9a-f]{16}$/);
    expect(kept.fingerprint).toBe(kept.summary!.fingerprint);
  });

  it("keeps no cart of a seated order, and nothing when the answer carries no copy", async () => {
    await keepHeldCopy(KEY, "Rana", { heldCopy: { cart: serverCart("h2", { tableId: "t1" }), heldAt: 700 } });
    await keepHeldCopy(KEY, "Rana", { success: true });
    expect([...basketStore.held.keys()]).toEqual(["h2"]);
    expect(stored("h2")).toMatchObject({ cart: null, summary: null, heldHere: true });
  });

  it("ignores a store that cannot keep the copy", async () => {
    basketStore.failNext("putHeldCopy");
    await expect(keepHeldCopy(KEY, "Rana", { heldCopy: { cart: serverCart("h1"), heldAt: 700 } })).resolves.toBeUndefined();
  });

  it("confirms an unchanged copy, marks a changed one as elsewhere, drops a gone one, and learns a new one", async () => {
    for (const cartId of ["same", "changed", "gone", "fresh"])
      basketStore.held.set(cartId, copy({ cartId, fingerprint: "f", heldAt: 500, syncedAt: cartId === "fresh" ? 3_000 : 500 }));
    const list = [
      { cartId: "same", fingerprint: "f", heldAt: new Date(500), isCurrent: false },
      { cartId: "changed", fingerprint: "g", heldAt: new Date(600), isCurrent: false },
      { cartId: "fresh", fingerprint: "other", heldAt: new Date(900), isCurrent: false },
      { cartId: "new", fingerprint: "n", heldAt: new Date(800), isCurrent: false },
      { cartId: "screen", fingerprint: "s", heldAt: null, isCurrent: true },
    ];
    await refreshHeldCopies(KEY, list, 2_000);
    expect(stored("same")).toMatchObject({ heldHere: true, confirmedAt: 2_000 });
    expect(stored("same")?.cart).not.toBeNull();
    expect(stored("changed")).toMatchObject({ heldHere: false, cart: null, fingerprint: "g", heldAt: 600, confirmedAt: 2_000 });
    expect(stored("gone")).toBeNull();
    expect(stored("fresh")).toMatchObject({ fingerprint: "f", confirmedAt: 1_000 });
    expect(stored("new")).toMatchObject({ heldHere: false, cart: null, heldAt: 800 });
    expect(stored("screen")).toBeNull();
  });

  it("refreshes nothing on a store that is not durable", async () => {
    basketStore.held.set("h1", copy());
    basketStore.durable = false;
    await refreshHeldCopies(KEY, [], 2_000);
    expect(stored("h1")).not.toBeNull();
  });
});

describe("held copies in the lists, and opening one on the till", () => {
  const entry = (cartId: string) => ({ cartId, fingerprint: "f" }) as HeldCopy["summary"];
  beforeEach(() => {
    basketStore.held.set("h1", copy({ summary: entry("h1") }));
  });

  it("lists the copies not shown otherwise, newest first, with where each can be opened", async () => {
    basketStore.held.set("h2", copy({ cartId: "h2", heldAt: 900, heldHere: false, summary: entry("h2") }));
    basketStore.held.set("mirrored", copy({ cartId: "mirrored", heldAt: 950, summary: entry("mirrored") }));
    await basketStore.store.putLocalCart(basket({ mirroredFrom: { cartId: "mirrored", fingerprint: "f" } }));
    const listed = await heldCopiesForLists(KEY);
    expect(listed.map((e) => [e.cartId, e.heldOnServer, e.isCurrent])).toEqual([
      ["h2", "elsewhere", false],
      ["h1", "here", false],
    ]);
  });

  it("opens a current copy as this cashier's unsent basket at the newer snapshot's rate", async () => {
    basketStore.snapshot = { snapshot: { ...SNAPSHOT, takenAt: 600 }, syncedAt: 600 };
    const opened = await recallHeldCopy(KEY, "Rana", "h1", "refuse");
    expect(opened).toMatchObject({
      cartId: "h1",
      dirty: true,
      cashierId: "u1",
      exchangeRateUsdToLbp: RATE,
      lines: [{ unitPriceLbp: RATE }],
    });
    expect(storedBasket()?.cartId).toBe("h1");
    expect(stored("h1")).toBeNull();
  });

  it.each([
    ["held on another till", { heldHere: false }, say.HELD_ELSEWHERE],
    ["not confirmed lately", { confirmedAt: -100_000 }, say.HELD_ON_SERVER],
  ])("refuses a copy %s", async (_what, fields, sentence) => {
    basketStore.held.set("h1", copy(fields));
    await expect(recallHeldCopy(KEY, "Rana", "h1", "refuse")).rejects.toThrow(sentence);
    expect(stored("h1")).not.toBeNull();
  });

  it("refuses with an order on screen, or parks it first", async () => {
    await basketStore.store.putLocalCart(basket({ cartId: "screen", idMintedOnTill: true }));
    await expect(recallHeldCopy(KEY, "Rana", "h1", "refuse")).rejects.toThrow(say.RECALL_BUSY);
    expect((await recallHeldCopy(KEY, "Rana", "h1", "park"))?.cartId).toBe("h1");
    expect([...basketStore.parked.keys()]).toEqual(["screen"]);
  });

  it("answers the basket already on screen as that order, and nothing for one already on the till", async () => {
    await basketStore.store.putLocalCart(basket({ cartId: "h1", dirty: true }));
    expect((await recallHeldCopy(KEY, "Rana", "h1", "refuse"))?.cartId).toBe("h1");
    basketStore.held.set("h1", copy());
    await basketStore.store.putLocalCart(basket({ cartId: "other", dirty: false, mirroredFrom: { cartId: "h1", fingerprint: "f" } }));
    expect(await recallHeldCopy(KEY, "Rana", "h1", "refuse")).toBeNull();
    expect(stored("h1")).toBeNull();
    expect(await recallHeldCopy(KEY, "Rana", "nothing", "refuse")).toBeNull();
  });
});
