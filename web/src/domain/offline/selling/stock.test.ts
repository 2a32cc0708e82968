// The cached stock after an offline sale: packs count their units, a stock
// that would go below zero stops at zero, untracked products are left alone.
import { describe, expect, it, vi } from "vitest";
import type { CatalogProduct } from "../records";
import type { SaleContext } from "../sale-context";
import { basketLine } from "./test-fixtures";

const products: Record<string, CatalogProduct> = {
  milk: {
    id: "milk",
    name: "Milk",
    stockTracking: "tracked",
    variants: [
      { id: "milk-1l", availableStock: 10 },
      { id: "milk-2l", availableStock: 1 },
    ],
  },
  bag: { id: "bag", name: "Bag", stockTracking: "not_tracked", variants: [{ id: "bag-v", availableStock: null }] },
};
const patched: CatalogProduct[][] = [];
const refreshed: CatalogProduct[][] = [];

vi.mock("../store", () => ({
  offlineStore: async () => ({
    getProduct: async (_: string, id: string) => structuredClone(products[id] ?? null),
    patchCatalog: async (_: string, changed: CatalogProduct[], removed: string[]) => {
      expect(removed).toEqual([]);
      patched.push(changed);
    },
  }),
}));
vi.mock("../catalogue-index", () => ({ refreshSoldProducts: (_: string, changed: CatalogProduct[]) => refreshed.push(changed) }));

const context = { businessId: "b1" } as SaleContext;

describe("the cached stock after an offline sale", () => {
  it("lowers each sold variant by its units, never below zero, and only where stock is tracked", async () => {
    const { lowerCachedStock } = await import("./stock");
    await lowerCachedStock(context, [
      basketLine("a", { productId: "milk", variantId: "milk-1l", quantity: 2, packUnitsPerPack: 3 }),
      basketLine("b", { productId: "milk", variantId: "milk-1l", quantity: 1 }),
      basketLine("c", { productId: "milk", variantId: "milk-2l", quantity: 4 }),
      basketLine("d", { productId: "bag", variantId: "bag-v", quantity: 1 }),
    ]);
    expect(patched).toEqual([
      [
        {
          ...products.milk,
          variants: [
            { id: "milk-1l", availableStock: 3 },
            { id: "milk-2l", availableStock: 0 },
          ],
        },
      ],
    ]);
    expect(refreshed).toEqual(patched);
  });
});
