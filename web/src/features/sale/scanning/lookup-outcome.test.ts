import { describe, expect, it } from "vitest";
import type { CatalogueProduct } from "../../../../../contract/server";
import { outcomeOfLookup, outcomeOfTap } from "./lookup-outcome";
import { lookupResult } from "../../../test/lookup-results";

const found = lookupResult;
const gs1 = (expired: boolean, blocked: boolean) => ({
  gtin: "05280000000017",
  expiry: "2025-12-31",
  lot: "AB1",
  serial: null,
  expired,
  blocked,
});

describe("what a looked-up code leads to", () => {
  it.each([
    ["nothing found", null, true, { kind: "notFound" }],
    [
      "a blocked pack, before anything else",
      found({ gs1: gs1(true, true), productType: "weighted" }),
      true,
      { kind: "blocked", name: "Rice", expiry: "2025-12-31" },
    ],
    [
      "a scale label: the label's quantity",
      found({ productType: "weighted", scaleLabel: { kind: "weight", value: "1.234", quantity: "1.234" } }),
      true,
      { kind: "add", request: { variantId: "v1", quantity: 1.234, shownName: "Rice" }, expired: null },
    ],
    ["a scale label with no quantity", found({ scaleLabel: { kind: "price", value: "0.00", quantity: "" } }), true, { kind: "notFound" }],
    [
      "goods by weight without a label: the weight dialog",
      found({ productType: "weighted", uomAbbreviation: "kg" }),
      true,
      { kind: "weight", variantId: "v1", productId: "p1", name: "Rice", sku: "DRY-00001", priceUsd: "2.00", unit: "kg" },
    ],
    [
      "a deal",
      found({ variantId: null, bundleId: "b1", bundleName: "Breakfast" }),
      true,
      { kind: "deal", bundleId: "b1", name: "Breakfast" },
    ],
    [
      "options, when asked",
      found({ hasModifiers: true }),
      true,
      { kind: "options", productId: "p1", variantId: "v1", name: "Rice", packConfigId: null },
    ],
    [
      "options not asked: the line itself",
      found({ hasModifiers: true }),
      false,
      { kind: "add", request: { variantId: "v1", packConfigId: null, lotNumber: null, shownName: "Rice" }, expired: null },
    ],
    [
      "a pack with its lot, expired but sold",
      found({ packConfigId: "pk6", gs1: gs1(true, false) }),
      true,
      {
        kind: "add",
        request: { variantId: "v1", packConfigId: "pk6", lotNumber: "AB1", shownName: "Rice" },
        expired: { name: "Rice", expiry: "2025-12-31" },
      },
    ],
  ])("%s", (_, result, optionsAsked, outcome) => {
    expect(outcomeOfLookup(result, optionsAsked)).toEqual(outcome);
  });
});

describe("what a tap on the grid leads to", () => {
  const variant = {
    id: "v1",
    sku: "S1",
    barcode: null,
    pluCode: null,
    extraBarcodes: [],
    priceUsd: "3.00",
    priceLbp: null,
    attributes: {},
    nameAr: null,
    nameFr: null,
    availableStock: 4,
    uomAbbreviation: "kg",
  };
  const product = (fields: Partial<CatalogueProduct>): CatalogueProduct => ({
    id: "p1",
    name: "Dates",
    nameAr: null,
    nameFr: null,
    slug: "dates",
    category: null,
    images: [],
    basePriceUsd: "3.00",
    basePriceLbp: null,
    variants: [variant],
    productType: "simple",
    stockTracking: "tracked",
    sellsFromRecipe: false,
    availableServings: null,
    hasModifiers: false,
    uomAbbreviation: "pc",
    uomDecimalPrecision: 0,
    status: "active",
    classification: "sellable",
    ...fields,
  });
  it.each([
    ["an unavailable product", product({}), false, "unavailable"],
    ["goods by weight", product({ productType: "weighted" }), true, "weight"],
    [
      "goods by weight whose variant has no SKU",
      product({ productType: "weighted", variants: [{ ...variant, sku: "" }] }),
      true,
      "noWeightedVariant",
    ],
    ["several variants", product({ variants: [variant, { ...variant, id: "v2" }] }), true, "sizes"],
    ["one variant with options", product({ hasModifiers: true }), true, "options"],
    ["one plain variant", product({}), true, "add"],
  ])("%s", (_, tapped, available, kind) => {
    expect(outcomeOfTap(tapped, "Dates", true, available).kind).toBe(kind);
  });
});
