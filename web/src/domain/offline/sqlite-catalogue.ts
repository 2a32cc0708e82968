// The durable store's catalogue: `cached_products` with its listing columns,
// the "catalog" row of `cache_meta`, the grid's keyset pages and counts in
// SQL, and scan codes through `cached_product_codes`. Rows are written with
// ON CONFLICT … DO UPDATE so that the search and code triggers keep up.
import type { SqlValue } from "./sql";
import type {
  CatalogFilter,
  CatalogLookup,
  CatalogLookupRequest,
  CatalogMeta,
  CatalogPage,
  CatalogPageFilter,
  CatalogProduct,
  VariantRef,
} from "./records";
import {
  isListingScheme,
  listingVersion,
  pageInMemory,
  productListingColumns,
  productSearchBlob,
  searchNeedle,
  sortAndCut,
} from "./catalogue-listing";
import { blockCount, blockPage, evenBlocks } from "./catalogue-blocks";
import { BATCH_ROWS, chunks, countOf, insertBatches, listPlaceholders, parseJson, rowPlaceholders, run, selectRows } from "./sqlite-db";

const PRODUCT_COLUMNS = "id, business_id, name, category, search_blob, payload, sort_key, in_stock, search_text, crawl_id";
const PRODUCT_WIDTH = 10;
const UPDATED_COLUMNS =
  "business_id = excluded.business_id, name = excluded.name, category = excluded.category, " +
  "search_blob = excluded.search_blob, payload = excluded.payload, sort_key = excluded.sort_key, " +
  "in_stock = excluded.in_stock, search_text = excluded.search_text";
const LOOKUP_BATCH = 400;

// Listing readiness per business, the businesses whose stored listing was
// already looked at in this page load, and the one backfill that may run.
const readiness = new Map<string, boolean>();
const firstLooks = new Set<string>();
let backfilling: Promise<void> | null = null;

export function forgetListingMemos(): void {
  readiness.clear();
}

function productRow(businessId: string, product: CatalogProduct, crawlId: string | null): SqlValue[] {
  const columns = productListingColumns(product);
  return [
    String(product.id),
    businessId,
    String(product.name ?? ""),
    typeof product.category === "string" ? product.category : null,
    productSearchBlob(product),
    JSON.stringify(product),
    columns.sortKey,
    columns.inStock ? 1 : 0,
    columns.searchText,
    crawlId,
  ];
}

async function upsertProducts(businessId: string, products: CatalogProduct[], crawlId: string | null, keepCrawl: boolean) {
  const update = keepCrawl ? UPDATED_COLUMNS : `${UPDATED_COLUMNS}, crawl_id = excluded.crawl_id`;
  await insertBatches(
    `INSERT INTO cached_products (${PRODUCT_COLUMNS})`,
    `ON CONFLICT (id) DO UPDATE SET ${update}`,
    products.map((product) => productRow(businessId, product, crawlId)),
    PRODUCT_WIDTH,
  );
}

const UPSERT_META =
  "INSERT INTO cache_meta (entity, business_id, synced_at, row_count, watermark, listing_version) " +
  "VALUES ('catalog', $1, $2, COALESCE($3, (SELECT count(*) FROM cached_products WHERE business_id = $1)), $4, $5) " +
  "ON CONFLICT (entity) DO UPDATE SET business_id = excluded.business_id, synced_at = excluded.synced_at, " +
  "row_count = excluded.row_count, watermark = excluded.watermark, listing_version = excluded.listing_version";

export async function putCatalog(businessId: string, products: CatalogProduct[], watermark: string | null = null) {
  forgetListingMemos();
  await run("DELETE FROM cached_products");
  await upsertProducts(businessId, products, null, false);
  await run(UPSERT_META, [businessId, Date.now(), products.length, watermark, listingVersion()]);
  await evenBlocks(businessId);
}

export async function putCatalogPage(businessId: string, crawlId: string, products: CatalogProduct[]) {
  forgetListingMemos();
  await upsertProducts(businessId, products, crawlId, false);
}

export async function finishCatalogCrawl(businessId: string, crawlId: string, watermark: string | null = null) {
  forgetListingMemos();
  await run("DELETE FROM cached_products WHERE crawl_id IS NULL OR crawl_id <> $1", [crawlId]);
  await run(UPSERT_META, [businessId, Date.now(), null, watermark, listingVersion()]);
  await evenBlocks(businessId);
}

