// What the demo's stock on hand cost, by product, so the discount dialog's
// cost check meets each case: most products have every unit costed (a
// little under two thirds of the price); every fifth has only part of its
// stock costed, and every seventh has no recorded cost at all. Built from
// the product's number, the same on every run.
import type { VariantCost } from "../../../contract/server.js";
import type { DemoProduct, DemoVariant } from "./catalogue.js";

const costShare = 0.62;

export function variantCostOf(product: DemoProduct, variant: DemoVariant): VariantCost {
  const n = Number(product.id.slice("prd_".length));
  const unitsOnHand = variant.stock ?? 0;
  if (n % 7 === 0) return { floorUnitCostUsd: null, fullyCosted: false, unitsCosted: 0, unitsOnHand };
  const floorUnitCostUsd = Math.round(variant.priceCents * costShare) / 100;
  if (n % 5 === 0 && unitsOnHand > 1) {
    return { floorUnitCostUsd, fullyCosted: false, unitsCosted: Math.floor(unitsOnHand / 2), unitsOnHand };
  }
  return { floorUnitCostUsd, fullyCosted: true, unitsCosted: unitsOnHand, unitsOnHand };
}
