// Which product a scanned code finds: the durable store's lookup and the
// in-memory index must agree, main codes before extra barcodes and, between
// products, the first in listing order. The in-memory index then follows an
// offline sale's stock without a rebuild when nothing it is found by changed.
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { sortAndCut } from "./catalogue-listing";
import { indexProducts } from "./catalogue-index";
import type { CatalogProduct, SaleSnapshot } from "./records";
import { sqliteAvailable, sqlitePerTest } from "./testing/sqlite-cli";
import { connectOfflinePorts } from "../../test/offline-ports";

const product = (id: string, name: string, variant: Record<string, unknown>): CatalogProduct => ({
  id,
  name,
  stockTracking: "not_tracked",
  variants: [{ id: `${id}-v`, ...variant }],
});

// Ids run against the names, so listing order and id order differ.
const CATALOGUE = [
  product("p9", "Apple juice", { sku: "AJ", barcode: "111", extraBarcodes: ["333"] }),
  product("p1", "Banana", { sku: "111", barcode: "222" }),
  product("p5", "Cherry", { barcode: "333", pluCode: "444" }),
  product("p3", "Date syrup", { sku: "444", barcode: "555", extraBarcodes: ["666"] }),
  product("p2", "Éclair", { barcode: "666", extraBarcodes: ["777"] }),
];

const SNAPSHOT: SaleSnapshot = {
  businessId: "b1",
  version: 3,
  takenAt: 1,
  packs: [
    { variantId: "p1-v", barcode: "PACK", name: "Six" },
    { variantId: "p9-v", barcode: "PACK", name: "Dozen" },
  ],
};

// Code: the product whose variant it finds.
const EXPECTED: Record<string, string> = {
  "111": "p9", // a barcode and a SKU in the same phase: Apple juice lists first
  "222": "p1",
  "333": "p5", // Cherry's main barcode beats Apple juice's extra one
  "444": "p5", // a PLU and a SKU: Cherry lists first
  "555": "p3",
  "666": "p2", // Éclair's main barcode beats Date syrup's extra one
  "777": "p2",
  AJ: "p9",
};

describe("the in-memory catalogue index", () => {
  it("finds each code's product as the listing order and the code's kind decide", () => {
    const index = indexProducts(sortAndCut(CATALOGUE, false), SNAPSHOT);
    expect(Object.fromEntries([...index.byCode].map(([code, ref]) => [code, ref.productId]))).toEqual(EXPECTED);
    expect(index.byVariantId.get("p3-v")).toEqual({ productId: "p3", variantId: "p3-v" });
    expect(index.packByBarcode.get("PACK")).toMatchObject({ name: "Six" });
  });
});

describe.skipIf(!sqliteAvailable())("the durable store's scan-code lookup", { timeout: 60_000 }, () => {
  sqlitePerTest();

  it("finds the same product for every code as the in-memory index", async () => {
    const store = await import("./sqlite-store");
    await store.putCatalog("b1", CATALOGUE);
    const found = await store.lookupCatalog("b1", { codes: [...Object.keys(EXPECTED), "", "111", "nothing"] });
    expect(Object.fromEntries(Object.entries(found!.byCode).map(([code, ref]) => [code, ref.productId]))).toEqual(EXPECTED);
    expect(found!.products.map((p) => p.id).sort()).toEqual(["p1", "p2", "p3", "p5", "p9"]);
  });
});

describe("the index after an offline sale", () => {
  afterEach(() => vi.doUnmock("./sale-snapshot"));

  it("swaps in a product whose codes did not change, and rebuilds when one did", async () => {
    installFakeShell({ answers: {} });
    vi.resetModules();
    await connectOfflinePorts();
    let catalogue = CATALOGUE;
    vi.doMock("./sale-snapshot", () => ({ wholeSaleSnapshot: async () => ({ snapshot: SNAPSHOT, syncedAt: 1 }) }));
    const store = await import("./store");
    const reads = vi.fn(async () => sortAndCut(catalogue, false));
    vi.spyOn(store, "offlineStore").mockResolvedValue({
      getCatalogMeta: async () => ({ businessId: "b1", syncedAt: 1, count: catalogue.length, watermark: null }),
      readCatalog: reads,
      lookupCatalog: async () => null,
    } as never);
    const { catalogueIndex, refreshSoldProducts } = await import("./catalogue-index");

    const first = (await catalogueIndex("b1"))!;
    const sold = { ...CATALOGUE[1]!, variants: [{ id: "p1-v", sku: "111", barcode: "222", availableStock: 4 }] };
    refreshSoldProducts("b1", [sold]);
    expect(await catalogueIndex("b1")).toBe(first);
    expect(first.productsById.get("p1")).toBe(sold);
    expect(reads).toHaveBeenCalledTimes(1);

    catalogue = CATALOGUE.map((p) => (p.id === "p1" ? { ...p, variants: [{ id: "p1-v", barcode: "999" }] } : p));
    refreshSoldProducts("b1", [catalogue[1]!]);
    const rebuilt = (await catalogueIndex("b1"))!;
    expect(rebuilt).not.toBe(first);
    expect(rebuilt.index.byCode.get("999")).toEqual({ productId: "p1", variantId: "p1-v" });
  });
});
