// What a looked-up code or a tapped product leads to on the sale screen:
// straight into the cart, or one of the choosers first. Pure, so that the
// order of the rules is tested without a screen.
import type { CatalogueProduct, LookupResult } from "../../../../../contract/server";

export interface AddRequest {
  variantId: string;
  quantity?: number;
  packConfigId?: string | null;
  lotNumber?: string | null;
  shownName: string;
}

export type CodeOutcome =
  | { kind: "notFound" }
  | { kind: "blocked"; name: string; expiry: string }
  | { kind: "weight"; variantId: string; productId: string | null; name: string; sku: string; priceUsd: string; unit: string }
  | { kind: "deal"; bundleId: string; name: string }
  | { kind: "options"; productId: string; variantId: string; name: string; packConfigId: string | null }
  | { kind: "add"; request: AddRequest; expired: { name: string; expiry: string } | null };

/**
 * The lookup's answer in the order the sale screen takes it: a blocked pack,
 * a scale label, goods by weight, a deal, options, else the line itself.
 */
export function outcomeOfLookup(result: LookupResult | null, optionsAsked: boolean): CodeOutcome {
  if (!result) return { kind: "notFound" };
  const name = result.productName;
  if (result.gs1?.blocked) return { kind: "blocked", name, expiry: result.gs1.expiry ?? "" };
  if (result.bundleId) return { kind: "deal", bundleId: result.bundleId, name: result.bundleName ?? name };
  if (!result.variantId) return { kind: "notFound" };
  if (result.scaleLabel) {
    const quantity = Number(result.scaleLabel.quantity);
    if (!(quantity > 0)) return { kind: "notFound" };
    return { kind: "add", request: { variantId: result.variantId, quantity, shownName: name }, expired: null };
  }
  if (result.productType === "weighted") {
    return {
      kind: "weight",
      variantId: result.variantId,
      productId: result.productId,
      name,
      sku: result.sku ?? "",
      priceUsd: result.priceUsd,
      unit: result.uomAbbreviation || "unit",
    };
  }
  if (result.hasModifiers && optionsAsked && result.productId) {
    return { kind: "options", productId: result.productId, variantId: result.variantId, name, packConfigId: result.packConfigId };
  }
  const expired = result.gs1?.expired ? { name, expiry: result.gs1.expiry ?? "" } : null;
  return {
    kind: "add",
    request: { variantId: result.variantId, packConfigId: result.packConfigId, lotNumber: result.gs1?.lot ?? null, shownName: name },
    expired,
  };
}

export type TapOutcome =
  | { kind: "unavailable" }
  | { kind: "noWeightedVariant" }
  | { kind: "weight"; variantId: string; productId: string; name: string; sku: string; priceUsd: string; unit: string }
  | { kind: "options"; productId: string; variantId: string; name: string; packConfigId: null }
  | { kind: "sizes"; productId: string }
  | { kind: "add"; request: AddRequest };

/** A tap on an available product of the grid. */
export function outcomeOfTap(product: CatalogueProduct, name: string, optionsAsked: boolean, available: boolean): TapOutcome {
  if (!available) return { kind: "unavailable" };
  const [first] = product.variants;
  if (product.productType === "weighted") {
    if (!first?.id || !first.sku) return { kind: "noWeightedVariant" };
    return {
      kind: "weight",
      variantId: first.id,
      productId: product.id,
      name,
      sku: first.sku,
      priceUsd: first.priceUsd || product.basePriceUsd,
      unit: first.uomAbbreviation || product.uomAbbreviation || "unit",
    };
  }
  if (product.variants.length > 1) return { kind: "sizes", productId: product.id };
  if (!first) return { kind: "unavailable" };
  if (product.hasModifiers && optionsAsked)
    return { kind: "options", productId: product.id, variantId: first.id, name, packConfigId: null };
  return { kind: "add", request: { variantId: first.id, shownName: name } };
}
