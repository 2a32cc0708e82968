// The product lookup field of the stock screens: a typed or scanned text is
// first asked for as a code, then searched for by name among the products
// that track stock, and comes out as one product, a choice, or nothing.
// Either answer's failure counts as no match, so a lookup never adds a
// product it was not sure of.
import type { CatalogueListInput, CatalogueProduct, LookupResult } from "../../../../contract/server";
import type { PickedProduct } from "./quick-stock";

export const LOOKUP_SEARCH_LIMIT = 20;

/** A product found by name; its name carries the variant's attributes when the product has several variants. */
export type LookupCandidate = PickedProduct;

export type LookupOutcome =
  | { kind: "picked"; product: PickedProduct }
  | { kind: "choose"; query: string; candidates: LookupCandidate[] }
  | { kind: "none"; query: string };

/** What a code answer picks: any match but a deal. */
export function pickedFromCode(answer: LookupResult | null): PickedProduct | null {
  if (!answer || answer.variantId === null) return null;
  return { variantId: answer.variantId, sku: answer.sku ?? "", productName: answer.productName };
}

export function lookupSearchInput(query: string): CatalogueListInput {
  return { paging: "keyset", limit: LOOKUP_SEARCH_LIMIT, search: query, includeStock: true, status: "active" };
}

/** Every variant of the products that track stock, in the list's order. */
export function searchCandidates(products: readonly CatalogueProduct[]): LookupCandidate[] {
  return products
    .filter((product) => product.stockTracking === "tracked")
    .flatMap((product) =>
      product.variants.map((variant) => {
        const attributes = Object.values(variant.attributes).join(" / ");
        const name = product.variants.length > 1 && attributes !== "" ? `${product.name} (${attributes})` : product.name;
        return { variantId: variant.id, sku: variant.sku, productName: name };
      }),
    );
}

export function searchOutcome(query: string, candidates: readonly LookupCandidate[]): LookupOutcome {
  if (candidates.length === 1) {
    const [only] = candidates as [LookupCandidate];
    return { kind: "picked", product: only };
  }
  return candidates.length === 0 ? { kind: "none", query } : { kind: "choose", query, candidates: [...candidates] };
}

export interface LookupPorts {
  lookupCode: (sku: string) => Promise<LookupResult | null>;
  searchCatalogue: (input: CatalogueListInput) => Promise<{ items: CatalogueProduct[] }>;
}

/** Looks up what was submitted; null when the trimmed text is empty and nothing is asked. */
export async function lookUpProduct(typed: string, ports: LookupPorts): Promise<LookupOutcome | null> {
  const query = typed.trim();
  if (query === "") return null;
  const byCode = pickedFromCode(await ports.lookupCode(query).catch(() => null));
  if (byCode) return { kind: "picked", product: byCode };
  try {
    const page = await ports.searchCatalogue(lookupSearchInput(query));
    return searchOutcome(query, searchCandidates(page.items));
  } catch {
    return { kind: "none", query };
  }
}

/** The highlighted candidate after ArrowDown (+1) or ArrowUp (-1), wrapping at either end. */
export function moveHighlight(index: number, count: number, step: 1 | -1): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}

/**
 * Numbers the lookups so that only the newest one's answer is shown: an
 * older lookup still running when a newer one starts must not replace its
 * list when it ends.
 */
export function lookupTurns(): { start: () => number; isLatest: (turn: number) => boolean } {
  let latest = 0;
  return { start: () => ++latest, isLatest: (turn) => turn === latest };
}
