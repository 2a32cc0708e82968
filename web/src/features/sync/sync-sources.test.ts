// The sync page's names of the items of a sale, read from the till's own
// offline database: from the store's lookup once the catalogue is whole, and
// from the catalogue in memory while a first crawl cut short by the outage
// has left the store unable to look variants up.
import { describe, expect, it } from "vitest";
import { sqliteAvailable, sqlitePerTest } from "../../domain/offline/testing/sqlite-cli";
import { SALE_SNAPSHOT_VERSION } from "../../domain/offline/sale-snapshot";
import type { CatalogProduct } from "../../domain/offline/records";

sqlitePerTest();

const products: CatalogProduct[] = [
  { id: "p1", name: "Aniseed", stockTracking: "not_tracked", variants: [{ id: "p1-v", sku: "ANI-1", barcode: "111" }] },
  { id: "p2", name: "Labneh", stockTracking: "not_tracked", variants: [{ id: "p2-v", sku: null, barcode: "222" }] },
];

describe.skipIf(!sqliteAvailable())("the names of a sale's items", { timeout: 60_000 }, () => {
  it.each([
    ["the catalogue is whole", true],
    ["the first crawl was cut short", false],
  ])("are the cached catalogue's when %s; a variant it lacks has none", async (_, finished) => {
    const { offlineStore } = await import("../../domain/offline/store");
    const store = await offlineStore();
    if (finished) await store.putCatalog("b1", products, "w1");
    else await store.putCatalogPage("b1", "crawl-1", products);
    await store.putSaleSnapshot({ businessId: "b1", version: SALE_SNAPSHOT_VERSION, takenAt: 1 });
    const { productNames } = await import("./sync-sources");

    expect(await productNames("b1", ["p1-v", "p2-v", "gone-v"])).toEqual({
      "p1-v": { name: "Aniseed", sku: "ANI-1" },
      "p2-v": { name: "Labneh", sku: null },
    });
  });
});
