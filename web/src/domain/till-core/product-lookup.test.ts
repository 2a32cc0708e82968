import { describe, expect, it } from "vitest";
import type { CatalogueListInput, CatalogueProduct, CatalogueVariant, LookupResult } from "../../../../contract/server";
import { type LookupPorts, lookUpProduct, lookupTurns, moveHighlight } from "./product-lookup";

function variant(id: string, attributes: Record<string, string> = {}): CatalogueVariant {
  return {
    id,
    sku: `SKU-${id}`,
    barcode: null,
    pluCode: null,
    extraBarcodes: [],
    priceUsd: "1.00",
    priceLbp: null,
    attributes,
    nameAr: null,
    nameFr: null,
    availableStock: 4,
    uomAbbreviation: "pc",
  };
}

function product(
  name: string,
  variants: CatalogueVariant[],
  stockTracking: CatalogueProduct["stockTracking"] = "tracked",
): CatalogueProduct {
  return {
    id: `p-${name}`,
    name,
    nameAr: null,
    nameFr: null,
    slug: name,
    category: null,
    images: [],
    basePriceUsd: "1.00",
    basePriceLbp: null,
    variants,
    productType: "simple",
    stockTracking,
    sellsFromRecipe: false,
    availableServings: null,
    hasModifiers: false,
    uomAbbreviation: "pc",
    uomDecimalPrecision: 0,
    status: "active",
    classification: "sellable",
  };
}

const found = (over: Partial<LookupResult>) => ({ variantId: "v-code", sku: "C-1", productName: "Milk", ...over }) as LookupResult;

function ports(code: LookupResult | null | Error, search: CatalogueProduct[] | Error) {
  const asked: { codes: string[]; searches: CatalogueListInput[] } = { codes: [], searches: [] };
  const answer = <T>(value: T | Error) => (value instanceof Error ? Promise.reject(value) : Promise.resolve(value));
  const given: LookupPorts = {
    lookupCode: (sku) => (asked.codes.push(sku), answer(code)),
    searchCatalogue: (input) => (asked.searches.push(input), answer(search instanceof Error ? search : { items: search })),
  };
  return { asked, given };
}

const shirt = product("Shirt", [variant("s-red", { colour: "Red", size: "M" }), variant("s-blue", { colour: "Blue" })]);

describe("the product lookup field", () => {
  it("picks a code's match at once, asking with the trimmed text and searching nothing", async () => {
    const { asked, given } = ports(found({}), [shirt]);
    expect(await lookUpProduct("  4006381333931 ", given)).toEqual({
      kind: "picked",
      product: { variantId: "v-code", sku: "C-1", productName: "Milk" },
    });
    expect(asked).toEqual({ codes: ["4006381333931"], searches: [] });
  });

  it("asks for nothing when the field holds only spaces", async () => {
    const { asked, given } = ports(found({}), []);
    expect(await lookUpProduct("   ", given)).toBeNull();
    expect(asked.codes).toEqual([]);
  });

  it.each([
    ["a deal", found({ variantId: null, productName: "Lunch deal" })],
    ["no match", null],
    ["a failed code lookup", new Error("offline")],
  ])("searches by name after %s, among active products with stock", async (_, code) => {
    const { asked, given } = ports(code, [product("Soap", [variant("soap")])]);
    expect(await lookUpProduct("soap", given)).toEqual({
      kind: "picked",
      product: { variantId: "soap", sku: "SKU-soap", productName: "Soap" },
    });
    expect(asked.searches).toEqual([{ paging: "keyset", limit: 20, search: "soap", includeStock: true, status: "active" }]);
  });

  it("offers every variant of the products that track stock, naming variants only where a product has several", async () => {
    const plain = product("Towel", [variant("towel", { colour: "White" })]);
    const bare = product("Cap", [variant("cap-1"), variant("cap-2")]);
    const service = product("Gift wrap", [variant("wrap")], "not_tracked");
    const { given } = ports(null, [shirt, service, plain, bare]);
    expect(await lookUpProduct("t", given)).toEqual({
      kind: "choose",
      query: "t",
      candidates: [
        { variantId: "s-red", sku: "SKU-s-red", productName: "Shirt (Red / M)" },
        { variantId: "s-blue", sku: "SKU-s-blue", productName: "Shirt (Blue)" },
        { variantId: "towel", sku: "SKU-towel", productName: "Towel" },
        { variantId: "cap-1", sku: "SKU-cap-1", productName: "Cap" },
        { variantId: "cap-2", sku: "SKU-cap-2", productName: "Cap" },
      ],
    });
  });

  it.each([
    ["nothing tracks stock", [product("Gift wrap", [variant("wrap")], "not_tracked")]],
    ["nothing is found", []],
    ["the search fails", new Error("timeout")],
  ])("finds none when %s", async (_, search) => {
    expect(await lookUpProduct(" zz ", ports(null, search).given)).toEqual({ kind: "none", query: "zz" });
  });

  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [0, 0, 1, 0],
  ] as const)("moves the highlight from %i of %i by %i to %i", (from, count, step, to) => {
    expect(moveHighlight(from, count, step)).toBe(to);
  });

  it("lets only the newest lookup show its answer", () => {
    const turns = lookupTurns();
    const older = turns.start();
    const newer = turns.start();
    expect([turns.isLatest(older), turns.isLatest(newer)]).toEqual([false, true]);
  });
});
