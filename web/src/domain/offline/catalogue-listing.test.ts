import { describe, expect, it } from "vitest";
import { catalogueSortKey, listInMemory, listingVersion, pageInMemory, productListingColumns } from "./catalogue-listing";
import { isInStock } from "../till-core/stock";
import type { CatalogProduct, ListingKey } from "./records";

const product = (id: string, name: string, extra: Partial<CatalogProduct> = {}): CatalogProduct => ({
  id,
  name,
  stockTracking: "not_tracked",
  ...extra,
});

describe("the catalogue's sort key", () => {
  it("folds case and accents away and keeps a fixed order", () => {
    expect(catalogueSortKey("Éclair")).toBe(catalogueSortKey("eclair"));
    expect(catalogueSortKey("ECLAIR")).toBe(catalogueSortKey("eclair"));
    expect(catalogueSortKey("Zebra") > catalogueSortKey("Éclair")).toBe(true);
    expect(catalogueSortKey("apple") < catalogueSortKey("Banana")).toBe(true);
    // Outside the table: after every name that starts inside it.
    expect(catalogueSortKey("\u4e2d\u6587") > catalogueSortKey("Zzz")).toBe(true);
    expect(catalogueSortKey("\u4e2d\u6587") > catalogueSortKey("\u0632\u064a\u062a")).toBe(true);
  });

  it("names the scheme and the folding in its version", () => {
    expect(listingVersion()).toMatch(/^r2-k1-[0-9a-f]+$/);
    expect(listingVersion()).toBe(listingVersion());
  });
});

describe("the listing columns", () => {
  it.each([
    ["not tracked", { stockTracking: "not_tracked" }, true],
    ["tracked, none left", { stockTracking: "tracked", variants: [{ availableStock: 0 }] }, false],
    ["tracked, some in a variant", { stockTracking: "tracked", variants: [{ availableStock: 0 }, { availableStock: 2 }] }, true],
    ["recipe with no serving count", { stockTracking: "tracked", sellsFromRecipe: true }, true],
    ["recipe with no servings left", { stockTracking: "tracked", sellsFromRecipe: true, availableServings: 0 }, false],
    ["servings left", { stockTracking: "tracked", availableServings: 3 }, true],
  ] as const)("in stock: %s", (_name, fields, expected) => {
    expect(isInStock(product("p", "P", fields as Partial<CatalogProduct>))).toBe(expected);
  });

  it("keeps each searchable field apart so no search spans two", () => {
    const columns = productListingColumns(product("p", "Cola", { slug: "COLA-1L", variants: [{ sku: "SKU9" }] }));
    expect(columns.searchText).toBe("cola\u0001cola-1l\u0001sku9");
  });
});

describe("the listing in memory", () => {
  const products = [
    product("3", "Zebra cake"),
    product("1", "éclair", { category: "Pastry" }),
    product("2", "Eclair", { category: "Pastry" }),
    product("4", "Apple pie", { stockTracking: "tracked", variants: [{ availableStock: 0, sku: "AP-1" }] }),
  ];

  it("sorts by folded name, then id, and filters", () => {
    expect(listInMemory(products, { businessId: "b" }).map((p) => p.id)).toEqual(["4", "1", "2", "3"]);
    expect(listInMemory(products, { businessId: "b", category: "Pastry" }).map((p) => p.id)).toEqual(["1", "2"]);
    expect(listInMemory(products, { businessId: "b", onlyInStock: true }).map((p) => p.id)).toEqual(["1", "2", "3"]);
    expect(listInMemory(products, { businessId: "b", search: "  ap-1 " }).map((p) => p.id)).toEqual(["4"]);
    expect(listInMemory(products, { businessId: "b" }, 2).map((p) => p.id)).toEqual(["4", "1"]);
  });

  it("pages through the same order without repeats or gaps", () => {
    const seen: string[] = [];
    let after: ListingKey | null = null;
    for (let i = 0; i < 10; i++) {
      const page: { items: CatalogProduct[]; next: ListingKey | null } = pageInMemory(products, { businessId: "b" }, 1.7, after);
      seen.push(...page.items.map((p) => p.id));
      if (!page.next) break;
      after = page.next;
    }
    expect(seen).toEqual(["4", "1", "2", "3"]);
  });
});
