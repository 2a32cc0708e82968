// Whether the till may offer a product: stock it does not track, a recipe
// that can still be made, servings left, or some stock in one of its variants.
import type { CatalogProduct } from "../offline/records";

export function variantsOf(product: CatalogProduct): Record<string, unknown>[] {
  return Array.isArray(product.variants)
    ? product.variants.filter((v): v is Record<string, unknown> => typeof v === "object" && v !== null)
    : [];
}

function isPositive(value: unknown): boolean {
  return typeof value === "number" && value > 0;
}

export function isInStock(product: CatalogProduct): boolean {
  if (product.stockTracking === "not_tracked") return true;
  const servings = product.availableServings;
  if (product.sellsFromRecipe === true && (servings === undefined || servings === null || isPositive(servings))) return true;
  if (isPositive(servings)) return true;
  const stock = variantsOf(product).reduce((sum, v) => sum + (typeof v.availableStock === "number" ? v.availableStock : 0), 0);
  return stock > 0;
}
