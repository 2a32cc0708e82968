// The demo catalogue as the page receives it: product records, the keyset
// listing with search and filters, option groups, deals, and what a scanned
// code is (its unit, pack, deal, GS1 string or scale label).
import type {
  CatalogueListInput,
  CatalogueProduct,
  CataloguePage,
  Deal,
  LookupResult,
  ModifierGroup,
  ProductDetails,
} from "../../../contract/server.js";
import {
  demoScaleLabelFormats,
  optionGroups,
  type DemoCatalogue,
  type DemoDeal,
  type DemoPack,
  type DemoProduct,
  type DemoVariant,
} from "./catalogue.js";
import { readGs1, readScaleLabel, samePlu, weightFromPrice } from "./codes.js";
import type { TillSettingsFixture } from "./fixtures.js";
import { productImagePath } from "./images.js";
import { toCents } from "./money.js";

export const cents = (n: number): string => (n / 100).toFixed(2);

/** Products of the departments a business sells. */
export function sells(settings: TillSettingsFixture, product: DemoProduct): boolean {
  return settings.departments === null || settings.departments.includes(product.categoryKey);
}

export function variantRecord(product: DemoProduct, v: DemoVariant) {
  return {
    id: v.id,
    sku: v.sku,
    barcode: v.barcode,
    pluCode: v.pluCode,
    extraBarcodes: [...v.extraBarcodes],
    priceUsd: cents(v.priceCents),
    priceLbp: null,
    attributes: { ...v.attributes },
    nameAr: Object.values(v.attributesAr)[0] ?? null,
    nameFr: Object.values(v.attributesFr)[0] ?? null,
    availableStock: product.stockTracking === "tracked" && !product.sellsFromRecipe ? v.stock : null,
    uomAbbreviation: product.uom,
  };
}

export function productRecord(product: DemoProduct, baseUrl: string): CatalogueProduct {
  return {
    id: product.id,
    name: product.en,
    nameAr: product.ar,
    nameFr: product.fr,
    slug: product.slug,
    category: product.category,
    images: [{ url: `${baseUrl}${productImagePath(product)}`, name: product.en }],
    basePriceUsd: cents(product.variants[0]!.priceCents),
    basePriceLbp: null,
    variants: product.variants.map((v) => variantRecord(product, v)),
    productType: product.productType,
    stockTracking: product.stockTracking,
    sellsFromRecipe: product.sellsFromRecipe,
    availableServings: product.availableServings,
    hasModifiers: product.optionGroupKeys.length > 0,
    uomAbbreviation: product.uom,
    uomDecimalPrecision: product.uomDecimals,
    status: "active",
    classification: "sellable",
  };
}

export function productDetails(product: DemoProduct, baseUrl: string): ProductDetails {
  const sizes = product.variants.length > 1 ? `Comes in ${product.variants.map((v) => v.attributes.Size).join(", ")}.` : null;
  return { ...productRecord(product, baseUrl), description: sizes };
}

export function inStock(product: DemoProduct): boolean {
  if (product.stockTracking === "not_tracked") return true;
  if (product.sellsFromRecipe) return product.availableServings === null || product.availableServings > 0;
  return product.variants.some((v) => (v.stock ?? 0) > 0);
}

export function folded(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();
}

/** Whether a search finds the product: in any of its three names, its slug, or a variant's SKU or barcode. */
export function matches(product: DemoProduct, needle: string): boolean {
  if (needle === "") return true;
  const texts = [product.en, product.fr, product.ar, product.slug];
  for (const v of product.variants) texts.push(v.sku, v.barcode ?? "", v.pluCode ?? "");
  return texts.some((t) => folded(t).includes(needle));
}

function encodeCursor(position: number): string {
  return Buffer.from(JSON.stringify({ after: position })).toString("base64url");
}

/** The listing position a cursor stands after, or null when it is not one this server made. */
export function decodeCursor(cursor: string): number | null {
  try {
    const parsed = JSON.parse(Buffer.from(cursor, "base64url").toString("utf8")) as { after?: unknown };
    return Number.isInteger(parsed.after) && (parsed.after as number) >= 0 ? (parsed.after as number) : null;
  } catch {
    return null;
  }
}