export async function patchCatalog(businessId: string, products: CatalogProduct[], removedIds: string[], watermark: string | null = null) {
  forgetListingMemos();
  await upsertProducts(businessId, products, null, true);
  for (const batch of chunks(removedIds, BATCH_ROWS)) {
    await run(`DELETE FROM cached_products WHERE business_id = $1 AND id IN (${listPlaceholders(batch.length, 2)})`, [
      businessId,
      ...batch,
    ]);
  }
  await run(
    "UPDATE cache_meta SET watermark = COALESCE($2, watermark), " +
      "row_count = (SELECT count(*) FROM cached_products WHERE business_id = $1) WHERE entity = 'catalog'",
    [businessId, watermark ?? null],
  );
}

function escapeLike(text: string): string {
  return text.replace(/[\\%_]/g, (ch) => `\\${ch}`);
}

function parsedProducts(rows: { payload: unknown }[]): CatalogProduct[] {
  return rows.map((row) => parseJson<CatalogProduct>(row.payload)).filter((p): p is CatalogProduct => p !== null && typeof p === "object");
}

export async function readCatalog(filter: CatalogFilter): Promise<CatalogProduct[]> {
  try {
    const values: SqlValue[] = [filter.businessId];
    let query = "SELECT payload FROM cached_products WHERE business_id = $1";
    if (filter.category != null) {
      values.push(filter.category);
      query += ` AND category = $${values.length}`;
    }
    const needle = searchNeedle(filter.search);
    if (needle !== "") {
      values.push(`%${escapeLike(needle)}%`);
      query += ` AND search_blob LIKE $${values.length} ESCAPE '\\'`;
    }
    return sortAndCut(parsedProducts(await selectRows(query, values)), filter.onlyInStock === true, filter.limit);
  } catch {
    return [];
  }
}

function whenIdle(task: () => void): void {
  const idle = (globalThis as { requestIdleCallback?: (fn: () => void, options?: { timeout: number }) => number }).requestIdleCallback;
  if (typeof idle === "function") idle(task, { timeout: 5000 });
  else setTimeout(task, 1000);
}

function startBackfill(businessId: string): void {
  if (backfilling) return;
  backfilling = backfillListing(businessId)
    .catch(() => undefined)
    .finally(() => {
      backfilling = null;
    });
}

async function storedListing(businessId: string): Promise<{ version: string | null; lacking: boolean }> {
  const meta = await selectRows<{ v: string | null }>(
    "SELECT listing_version AS v FROM cache_meta WHERE entity = 'catalog' AND business_id = $1",
    [businessId],
  );
  const lacking = await selectRows<{ n: number }>(
    "SELECT EXISTS (SELECT 1 FROM cached_products WHERE business_id = $1 AND sort_key IS NULL) AS n",
    [businessId],
  );
  return { version: meta[0]?.v ?? null, lacking: countOf(lacking) > 0 };
}

/** Whether the SQL listing of this business can be trusted; starts a backfill when not. */
export async function listingReady(businessId: string): Promise<boolean> {
  if (readiness.get(businessId) === true) return true;
  const stored = await storedListing(businessId);
  const current = listingVersion();
  let ready: boolean;
  if (!firstLooks.has(businessId) && isListingScheme(stored.version)) {
    // An older fold of the same scheme still sorts sensibly: use it now and
    // re-fold when the page is idle, so an update never blocks the first screen.
    firstLooks.add(businessId);
    ready = !stored.lacking;
    if (stored.version !== current) {
      whenIdle(() => {
        readiness.delete(businessId);
        startBackfill(businessId);
      });
    }
  } else {
    ready = stored.version === current && !stored.lacking;
  }
  readiness.set(businessId, ready);
  if (!ready) startBackfill(businessId);
  return ready;
}

