// The catalogue's listing order and its derived columns. Every till sorts the
// product grid the same way whatever the device's locale: by a key folded
// from the product's name, compared as a plain string, so SQL and memory
// agree. The folding table is built once per page load, on first use.
import { isInStock, variantsOf } from "../till-core/stock";
import type { CatalogFilter, CatalogProduct, ListingKey } from "./records";

const ALPHABET_RANGES: readonly (readonly [number, number])[] = [
  [32, 126],
  [160, 8191],
  [8192, 11263],
  [12288, 12543],
  [64256, 65023],
  [65136, 65519],
  [127744, 129791],
];

const LISTING_SCHEME = "r2";
/** Separates the searchable fields so that no search spans two of them. */
const FIELD_SEPARATOR = "\u0001";

interface FoldTable {
  collator: Intl.Collator;
  weights: Map<string, number>;
  expansions: Map<string, string>;
  ignorable: Set<string>;
  version: string;
}

let table: FoldTable | null = null;

function fnv1a(text: string, offset = 2166136261): number {
  let hash = offset >>> 0;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

function buildTable(): FoldTable {
  const collator = new Intl.Collator("en-US", { sensitivity: "base", numeric: false });
  const alphabet: string[] = [];
  for (const [from, to] of ALPHABET_RANGES) for (let cp = from; cp <= to; cp++) alphabet.push(String.fromCodePoint(cp));
  const ignorable = new Set(alphabet.filter((ch) => collator.compare(ch, "") === 0));
  const pairs: string[] = [];
  for (let a = 97; a <= 122; a++) for (let b = 97; b <= 122; b++) pairs.push(String.fromCharCode(a, b));
  pairs.sort(collator.compare);

  const expansions = new Map<string, string>();
  const weighted: string[] = [];
  for (const ch of alphabet) {
    if (ignorable.has(ch)) continue;
    const expansion = expansionOf(ch, collator, ignorable, pairs);
    if (expansion === null) weighted.push(ch);
    else expansions.set(ch, expansion);
  }
  weighted.sort(collator.compare);
  const weights = new Map<string, number>();
  let weight = 0;
  let versionText = "";
  weighted.forEach((ch, i) => {
    if (i > 0 && collator.compare(ch, weighted[i - 1]!) !== 0) weight++;
    weights.set(ch, weight);
    versionText += `${ch}${weight};`;
  });
  for (const [ch, expansion] of expansions) versionText += `${ch}=${expansion};`;
  return { collator, weights, expansions, ignorable, version: `k1-${fnv1a(versionText).toString(16)}` };
}

function expansionOf(ch: string, collator: Intl.Collator, ignorable: Set<string>, pairs: string[]): string | null {
  const decomposed = ch.normalize("NFKD");
  if (decomposed.length > 1 && collator.compare(decomposed, ch) === 0) {
    const meaningful = [...decomposed].filter((part) => !ignorable.has(part) && collator.compare(part, "") !== 0);
    if (meaningful.length > 1) return decomposed;
  }
  let low = 0;
  let high = pairs.length - 1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    const order = collator.compare(ch, pairs[middle]!);
    if (order === 0) return pairs[middle]!;
    if (order < 0) high = middle - 1;
    else low = middle + 1;
  }
  return null;
}

function foldTable(): FoldTable {
  table ??= buildTable();
  return table;
}

function foldInto(text: string, fold: FoldTable, out: string[], depth: number): void {
  for (const ch of text) {
    const weight = fold.weights.get(ch);
    if (weight !== undefined) {
      out.push(String.fromCharCode(256 + Math.floor(weight / 128), 256 + (weight % 128)));
    } else if (fold.ignorable.has(ch)) {
      continue;
    } else if (fold.expansions.has(ch) && depth < 4) {
      foldInto(fold.expansions.get(ch)!, fold, out, depth + 1);
    } else if (fold.collator.compare(ch, "") === 0) {
      fold.ignorable.add(ch);
    } else {
      const cp = ch.codePointAt(0)!;
      out.push(String.fromCharCode(768, 256 + ((cp >> 14) & 127), 256 + ((cp >> 7) & 127), 256 + (cp & 127)));
    }
  }
}

/** The folded key of a name: case- and accent-blind, the same on every till. */
export function catalogueSortKey(text: string): string {
  const out: string[] = [];
  foldInto(text, foldTable(), out, 0);
  return out.join("");
}

