// The in-memory catalogue index: scan codes and variant ids resolved over the
// whole cached catalogue in memory, for when the store cannot look codes up
// itself (the fallback store, or while the SQL listing is not ready). One
// index is kept, of one business, rebuilt when the catalogue's meta or the
// generation moves on; a build under way is shared by everyone who asks.
import type { CatalogProduct, CatalogVariant, SaleSnapshot, VariantRef } from "./records";
import { offlineStore } from "./store";
import { wholeSaleSnapshot } from "./sale-snapshot";

type Pack = NonNullable<SaleSnapshot["packs"]>[number];

export interface CatalogueIndex {
  businessId: string;
  snapshot: SaleSnapshot;
  /** In listing order. */
  products: CatalogProduct[];
  /** The index refers to products by id: swapping one here repoints every entry. */
  productsById: Map<string, CatalogProduct>;
  index: {
    byCode: Map<string, VariantRef>;
    byVariantId: Map<string, VariantRef>;
    packByBarcode: Map<string, Pack>;
  };
}

interface Built {
  businessId: string;
  generation: number;
  metaKey: string;
  index: CatalogueIndex | null;
}

let generation = 0;
let built: Built | null = null;
let building: { businessId: string; generation: number; done: Promise<CatalogueIndex | null> } | null = null;

function variantsOf(product: CatalogProduct): CatalogVariant[] {
  return Array.isArray(product.variants) ? product.variants.filter((v) => typeof v === "object" && v !== null) : [];
}

function codeText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** The index over products in listing order; the first product to claim a code keeps it. */
export function indexProducts(products: readonly CatalogProduct[], snapshot: SaleSnapshot): CatalogueIndex["index"] {
  const byCode = new Map<string, VariantRef>();
  const byVariantId = new Map<string, VariantRef>();
  const claim = (code: unknown, ref: VariantRef) => {
    const text = codeText(code);
    if (text !== null && !byCode.has(text)) byCode.set(text, ref);
  };
  for (const product of products) {
    for (const variant of variantsOf(product)) {
      const variantId = codeText(variant.id);
      if (variantId === null) continue;
      const ref = { productId: String(product.id), variantId };
      if (!byVariantId.has(variantId)) byVariantId.set(variantId, ref);
      claim(variant.sku, ref);
      claim(variant.barcode, ref);
      claim(variant.pluCode, ref);
    }
  }
  // Extra barcodes come after every main code, so they never take one.
  for (const product of products) {
    for (const variant of variantsOf(product)) {
      const variantId = codeText(variant.id);
      if (variantId === null || !Array.isArray(variant.extraBarcodes)) continue;
      for (const code of variant.extraBarcodes) claim(code, { productId: String(product.id), variantId });
    }
  }
  const packByBarcode = new Map<string, Pack>();
  for (const pack of Array.isArray(snapshot.packs) ? snapshot.packs : []) {
    const code = codeText(pack?.barcode);
    if (code !== null && !packByBarcode.has(code)) packByBarcode.set(code, pack);
  }
  return { byCode, byVariantId, packByBarcode };
}

async function metaKeyOf(businessId: string): Promise<string> {
  const meta = await (await offlineStore()).getCatalogMeta();
  return meta && meta.businessId === businessId ? `${meta.syncedAt}:${meta.count}` : "none";
}

async function build(businessId: string): Promise<CatalogueIndex | null> {
  const whole = await wholeSaleSnapshot(businessId);
  if (!whole) return null;
  const products = await (await offlineStore()).readCatalog({ businessId });
  return {
    businessId,
    snapshot: whole.snapshot,
    products,
    productsById: new Map(products.map((product) => [String(product.id), product])),
    index: indexProducts(products, whole.snapshot),
  };
}

/** The index of a business, built when missing or out of date; null without a valid sale snapshot. */
export async function catalogueIndex(businessId: string): Promise<CatalogueIndex | null> {
  const metaKey = await metaKeyOf(businessId);
  const asked = generation;
  if (built && built.businessId === businessId && built.generation === asked && built.metaKey === metaKey) return built.index;
  if (building && building.businessId === businessId && building.generation === asked) return building.done;
  const done = build(businessId).finally(() => {
    if (building?.done === done) building = null;
  });
  building = { businessId, generation: asked, done };
  const index = await done;
  // An invalidation that came meanwhile makes this build stale: keep it for no one.
  if (generation === asked) built = { businessId, generation: asked, metaKey, index };
  return index;
}

/**
 * Forgets the index (and the whole snapshot it held) after the catalogue or
 * the snapshot changed. When the store cannot look codes up, the next index
 * is built at once in the background, so the next scan does not wait for it.
 */
export function invalidateCatalogueIndex(businessId: string): void {
  generation++;
  built = null;
  void (async () => {
    const store = await offlineStore();
    if ((await store.lookupCatalog(businessId, {})) !== null) return;
    await catalogueIndex(businessId);
  })().catch(() => undefined);
}

function sameCodes(a: CatalogProduct, b: CatalogProduct): boolean {
  const codes = (product: CatalogProduct) =>
    JSON.stringify([product.name, variantsOf(product).map((v) => [v.id, v.sku, v.barcode, v.pluCode, v.extraBarcodes ?? []])]);
  return codes(a) === codes(b);
}

/**
 * After an offline sale lowered stock: swaps the changed products into the
 * index in place when nothing they are found by has changed, else invalidates.
 */
export function refreshSoldProducts(businessId: string, changed: readonly CatalogProduct[]): void {
  const current = built?.index;
  if (!current || current.businessId !== businessId || building) {
    invalidateCatalogueIndex(businessId);
    return;
  }
  const positions = new Map(current.products.map((product, i) => [String(product.id), i]));
  const swaps: [number, CatalogProduct][] = [];
  for (const product of changed) {
    const at = positions.get(String(product.id));
    if (at === undefined || !sameCodes(current.products[at]!, product)) {
      invalidateCatalogueIndex(businessId);
      return;
    }
    swaps.push([at, product]);
  }
  for (const [at, product] of swaps) {
    current.products[at] = product;
    current.productsById.set(String(product.id), product);
  }
}