/** Computes the listing columns of rows written by an older fold, or without any. */
export async function backfillListing(businessId: string): Promise<void> {
  const current = listingVersion();
  const { version } = await storedListing(businessId);
  const onlyMissing = version === current ? " AND sort_key IS NULL" : "";
  let after: string | null = null;
  for (;;) {
    const rows: { id: string; name: string; payload: string }[] = await selectRows(
      `SELECT id, name, payload FROM cached_products WHERE business_id = $1 AND ($2 IS NULL OR id > $2)${onlyMissing} ` +
        `ORDER BY id LIMIT ${BATCH_ROWS}`,
      [businessId, after],
    );
    if (rows.length === 0) break;
    const values = rows.flatMap((row) => {
      const product = parseJson<CatalogProduct>(row.payload) ?? { id: row.id, name: row.name };
      const columns = productListingColumns(product);
      return [row.id, row.payload, columns.sortKey, columns.inStock ? 1 : 0, columns.searchText];
    });
    // Matching the payload too leaves a row rewritten meanwhile with its newer values.
    await run(
      "UPDATE cached_products SET sort_key = v.sort_key, in_stock = v.in_stock, search_text = v.search_text " +
        "FROM (SELECT column1 AS id, column2 AS payload, column3 AS sort_key, column4 AS in_stock, column5 AS search_text " +
        `FROM (VALUES ${rowPlaceholders(rows.length, 5)})) AS v ` +
        "WHERE cached_products.id = v.id AND cached_products.payload = v.payload",
      values,
    );
    after = rows[rows.length - 1]!.id;
    if (rows.length < BATCH_ROWS) break;
  }
  await run(
    "UPDATE cache_meta SET listing_version = $1 WHERE entity = 'catalog' AND business_id = $2 " +
      "AND NOT EXISTS (SELECT 1 FROM cached_products WHERE business_id = $2 AND sort_key IS NULL)",
    [current, businessId],
  );
  await evenBlocks(businessId);
  readiness.delete(businessId);
}

// A search of three characters or more asks a trigram table for its hits
// inside the one statement, so the rowids never cross the bridge; every
// query keeps the `instr` test, which the trigram match only narrows down.
//
// A page walks the trigram table kept in listing order by blocks
// (catalogue-blocks.ts) and stops at the end of the block its last row lies
// in, so a search costs about the hits of the blocks up to its page, however
// common its trigrams are in the catalogue.
//
// A count needs every hit. Up to COUNTED_HITS (catalogue-blocks.ts) of them,
// it tests each; more than that, it walks the listing index carrying the
// search text (migration 27), which tests the rows in the index, faster
// than reading that many rows from the table; the index is named, because
// the planner would rather take the listing index of the same filter and
// read every row from the table.
//
// The trigram table is asked for a few of the needle's trigrams, not for
// the needle as a phrase nor for all of its trigrams: every row that holds
// the needle holds them, and the `instr` test drops the rows that hold them
// elsewhere. Each trigram asked for is one more list to walk, and in a
// catalogue most trigrams of a word are in thousands of rows, so each one
// more costs more than the few rows it would rule out. The first and the
// last trigram bound the needle; the one across its first space pairs two
// words, which few products do, so it is usually the rarest.
interface Search {
  /** The search's WHERE terms on the columns of `table` ("c." or ""); empty without a search. */
  instr: (table: string) => string;
  /** The placeholder of the trigram table's query, when it is asked. */
  phrase: string | null;
}

/** The trigrams the trigram table is asked for, by their first character. */
function trigramStarts(characters: string[]): number[] {
  const starts = [0];
  const space = characters.indexOf(" ", 1);
  if (space > 0 && space + 1 < characters.length) starts.push(space - 1);
  starts.push(characters.length - 3);
  return [...new Set(starts)].sort((a, b) => a - b);
}

/**
 * The full-text query that finds every row holding the needle (and a few
 * more): its first and last trigrams and the one across its first space,
 * each quoted (double quotes doubled), all required.
 */
export function trigramQuery(needle: string): string {
  const characters = [...needle];
  return trigramStarts(characters)
    .map(
      (at) =>
        `"${characters
          .slice(at, at + 3)
          .join("")
          .replace(/"/g, '""')}"`,
    )
    .join(" AND ");
}