export const pageLimit = { default: 50, max: 500 };

/**
 * One page of the catalogue, in listing order. Keyset pages continue after
 * the cursor's position; numbered pages (`page`) count from 1. A cursor
 * that is not one of this server's fails, never restarts from the top.
 */
export function listCatalogue(
  catalogue: DemoCatalogue,
  settings: TillSettingsFixture,
  input: CatalogueListInput,
  baseUrl: string,
): CataloguePage | "bad-cursor" {
  const limit = Math.min(input.limit ?? pageLimit.default, pageLimit.max);
  const needle = folded((input.search ?? "").trim());
  const ids = input.ids ? new Set(input.ids) : null;
  const wanted = (p: DemoProduct) =>
    sells(settings, p) &&
    (ids === null || ids.has(p.id)) &&
    (input.category == null || input.category === p.category) &&
    (!input.onlyInStock || inStock(p)) &&
    input.status !== "archived" &&
    matches(p, needle);
  const found = catalogue.sorted.filter(wanted);
  let start = 0;
  if (input.cursor) {
    const after = decodeCursor(input.cursor);
    if (after === null) return "bad-cursor";
    start = found.findIndex((p) => catalogue.sortPosition.get(p.id)! > after);
    if (start < 0) start = found.length;
  } else if (input.page !== undefined) {
    start = (input.page - 1) * limit;
  }
  const items = found.slice(start, start + limit);
  const last = items[items.length - 1];
  const more = start + items.length < found.length;
  return {
    items: items.map((p) => productRecord(p, baseUrl)),
    nextCursor: more && last ? encodeCursor(catalogue.sortPosition.get(last.id)!) : null,
    total: found.length,
  };
}

export function modifierGroupsOf(product: DemoProduct): ModifierGroup[] {
  return product.optionGroupKeys.map((key) => {
    const group = optionGroups.find((g) => g.key === key)!;
    return {
      modifierGroupId: `mgr_${key}`,
      groupName: group.en,
      groupNameAr: group.ar,
      groupNameFr: group.fr,
      selectionType: group.selectionType,
      minSelections: group.minSelections,
      maxSelections: group.maxSelections,
      isRequired: group.isRequired,
      options: group.options.map((o, i) => ({
        id: `mop_${key}_${i + 1}`,
        name: o.en,
        nameAr: o.ar,
        nameFr: o.fr,
        priceAdjustmentUsd: o.price.toFixed(2),
        priceAdjustmentLbp: null,
        isDefault: o.isDefault ?? false,
        sortOrder: i + 1,
      })),
    };
  });
}

function variantLabel(v: DemoVariant): string | null {
  const values = Object.values(v.attributes);
  return values.length ? values.join(" / ") : null;
}

export function dealRecord(deal: DemoDeal, catalogue: DemoCatalogue, baseUrl: string): Deal {
  const name = (variantId: string) => catalogue.byVariantId.get(variantId)!;
  return {
    id: deal.id,
    name: deal.name.en,
    priceUsd: cents(deal.priceCents),
    imageKey: null,
    items: deal.items.map((i) => ({ quantity: i.quantity, productName: name(i.variantId).product.en })),
    slots: deal.slots.map((s) => ({
      id: s.id,
      name: s.name.en,
      pickQuantity: s.pickQuantity,
      options: s.variantIds.map((id) => {
        const { product, variant } = name(id);
        return {
          variantId: id,
          productId: product.id,
          productName: product.en,
          variantLabel: variantLabel(variant),
          sku: variant.sku,
          images: [{ url: `${baseUrl}${productImagePath(product)}`, name: product.en }],
        };
      }),
    })),
  };
}

