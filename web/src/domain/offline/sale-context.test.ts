// The sale context of a locally answered call, on the durable store over a
// real SQLite: what a GS1 scan, a pack's barcode and a scale label find, and
// the snapshot restricted to those and to the basket's lines.
import { describe, expect, it } from "vitest";
import { isValidGtin } from "../../../../contract/rules/gs1";
import type { CatalogProduct, LocalCart, SaleSnapshot } from "./records";
import { sqliteAvailable, sqlitePerTest } from "./testing/sqlite-cli";

sqlitePerTest();

const CATALOGUE: CatalogProduct[] = [
  { id: "p1", name: "Milk", stockTracking: "not_tracked", variants: [{ id: "v1", barcode: "5012345678900" }] },
  { id: "p2", name: "Halloumi", productType: "weighted", stockTracking: "not_tracked", variants: [{ id: "v2", pluCode: "00123" }] },
  { id: "p3", name: "Water", stockTracking: "not_tracked", variants: [{ id: "v3", sku: "W-1" }] },
];

const SNAPSHOT: SaleSnapshot = {
  businessId: "b1",
  version: 3,
  takenAt: 1,
  fingerprint: "fp",
  sellingUnits: ["v1", "v2", "v3"].map((variantId) => ({ variantId, abbreviation: "pc", decimalPrecision: 0 })),
  packs: [{ packConfigId: "k6", variantId: "v3", name: "Six", unitsPerPack: 6, barcode: "PACK6" }],
  taxClasses: { v1: "standard", v2: "exempt", v3: "standard" },
  pricing: { entries: [] },
  scaleLabels: [{ prefixes: ["21"], itemCodeDigits: 5, kind: "weight", valueCheckDigit: false }],
};

const BASKET = { cartId: "c1", businessId: "b1", registerId: "r1", cashierId: "u1", exchangeRateUsdToLbp: null, updatedAt: 1 };

/** A weight label of the given item code, with its check digit. */
function scaleLabel(itemCode: string, grams: string): string {
  const body = `21${itemCode}${grams}`;
  return `${body}${[..."0123456789"].find((digit) => isValidGtin(`${body}${digit}`))}`;
}

describe.skipIf(!sqliteAvailable())("the sale context", { timeout: 60_000 }, () => {
  it("finds what the scan reads as and restricts the snapshot to it and to the basket", async () => {
    const store = await import("./sqlite-store");
    await store.putCatalog("b1", CATALOGUE);
    await store.putSaleSnapshot(SNAPSHOT);
    await store.putLocalCart({ ...BASKET, lines: [{ itemId: "i1", variantId: "v3" }] } as LocalCart);
    const { saleContext } = await import("./sale-context");
    const units = (context: { snapshot: SaleSnapshot } | null) => context?.snapshot.sellingUnits?.map((u) => u.variantId);

    const gs1 = await saleContext("b1", "r1", "u1", { scan: { sku: " (01)05012345678900(17)291231 " } });
    expect(gs1!.index.byCode).toEqual({ "5012345678900": { productId: "p1", variantId: "v1" } });
    expect(units(gs1)).toEqual(["v1", "v3"]);
    expect(gs1!.snapshot.taxClasses).toEqual({ v1: "standard", v3: "standard" });

    const pack = await saleContext("b1", "r1", "u1", { scan: { sku: "PACK6" } });
    expect(Object.keys(pack!.index.packByBarcode)).toEqual(["PACK6"]);
    expect(pack!.products.map((p) => p.id)).toEqual(["p3"]);
    expect(pack!.index.byVariantId).toEqual({ v3: { productId: "p3", variantId: "v3" } });

    const weighed = await saleContext("b1", "r1", "u1", { scan: { sku: scaleLabel("00123", "01250"), scaleLabels: true } });
    expect(weighed!.index.weighedByItemCode).toEqual({ "00123": { productId: "p2", variantId: "v2" } });
    expect(units(weighed)).toEqual(["v2", "v3"]);
    // Without asking for scale labels the same code is just a code nothing carries.
    const plain = await saleContext("b1", "r1", "u1", { scan: { sku: scaleLabel("00123", "01250") } });
    expect(plain!.index).toMatchObject({ byCode: {}, weighedByItemCode: {} });
    expect(plain!.products.map((p) => p.id)).toEqual(["p3"]);
  });

  it("answers nothing without a sale snapshot of this business", async () => {
    const store = await import("./sqlite-store");
    await store.putCatalog("b1", CATALOGUE);
    await store.putSaleSnapshot({ ...SNAPSHOT, businessId: "b2" });
    const { saleContext } = await import("./sale-context");
    expect(await saleContext("b1", "r1", "u1", { variantIds: ["v1"] })).toBeNull();
  });
});
