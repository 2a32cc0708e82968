// What the local basket reads of the cached sale snapshot and catalogue: the
// pricing book, packs, option groups, selling units and in-date limits, each
// read defensively, since the snapshot is kept as the server sent it.
import type { PackFacts, PriceAssignment, PriceEntry, PriceList, PricingBook } from "../../till-core/pricing";
import type { CatalogProduct, CatalogVariant, SaleSnapshot } from "../records";
import type { SaleContext } from "../sale-context";

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const listOf = (value: unknown): Fields[] => (Array.isArray(value) ? value.filter(isObject) : []);
export const amountOr = <T>(value: unknown, otherwise: T): number | T => {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : otherwise;
};

/** The snapshot's pricing book; entries without a number for a price are left out. */
export function pricingBookOf(snapshot: SaleSnapshot): PricingBook {
  const pricing = isObject(snapshot.pricing) ? snapshot.pricing : {};
  const entries = listOf(pricing.entries)
    .map((entry) => ({ ...entry, priceUsd: amountOr(entry.priceUsd, NaN), minQuantity: amountOr(entry.minQuantity, 0) }))
    .filter((entry) => Number.isFinite(entry.priceUsd));
  return {
    lists: listOf(pricing.lists) as unknown as PriceList[],
    entries: entries as unknown as PriceEntry[],
    assignments: listOf(pricing.assignments) as unknown as PriceAssignment[],
    customerParents: isObject(pricing.customerParents) ? (pricing.customerParents as PricingBook["customerParents"]) : {},
  };
}

export interface SnapshotPack extends PackFacts {
  packConfigId: string;
  name: string;
}

export function packOf(snapshot: SaleSnapshot, variantId: string, packConfigId: string): SnapshotPack | null {
  const pack = listOf(snapshot.packs).find((p) => p.variantId === variantId && p.packConfigId === packConfigId);
  if (!pack) return null;
  return {
    packConfigId,
    name: typeof pack.name === "string" ? pack.name : "",
    unitsPerPack: amountOr(pack.unitsPerPack, 1),
    sellPriceUsd: amountOr(pack.sellPriceUsd, null),
  };
}

export interface SnapshotOption {
  optionId: string;
  groupName: string;
  optionName: string;
  priceAdjustmentUsd: string;
  priceAdjustmentLbp: string | null;
}

/** The options a product offers, by id. */
export function optionsOf(snapshot: SaleSnapshot, productId: string): Map<string, SnapshotOption> {
  const offered = new Map<string, SnapshotOption>();
  for (const group of listOf(snapshot.modifierGroups).filter((g) => g.productId === productId)) {
    const groupName = typeof group.name === "string" ? group.name : typeof group.groupName === "string" ? group.groupName : "";
    for (const option of listOf(group.options)) {
      if (typeof option.id !== "string") continue;
      offered.set(option.id, {
        optionId: option.id,
        groupName,
        optionName: typeof option.name === "string" ? option.name : "",
        priceAdjustmentUsd: String(option.priceAdjustmentUsd ?? "0"),
        priceAdjustmentLbp: typeof option.priceAdjustmentLbp === "string" ? option.priceAdjustmentLbp : null,
      });
    }
  }
  return offered;
}

export function sellingUnitOf(snapshot: SaleSnapshot, variantId: string): { abbreviation: string; decimalPrecision: number } | null {
  const unit = listOf(snapshot.sellingUnits).find((u) => u.variantId === variantId);
  if (!unit) return null;
  return {
    abbreviation: typeof unit.abbreviation === "string" ? unit.abbreviation : "",
    decimalPrecision: amountOr(unit.decimalPrecision, 0),
  };
}

/** The last day an in-stock pack of the variant is in date, "YYYY-MM-DD", when the snapshot says. */
export function inDateUntil(snapshot: SaleSnapshot, variantId: string): string | null {
  const limit = isObject(snapshot.inDateUntil) ? snapshot.inDateUntil[variantId] : undefined;
  return typeof limit === "string" ? limit : null;
}

export interface CataloguedVariant {
  product: CatalogProduct;
  variant: CatalogVariant & { id: string };
}

/** A variant of the sale context's catalogue, or null when the till does not have it. */
export function variantOf(context: SaleContext, variantId: string): CataloguedVariant | null {
  const ref = context.index.byVariantId[variantId];
  const product = ref && context.products.find((p) => String(p.id) === ref.productId);
  const variant = product?.variants?.find((v) => v?.id === variantId);
  return product && variant ? { product, variant: variant as CatalogVariant & { id: string } } : null;
}

/** The variant's own price, else the product's base price, else 0. */
export function shelfPriceUsd(found: CataloguedVariant): number {
  return amountOr(found.variant.priceUsd, amountOr(found.product.basePriceUsd, 0));
}
