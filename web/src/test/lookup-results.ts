// A scan-code lookup's answer for tests: a plain active item sold by the
// piece, with no pack, bundle, options, scale label or GS1 reading, and
// whatever fields a test cares about laid over it.
import type { LookupResult } from "../../../contract/server";

export function lookupResult(fields: Partial<LookupResult> = {}): LookupResult {
  return {
    variantId: "v1",
    sku: "DRY-00001",
    attributes: {},
    priceUsd: "2.00",
    productId: "p1",
    productName: "Rice",
    productStatus: "active",
    productType: "simple",
    uomAbbreviation: "pc",
    packConfigId: null,
    packName: null,
    packUnitsPerPack: null,
    bundleId: null,
    bundleName: null,
    hasModifiers: false,
    scaleLabel: null,
    gs1: null,
    ...fields,
  };
}
