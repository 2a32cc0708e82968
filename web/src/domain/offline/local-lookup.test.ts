// The till's own answer to a scanned code: a variant's code, a pack's
// barcode, a GS1 scan with its expiry, and the shop's scale labels.
import { describe, expect, it } from "vitest";
import type { CatalogProduct } from "./records";
import { PRODUCTS, SNAPSHOT, saleContextFor } from "./basket/testing/fixtures";
import { localLookup } from "./local-lookup";

const MEAT: CatalogProduct = {
  id: "pMeat",
  name: "Minced beef",
  productType: "weighted",
  uomAbbreviation: "kg",
  variants: [{ id: "vMeat", sku: "MEAT", priceUsd: "10.00", pluCode: "12345" }],
};

function context(snapshot = SNAPSHOT) {
  const base = saleContextFor(snapshot);
  const packs = (snapshot.packs ?? []) as { barcode: string; variantId: string; packConfigId: string }[];
  return {
    ...base,
    products: [...PRODUCTS, MEAT],
    index: {
      ...base.index,
      byVariantId: { ...base.index.byVariantId, vMeat: { productId: "pMeat", variantId: "vMeat" } },
      byCode: { "111": { productId: "pCola", variantId: "vCola" }, "5901234123457": { productId: "pLatte", variantId: "vLatte" } },
      packByBarcode: Object.fromEntries(packs.map((p) => [p.barcode, p])),
      weighedByItemCode: { "12345": { productId: "pMeat", variantId: "vMeat" } },
    },
  };
}

const formats = [
  { prefixes: ["20"], itemCodeDigits: 5, kind: "weight", valueCheckDigit: false },
  { prefixes: ["22"], itemCodeDigits: 5, kind: "price", valueCheckDigit: false },
];
const shop = context({ ...SNAPSHOT, scaleLabels: formats });

describe("the local lookup", () => {
  it.each([
    ["a variant's barcode", { sku: " 111 " }, { variantId: "vCola", priceUsd: "1", packConfigId: null, uomAbbreviation: "can" }],
    ["a customer's price", { sku: "111", customerId: "cVip" }, { variantId: "vCola", priceUsd: "0.8" }],
    [
      "a pack's barcode",
      { sku: "666" },
      { variantId: "vCola", packConfigId: "pk6", packUnitsPerPack: 6, uomAbbreviation: "Six-pack", priceUsd: "6" },
    ],
    [
      "a weight label",
      { sku: "2012345012349", scaleLabels: true },
      { variantId: "vMeat", scaleLabel: { kind: "weight", value: "1.234", quantity: "1.234" } },
    ],
    [
      "a price label",
      { sku: "2212345005000", scaleLabels: true },
      { variantId: "vMeat", scaleLabel: { kind: "price", value: "5.00", quantity: "0.500" } },
    ],
    ["a weight label where labels are not read", { sku: "2012345012349" }, null],
    ["a code nobody has", { sku: "999" }, null],
  ])("answers %s", (_what, input, expected) => {
    const answer = localLookup(shop, input);
    if (expected === null) expect(answer).toBeNull();
    else expect(answer).toMatchObject(expected);
  });

  it("answers a GS1 scan by its GTIN, expired and blocked past its date", () => {
    const answer = localLookup(shop, { sku: "(01)05901234123457(17)000101(10)L1" }, Date.UTC(2026, 0, 5));
    expect(answer).toMatchObject({
      variantId: "vLatte",
      gs1: { gtin: "05901234123457", expiry: "2000-01-01", lot: "L1", expired: true, blocked: true },
    });
  });

  it("finds nothing for a weight label of a product not sold by the kilogram", () => {
    const grams = { ...shop, products: [...PRODUCTS, { ...MEAT, uomAbbreviation: "g" }] };
    expect(localLookup(grams, { sku: "2012345012349", scaleLabels: true })).toBeNull();
  });

  it("refuses a price label in a shop that prices in lira, with the sentence the screens know", () => {
    const lira = context({ ...SNAPSHOT, scaleLabels: formats, priceCurrency: "LBP" });
    expect(() => localLookup(lira, { sku: "2212345005000", scaleLabels: true })).toThrow(
      'This shop prices in lira, and a scale label prints its price in dollars, so price labels are not read. Set the scales to print the weight, and choose "The weight" in Settings > Scale labels.',
    );
  });
});