/** The version stored beside the catalogue: the scheme and the folding's hash. */
export function listingVersion(): string {
  return `${LISTING_SCHEME}-${foldTable().version}`;
}

export function isListingScheme(version: string | null | undefined): boolean {
  return typeof version === "string" && version.startsWith(`${LISTING_SCHEME}-`);
}

function lowerText(value: unknown): string | null {
  return typeof value === "string" ? value.toLowerCase() : null;
}

export interface ListingColumns {
  sortKey: string;
  inStock: boolean;
  searchText: string;
}

export function productListingColumns(product: CatalogProduct): ListingColumns {
  const name = String(product.name ?? "");
  const fields = [name.toLowerCase()];
  const slug = lowerText(product.slug);
  if (slug !== null) fields.push(slug);
  for (const variant of variantsOf(product)) {
    const sku = lowerText(variant.sku);
    if (sku !== null) fields.push(sku);
  }
  return { sortKey: catalogueSortKey(name), inStock: isInStock(product), searchText: fields.join(FIELD_SEPARATOR) };
}

/** The text the plain catalogue search looks in. */
export function productSearchBlob(product: CatalogProduct): string {
  const skus = variantsOf(product)
    .map((v) => lowerText(v.sku))
    .filter((sku): sku is string => sku !== null);
  return `${String(product.name ?? "")} ${typeof product.slug === "string" ? product.slug : ""} ${skus.join(" ")}`.toLowerCase();
}

/** The search as the store looks for it. */
export function searchNeedle(search: string | null | undefined): string {
  return (search ?? "").trim().toLowerCase();
}

/** SQLite compares text byte by byte in UTF-8, which is code-point order. */
export function compareBinary(a: string, b: string): number {
  const left = [...a];
  const right = [...b];
  for (let i = 0; i < Math.min(left.length, right.length); i++) {
    const difference = left[i]!.codePointAt(0)! - right[i]!.codePointAt(0)!;
    if (difference !== 0) return difference;
  }
  return left.length - right.length;
}

export function compareListingKeys(a: ListingKey, b: ListingKey): number {
  return compareBinary(a.sortKey, b.sortKey) || compareBinary(a.id, b.id);
}

interface Listed {
  product: CatalogProduct;
  key: ListingKey;
}

function sortedListing(products: CatalogProduct[]): Listed[] {
  return products
    .map((product) => ({ product, key: { sortKey: catalogueSortKey(String(product.name ?? "")), id: String(product.id) } }))
    .sort((a, b) => compareListingKeys(a.key, b.key));
}

function matchesFilter(product: CatalogProduct, filter: CatalogFilter, needle: string): boolean {
  if (filter.category != null && product.category !== filter.category) return false;
  if (filter.onlyInStock && !isInStock(product)) return false;
  return needle === "" || productListingColumns(product).searchText.includes(needle);
}

function cut(limit: number | undefined): number {
  return limit === undefined ? Infinity : Math.max(0, Math.floor(limit));
}

/** Sorts products into listing order, drops those out of stock when asked, and cuts. */
export function sortAndCut(products: CatalogProduct[], onlyInStock: boolean, limit?: number): CatalogProduct[] {
  const kept = onlyInStock ? products.filter(isInStock) : products;
  return sortedListing(kept)
    .slice(0, cut(limit))
    .map((entry) => entry.product);
}

/** The listing computed over products in memory; its order equals the SQL order. */
export function listInMemory(products: CatalogProduct[], filter: CatalogFilter, limit?: number): CatalogProduct[] {
  const needle = searchNeedle(filter.search);
  return sortAndCut(
    products.filter((product) => matchesFilter(product, filter, needle)),
    false,
    limit,
  );
}

/** One keyset page over products in memory. */
export function pageInMemory(
  products: CatalogProduct[],
  filter: CatalogFilter,
  limit: number,
  after?: ListingKey | null,
): { items: CatalogProduct[]; next: ListingKey | null } {
  const needle = searchNeedle(filter.search);
  const size = Math.max(1, Math.floor(limit));
  const listed = sortedListing(products.filter((product) => matchesFilter(product, filter, needle))).filter(
    (entry) => !after || compareListingKeys(entry.key, after) > 0,
  );
  const page = listed.slice(0, size);
  const last = page[page.length - 1];
  return { items: page.map((entry) => entry.product), next: listed.length > size && last ? last.key : null };
}
