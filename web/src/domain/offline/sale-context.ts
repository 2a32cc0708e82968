// The sale context the till answers a call with while the server is out of
// reach: the sale snapshot restricted to what the call and the stored basket
// ring, the products their codes and variants find, and an index from code
// and variant id to product. The store looks the codes up itself where it
// can; otherwise the in-memory catalogue index answers, with the whole
// snapshot.
import { gs1Candidates, parseGs1 } from "../../../../contract/rules/gs1";
import { DEFAULT_SCALE_LABEL_FORMAT, pluMatches, readScaleLabel, type ScaleLabelFormat } from "../till-core/scale-labels";
import { catalogueIndex } from "./catalogue-index";
import type { CatalogLookup, CatalogProduct, SaleSnapshot, SaleSnapshotRequest, VariantRef } from "./records";
import { saleSnapshotFor, wholeSaleSnapshot } from "./sale-snapshot";
import { offlineStore } from "./store";

type Pack = NonNullable<SaleSnapshot["packs"]>[number];

export interface SaleContextHints {
  variantIds?: readonly string[];
  scan?: { sku: string; scaleLabels?: boolean };
}

export interface SaleContext {
  businessId: string;
  registerId: string;
  cashierId: string;
  snapshot: SaleSnapshot;
  products: CatalogProduct[];
  index: {
    byCode: Record<string, VariantRef>;
    byVariantId: Record<string, VariantRef>;
    packByBarcode: Record<string, Pack>;
    weighedByItemCode: Record<string, VariantRef | null>;
  };
}

function variantIdsOf(products: readonly CatalogProduct[]): string[] {
  return products.flatMap((p) => (p.variants ?? []).map((v) => v?.id).filter((id): id is string => typeof id === "string"));
}

function scannedCodes(scan: SaleContextHints["scan"], now: number): string[] {
  const code = scan?.sku.trim() ?? "";
  if (code === "") return [];
  const gs1 = parseGs1(code, new Date(now).getFullYear());
  return [...new Set([code, ...(gs1 ? gs1Candidates(gs1, code) : [])])];
}

function scaleFormats(snapshot: SaleSnapshot): ScaleLabelFormat[] {
  const formats = snapshot.scaleLabels;
  return Array.isArray(formats) && formats.length > 0 ? (formats as ScaleLabelFormat[]) : [DEFAULT_SCALE_LABEL_FORMAT];
}

async function snapshotFor(businessId: string, request: SaleSnapshotRequest) {
  const restricted = await saleSnapshotFor(businessId, request);
  if (restricted !== "whole") return { snapshot: restricted?.snapshot ?? null, restricted: true };
  return { snapshot: (await wholeSaleSnapshot(businessId))?.snapshot ?? null, restricted: false };
}

/** The lookup from the in-memory index, for a store that cannot look codes up. */
async function lookupInMemory(businessId: string, codes: string[], variantIds: string[], itemCode: string | null) {
  const memory = await catalogueIndex(businessId);
  if (!memory) return null;
  const found = new Map<string, CatalogProduct>();
  const keep = (ref: VariantRef | undefined) => {
    const product = ref && memory.productsById.get(ref.productId);
    if (product) found.set(ref.productId, product);
    return ref;
  };
  const pick = (keys: string[], map: Map<string, VariantRef>) =>
    Object.fromEntries(keys.flatMap((key) => (keep(map.get(key)) ? [[key, map.get(key)!]] : [])));
  const weighed: CatalogLookup["weighedByItemCode"] = {};
  if (itemCode !== null) {
    const matches = memory.products
      .filter((p) => p.productType === "weighted")
      .flatMap((p) =>
        (p.variants ?? [])
          .filter((v) => typeof v.id === "string" && pluMatches(itemCode, v.pluCode))
          .map((v) => ({ productId: String(p.id), variantId: v.id! })),
      );
    // Two products answering one item code is no match: the scale cannot tell them apart.
    weighed[itemCode] = matches.length === 1 ? keep(matches[0])! : null;
  }
  const lookup: CatalogLookup = {
    products: [],
    byCode: pick(codes, memory.index.byCode),
    byVariantId: pick(variantIds, memory.index.byVariantId),
    weighedByItemCode: weighed,
  };
  lookup.products = [...found.values()];
  return { lookup, snapshot: memory.snapshot };
}

/** The context of one locally answered call; null when no valid sale snapshot is stored. */
export async function saleContext(
  businessId: string,
  registerId: string,
  cashierId: string,
  hints: SaleContextHints,
  now = Date.now(),
): Promise<SaleContext | null> {
  const store = await offlineStore();
  const basket = await store.getLocalCart(businessId, registerId, cashierId).catch(() => null);
  const basketVariants = (Array.isArray(basket?.lines) ? (basket.lines as { variantId?: unknown }[]) : [])
    .map((line) => line?.variantId)
    .filter((id): id is string => typeof id === "string");
  const variantIds = new Set([...(hints.variantIds ?? []), ...basketVariants]);
  const codes = scannedCodes(hints.scan, now);

  const first = await snapshotFor(businessId, { variantIds: [...variantIds], packBarcodes: codes });
  if (!first.snapshot) return null;
  let snapshot = first.snapshot;
  const packByBarcode: Record<string, Pack> = {};
  for (const pack of snapshot.packs ?? []) {
    const code = pack?.barcode;
    if (typeof code !== "string" || !codes.includes(code) || code in packByBarcode) continue;
    packByBarcode[code] = pack;
    variantIds.add(pack.variantId);
  }
  const formats = scaleFormats(snapshot);
  const itemCode = hints.scan?.scaleLabels ? (codes.map((code) => readScaleLabel(code, formats)).find(Boolean)?.itemCode ?? null) : null;

  let lookup = await store.lookupCatalog(businessId, { codes, variantIds: [...variantIds], itemCodes: itemCode ? [itemCode] : [] });
  let restricted = first.restricted;
  if (!lookup) {
    const memory = await lookupInMemory(businessId, codes, [...variantIds], itemCode);
    if (!memory) return null;
    ({ lookup } = memory);
    snapshot = memory.snapshot;
    restricted = false;
  }

  const byVariantId = { ...lookup.byVariantId };
  for (const product of lookup.products) {
    for (const id of variantIdsOf([product])) byVariantId[id] ??= { productId: String(product.id), variantId: id };
  }
  if (restricted) {
    const again = await snapshotFor(businessId, {
      variantIds: [...new Set([...variantIds, ...variantIdsOf(lookup.products)])],
      productIds: lookup.products.map((p) => String(p.id)),
      packBarcodes: codes,
    });
    if (!again.snapshot) return null;
    snapshot = again.snapshot;
  }
  return {
    businessId,
    registerId,
    cashierId,
    snapshot,
    products: lookup.products,
    index: { byCode: lookup.byCode, byVariantId, packByBarcode, weighedByItemCode: lookup.weighedByItemCode },
  };
}