function searchTerms(search: string | null | undefined, values: SqlValue[]): Search {
  const needle = searchNeedle(search);
  if (needle === "") return { instr: () => "", phrase: null };
  values.push(needle);
  const placeholder = `$${values.length}`;
  const instr = (table: string) => ` AND instr(${table}search_text, ${placeholder}) > 0`;
  if ([...needle].length < 3) return { instr, phrase: null };
  values.push(trigramQuery(needle));
  return { instr, phrase: `$${values.length}` };
}

/** The listing's own terms; the business is always $1, so they are bound first. */
function listingTerms(filter: CatalogFilter, values: SqlValue[]): (table: string) => string {
  values.push(filter.businessId);
  let category: string | null = null;
  if (filter.category != null) {
    values.push(filter.category);
    category = `$${values.length}`;
  }
  return (table) =>
    (category === null ? "" : ` AND ${table}category = ${category}`) + (filter.onlyInStock ? ` AND ${table}in_stock = 1` : "");
}

/** The listing index with the search text that a search's walk of these terms takes. */
function searchIndex(filter: CatalogFilter): string {
  return filter.category != null ? "cached_products_listing_category_search" : "cached_products_listing_search";
}

function inMemoryFilter(filter: CatalogFilter): CatalogFilter {
  return { businessId: filter.businessId, category: filter.category, search: filter.search, onlyInStock: filter.onlyInStock };
}

const PAGE_COLUMNS = "id, sort_key, payload";

function pageQuery(filter: CatalogPageFilter, values: SqlValue[], size: number): string {
  const terms = listingTerms(filter, values);
  const search = searchTerms(filter.search, values);
  let after: (table: string) => string = () => "";
  let afterKey: [string, string] | null = null;
  if (filter.after) {
    values.push(filter.after.sortKey, filter.after.id);
    const [sortKey, id] = [`$${values.length - 1}`, `$${values.length}`];
    afterKey = [sortKey, id];
    after = (table) => ` AND (${table}sort_key, ${table}id) > (${sortKey}, ${id})`;
  }
  const where = (table: string) => `${terms(table)}${search.instr(table)}${after(table)}`;
  const limit = size + 1;
  if (search.phrase === null) {
    return `SELECT ${PAGE_COLUMNS} FROM cached_products WHERE business_id = $1${where("")} ORDER BY sort_key, id LIMIT ${limit}`;
  }
  // The payloads are read last, for the page's rows only.
  const page = blockPage(search.phrase, where("c."), afterKey, limit);
  return `WITH ${page} SELECT p.id, p.sort_key, p.payload FROM page CROSS JOIN cached_products AS p ON p.rowid = page.r ORDER BY page.s, page.i`;
}

export async function readCatalogPage(filter: CatalogPageFilter): Promise<CatalogPage> {
  try {
    if (!(await listingReady(filter.businessId))) {
      return pageInMemory(await readCatalog(inMemoryFilter(filter)), filter, filter.limit, filter.after);
    }
    const values: SqlValue[] = [];
    const size = Math.max(1, Math.floor(filter.limit));
    const rows = await selectRows<{ id: string; sort_key: string; payload: string }>(pageQuery(filter, values, size), values);
    const page = rows.slice(0, size);
    const last = page[page.length - 1];
    return {
      items: parsedProducts(page),
      next: rows.length > size && last ? { sortKey: last.sort_key, id: last.id } : null,
    };
  } catch {
    return { items: [], next: null };
  }
}

function countQuery(filter: CatalogFilter, values: SqlValue[]): string {
  const terms = listingTerms(filter, values);
  const search = searchTerms(filter.search, values);
  const scan = `business_id = $1${terms("")}${search.instr("")}`;
  if (search.phrase === null) return `SELECT count(*) AS n FROM cached_products WHERE ${scan}`;
  const walk = `SELECT count(*) FROM cached_products INDEXED BY ${searchIndex(filter)} WHERE ${scan}`;
  return blockCount(search.phrase, `${terms("c.")}${search.instr("c.")}`, walk);
}

export async function countCatalog(filter: CatalogFilter): Promise<number> {
  try {
    if (!(await listingReady(filter.businessId))) return (await readCatalog(inMemoryFilter(filter))).length;
    const values: SqlValue[] = [];
    return countOf(await selectRows(countQuery(filter, values), values));
  } catch {
    return 0;
  }
}

interface CodeRow {
  code: string;
  productId: string;
  variantId: string;
  payload: string;
}

