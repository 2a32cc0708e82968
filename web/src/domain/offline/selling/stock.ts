// Lowering the cached stock after a sale rung offline, so that the till does
// not go on offering what it has just sold. One update at a time, behind any
// earlier one; a failure only leaves the cache as it was.
import { refreshSoldProducts } from "../catalogue-index";
import type { CatalogProduct, LocalCartLine } from "../records";
import type { SaleContext } from "../sale-context";
import { offlineStore } from "../store";

let queue: Promise<void> = Promise.resolve();

function soldUnits(lines: readonly LocalCartLine[]): Map<string, number> {
  const units = new Map<string, number>();
  for (const line of lines) {
    const perPack = line.packUnitsPerPack && line.packUnitsPerPack > 0 ? line.packUnitsPerPack : 1;
    units.set(line.variantId, (units.get(line.variantId) ?? 0) + line.quantity * perPack);
  }
  return units;
}

async function lower(context: SaleContext, lines: readonly LocalCartLine[]): Promise<void> {
  const units = soldUnits(lines);
  const productIds = new Set(lines.map((line) => line.productId));
  const store = await offlineStore();
  const changed: CatalogProduct[] = [];
  for (const id of productIds) {
    const product = await store.getProduct(context.businessId, id);
    if (!product || product.stockTracking !== "tracked") continue;
    const variants = (product.variants ?? []).map((variant) => {
      const sold = variant.id ? units.get(variant.id) : undefined;
      if (sold === undefined || typeof variant.availableStock !== "number") return variant;
      return { ...variant, availableStock: Math.max(0, variant.availableStock - sold) };
    });
    changed.push({ ...product, variants });
  }
  if (changed.length === 0) return;
  await store.patchCatalog(context.businessId, changed, []);
  refreshSoldProducts(context.businessId, changed);
}

export function lowerCachedStock(context: SaleContext, lines: readonly LocalCartLine[]): Promise<void> {
  queue = queue.then(() => lower(context, lines)).catch(() => undefined);
  return queue;
}