function unitResult(product: DemoProduct, variant: DemoVariant, pack: DemoPack | null = null): LookupResult {
  return {
    variantId: variant.id,
    sku: variant.sku,
    attributes: { ...variant.attributes },
    priceUsd: cents(pack ? pack.priceCents : variant.priceCents),
    productId: product.id,
    productName: product.en,
    productStatus: "active",
    productType: product.productType,
    uomAbbreviation: pack ? pack.name.en : product.uom,
    packConfigId: pack?.packConfigId ?? null,
    packName: pack?.name.en ?? null,
    packUnitsPerPack: pack?.unitsPerPack ?? null,
    bundleId: null,
    bundleName: null,
    hasModifiers: product.optionGroupKeys.length > 0,
    scaleLabel: null,
    gs1: null,
  };
}

function dealResult(deal: DemoDeal): LookupResult {
  return {
    variantId: null,
    sku: null,
    attributes: {},
    priceUsd: cents(deal.priceCents),
    productId: null,
    productName: deal.name.en,
    productStatus: null,
    productType: null,
    uomAbbreviation: null,
    packConfigId: null,
    packName: null,
    packUnitsPerPack: null,
    bundleId: deal.id,
    bundleName: deal.name.en,
    hasModifiers: false,
    scaleLabel: null,
    gs1: null,
  };
}

/** A code as it stands: a unit's SKU, barcode or PLU, an older barcode, a pack or a deal. */
function plainLookup(catalogue: DemoCatalogue, settings: TillSettingsFixture, code: string): LookupResult | null {
  const unit = catalogue.byCode.get(code) ?? catalogue.byExtraCode.get(code);
  if (unit && sells(settings, unit.product)) return unitResult(unit.product, unit.variant);
  const pack = catalogue.packByBarcode.get(code);
  if (pack && sells(settings, pack.product)) return unitResult(pack.product, pack.variant, pack.pack);
  const deal = catalogue.dealByBarcode.get(code);
  if (deal && settings.departments === null) return dealResult(deal);
  return null;
}

function scaleLabelLookup(catalogue: DemoCatalogue, settings: TillSettingsFixture, code: string): LookupResult | null {
  const label = readScaleLabel(code, demoScaleLabelFormats);
  if (!label) return null;
  // Weighed goods are filed under their PLU; an item code names the good whose PLU it is, leading zeros aside.
  const hit = catalogue.byCode.get(label.itemCode.replace(/^0+/, ""));
  if (!hit || hit.product.productType !== "weighted" || !sells(settings, hit.product)) return null;
  const { product: p, variant: v } = hit;
  if (!v.pluCode || !samePlu(v.pluCode, label.itemCode)) return null;
  const result = unitResult(p, v);
  if (label.kind === "weight") {
    const quantity = label.value;
    return {
      ...result,
      priceUsd: cents(Math.round(v.priceCents * Number(quantity))),
      scaleLabel: { kind: "weight", value: label.value, quantity },
    };
  }
  const quantity = weightFromPrice(toCents(label.value), v.priceCents);
  if (quantity === null) return null;
  return { ...result, scaleLabel: { kind: "price", value: label.value, quantity } };
}

/** What a scanned or typed code is, or null when the business sells nothing by it. */
export function lookupCode(
  catalogue: DemoCatalogue,
  settings: TillSettingsFixture,
  sku: string,
  scaleLabels: boolean,
  today = new Date(),
): LookupResult | null {
  const code = sku.trim();
  const gs1 = readGs1(code, today);
  if (gs1) {
    for (const candidate of gs1.candidates) {
      const hit = plainLookup(catalogue, settings, candidate);
      if (!hit) continue;
      const expired = gs1.expiry !== null && gs1.expiry < today.toISOString().slice(0, 10);
      return {
        ...hit,
        gs1: {
          gtin: gs1.gtin,
          expiry: gs1.expiry,
          lot: gs1.lot,
          serial: gs1.serial,
          expired,
          blocked: expired && settings.expiredStock === "block",
        },
      };
    }
    return null;
  }
  return plainLookup(catalogue, settings, code) ?? (scaleLabels ? scaleLabelLookup(catalogue, settings, code) : null);
}