const CODE_SELECT =
  "SELECT c.code AS code, c.product_id AS productId, c.variant_id AS variantId, p.payload AS payload " +
  "FROM cached_product_codes AS c JOIN cached_products AS p ON p.rowid = c.product_row AND p.business_id = c.business_id " +
  "WHERE c.business_id = $1";

async function firstByCode(businessId: string, codes: string[], phases: string, found: Map<string, CatalogProduct>) {
  const refs: [string, VariantRef][] = [];
  const seen = new Set<string>();
  for (const batch of chunks(codes, LOOKUP_BATCH)) {
    const rows = await selectRows<CodeRow>(
      `${CODE_SELECT} AND c.phase IN (${phases}) AND c.code IN (${listPlaceholders(batch.length, 2)}) ` +
        "ORDER BY c.code, c.phase, p.sort_key, p.id, c.variant_pos",
      [businessId, ...batch],
    );
    for (const row of rows) {
      if (seen.has(row.code)) continue;
      seen.add(row.code);
      refs.push([row.code, { productId: row.productId, variantId: row.variantId }]);
      keepProduct(found, row);
    }
  }
  return Object.fromEntries(refs);
}

function keepProduct(found: Map<string, CatalogProduct>, row: CodeRow): void {
  if (found.has(row.productId)) return;
  const product = parseJson<CatalogProduct>(row.payload);
  if (product) found.set(row.productId, product);
}

function distinctCodes(codes: readonly string[] | undefined): string[] {
  return [...new Set((codes ?? []).filter((code) => typeof code === "string" && code !== ""))];
}

export async function lookupCatalog(businessId: string, request: CatalogLookupRequest): Promise<CatalogLookup | null> {
  if (!(await listingReady(businessId))) return null;
  const found = new Map<string, CatalogProduct>();
  const byCode = await firstByCode(businessId, distinctCodes(request.codes), "0, 1", found);
  const byVariantId = await firstByCode(businessId, distinctCodes(request.variantIds), "2", found);
  const weighed: [string, VariantRef | null][] = [];
  for (const itemCode of distinctCodes(request.itemCodes)) {
    const stripped = itemCode.replace(/^0+/, "");
    if (stripped === "") {
      weighed.push([itemCode, null]);
      continue;
    }
    const rows = await selectRows<CodeRow>(
      `${CODE_SELECT} AND c.phase = 3 AND c.code = $2 ORDER BY p.sort_key, p.id, c.variant_pos LIMIT 2`,
      [businessId, stripped],
    );
    // Two products answering one item code is no match: the scale cannot tell them apart.
    const only = rows.length === 1 ? rows[0]! : null;
    if (only) keepProduct(found, only);
    weighed.push([itemCode, only ? { productId: only.productId, variantId: only.variantId } : null]);
  }
  return { products: [...found.values()], byCode, byVariantId, weighedByItemCode: Object.fromEntries(weighed) };
}

export async function getProduct(businessId: string, productId: string): Promise<CatalogProduct | null> {
  const rows = await selectRows<{ payload: string }>("SELECT payload FROM cached_products WHERE business_id = $1 AND id = $2", [
    businessId,
    productId,
  ]);
  return rows[0] ? parseJson<CatalogProduct>(rows[0].payload) : null;
}

export async function readCategories(businessId: string): Promise<string[]> {
  try {
    const rows = await selectRows<{ category: string }>(
      "SELECT DISTINCT category FROM cached_products WHERE business_id = $1 AND category IS NOT NULL " +
        "AND trim(category) <> '' ORDER BY category",
      [businessId],
    );
    return rows.map((row) => row.category);
  } catch {
    return [];
  }
}

export async function getCatalogMeta(): Promise<CatalogMeta | null> {
  try {
    const rows = await selectRows<{ business_id: string; synced_at: number; row_count: number; watermark: string | null }>(
      "SELECT business_id, synced_at, row_count, watermark FROM cache_meta WHERE entity = 'catalog'",
    );
    const row = rows[0];
    if (!row) return null;
    return { businessId: row.business_id, syncedAt: Number(row.synced_at), count: Number(row.row_count), watermark: row.watermark ?? null };
  } catch {
    return null;
  }
}
