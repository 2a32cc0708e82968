// The IndexedDB fallback: what it keeps, for which business, and what it refuses.
import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it } from "vitest";
import { fallbackStore as store, localCartKey, UNSENT_SALES_REFUSAL } from "./fallback-store";
import type { CatalogProduct, LocalCart } from "./records";

beforeEach(() => {
  globalThis.indexedDB = new IDBFactory();
});

const product = (id: string, name: string, category?: string): CatalogProduct => ({
  id,
  name,
  category,
  stockTracking: "not_tracked",
});

const cart: LocalCart = {
  cartId: "c1",
  businessId: "b1",
  registerId: "r1",
  cashierId: "u1",
  customerId: null,
  deliveryFeeUsd: 0,
  exchangeRateUsdToLbp: null,
  lines: [],
  updatedAt: 5,
  dirty: false,
};

describe("the fallback store", () => {
  it("keeps one business's catalogue and answers nothing for another", async () => {
    await store.putCatalog("b1", [product("2", "Zebra", " Toys "), product("1", "Apple", "Fruit"), product("3", "Axe", "")], "w1");
    expect((await store.readCatalog({ businessId: "b1" })).map((p) => p.id)).toEqual(["1", "3", "2"]);
    expect(await store.readCatalog({ businessId: "b2" })).toEqual([]);
    expect(await store.getProduct("b2", "1")).toBeNull();
    expect(await store.getProduct("b1", "1")).toMatchObject({ name: "Apple" });
    expect(await store.readCategories("b1")).toEqual(["Fruit", "Toys"]);
    expect(await store.countCatalog({ businessId: "b1", search: "X" })).toBe(1);
    expect(await store.readCatalogPage({ businessId: "b1", limit: 2 })).toMatchObject({ next: { id: "3" } });
    expect(await store.getCatalogMeta()).toMatchObject({ businessId: "b1", count: 3, watermark: "w1" });
    expect(await store.lookupCatalog("b1", { codes: ["x"] })).toBeNull();
  });

  it("writes a crawl whole at its finish, and nothing for a crawl it does not hold", async () => {
    await store.putCatalog("b1", [product("old", "Old")]);
    await store.putCatalogPage("b1", "crawl-1", [product("a", "A")]);
    await store.putCatalogPage("b1", "crawl-2", [product("b", "B")]);
    await store.putCatalogPage("b1", "crawl-2", [product("c", "C")]);
    await store.finishCatalogCrawl("b1", "crawl-2", "w2");
    expect((await store.readCatalog({ businessId: "b1" })).map((p) => p.id)).toEqual(["b", "c"]);
    await store.finishCatalogCrawl("b1", "crawl-2");
    expect(await store.readCatalog({ businessId: "b1" })).toEqual([]);
  });

  it("patches only the catalogue of the business it holds", async () => {
    await store.putCatalog("b1", [product("a", "A"), product("b", "B")], "w1");
    await store.patchCatalog("b2", [product("x", "X")], ["a"], "w9");
    expect(await store.getCatalogMeta()).toMatchObject({ count: 2, watermark: "w1" });
    await store.patchCatalog("b1", [product("c", "C")], ["a"], null);
    expect((await store.readCatalog({ businessId: "b1" })).map((p) => p.id)).toEqual(["b", "c"]);
    expect(await store.getCatalogMeta()).toMatchObject({ count: 2, watermark: "w1" });
  });

  it("keeps baskets and the sale snapshot, and clears them with the catalogue", async () => {
    await store.putLocalCart(cart);
    await store.putSaleSnapshot({ businessId: "b1", version: 3, takenAt: 1 });
    await store.putCatalog("b1", [product("a", "A")]);
    expect(localCartKey("b1", "r1", "u1")).toBe("b1|r1|u1");
    expect(await store.getLocalCart("b1", "r1", "u1")).toEqual(cart);
    expect(await store.getLocalCart("b1", "r1", "u2")).toBeNull();
    expect((await store.getSaleSnapshot())?.snapshot.version).toBe(3);
    await store.clearCatalog();
    expect(await store.getLocalCart("b1", "r1", "u1")).toBeNull();
    expect(await store.getSaleSnapshot()).toBeNull();
    expect(await store.getCatalogMeta()).toBeNull();
  });

  it.each([
    ["enqueueOutbox", () => store.enqueueOutbox({} as never), UNSENT_SALES_REFUSAL],
    ["commitOfflineSale", () => store.commitOfflineSale({} as never), UNSENT_SALES_REFUSAL],
    ["recordSynced", () => store.recordSynced({} as never), UNSENT_SALES_REFUSAL],
    ["retryOutboxEntry", () => store.retryOutboxEntry("b", "r", "id", 0), UNSENT_SALES_REFUSAL],
    [
      "putParkedCart",
      () => store.putParkedCart({ cart, parkedAt: 1, cashierName: "Ann", parkedFrom: { cartId: "c1", updatedAt: 5 } }),
      "This terminal cannot park an order: its storage is not durable.",
    ],
    ["putHeldCopy", () => store.putHeldCopy({} as never), "This terminal cannot keep a held order: its storage is not durable."],
    [
      "putNumberState",
      () => store.putNumberState({} as never),
      "This terminal cannot hold its receipt-number counter: its storage is not durable. Check isDurable() before minting.",
    ],
    [
      "putTenderSettingsCache",
      () => store.putTenderSettingsCache({ businessId: "b", syncedAt: 1, settings: {} }),
      "This terminal cannot hold its tender settings: its storage is not durable. Check isDurable() before warming it.",
    ],
  ])("refuses %s", async (_name, call, text) => {
    await expect(call()).rejects.toThrow(text);
  });

  it("answers the empty outbox readers", async () => {
    expect(await store.readOutboxCounts("b", "r")).toEqual({ pending: 0, blocked: 0, oldestRungAt: null });
    expect(await store.countForeignUnsent("b")).toBe(0);
    expect(await store.listOutbox("b", "r")).toEqual([]);
    expect(await store.setAsideForeignUnsent("b")).toBe(0);
  });

  it("reports a database that will not open in its own words", async () => {
    globalThis.indexedDB = {
      open: () => {
        throw new Error("denied");
      },
    } as unknown as IDBFactory;
    await expect(store.readCatalog({ businessId: "b1" })).rejects.toThrow("indexedDB.open failed");
  });
});
