// The customer cache in the offline database: `cached_customers` with its
// trigram table `cached_customers_search` (kept by triggers, so rows are
// written with ON CONFLICT … DO UPDATE), and the "customers" row of
// `cache_meta`. Searches and counts run in one statement each, with every
// value bound. Loaded lazily, beside the durable store whose handle it uses.
import type { OfflineCustomer } from "../../../../../contract/server";
import type { SqlValue } from "../sql";
import { BATCH_ROWS, chunks, countOf, insertBatches, listPlaceholders, parseJson, run, selectRows } from "../sqlite-db";
import type { CustomerCacheMeta, CustomerCount, CustomerSearch, CustomerSearchPage } from "./customer-cache";
import { customerSearchTerms, customerSortKey, fullTextQuery, phoneDigits, termsUseFullText } from "./search-terms";

const COLUMNS = "id, business_id, name, sort_key, search_text, phone_digits, crawl_id, payload";
const WIDTH = 8;
const UPDATED =
  "business_id = excluded.business_id, name = excluded.name, sort_key = excluded.sort_key, " +
  "search_text = excluded.search_text, phone_digits = excluded.phone_digits, payload = excluded.payload";
/** Above this many full-text hits a search scans in listing order instead. */
const DENSE_HITS = 2000;

function customerRow(businessId: string, customer: OfflineCustomer, crawlId: string | null): SqlValue[] {
  const name = String(customer.name ?? "");
  const key = customerSortKey(name);
  return [String(customer.id), businessId, name, key, key, phoneDigits(customer.phone), crawlId, JSON.stringify(customer)];
}

async function upsert(businessId: string, customers: readonly OfflineCustomer[], crawlId: string | null, keepCrawl: boolean) {
  await insertBatches(
    `INSERT INTO cached_customers (${COLUMNS})`,
    `ON CONFLICT (id) DO UPDATE SET ${keepCrawl ? UPDATED : `${UPDATED}, crawl_id = excluded.crawl_id`}`,
    customers.map((customer) => customerRow(businessId, customer, crawlId)),
    WIDTH,
  );
}

// `synced_at` is given, or kept from the row already there (0 when none).
const WRITE_META =
  "INSERT INTO cache_meta (entity, business_id, synced_at, row_count, watermark) " +
  "VALUES ('customers', $1, COALESCE($2, (SELECT synced_at FROM cache_meta WHERE entity = 'customers'), 0), " +
  "(SELECT count(*) FROM cached_customers WHERE business_id = $1), $3) " +
  "ON CONFLICT (entity) DO UPDATE SET business_id = excluded.business_id, synced_at = excluded.synced_at, " +
  "row_count = excluded.row_count, watermark = excluded.watermark";

export async function putCustomerPage(businessId: string, crawlId: string, customers: readonly OfflineCustomer[]): Promise<void> {
  await upsert(businessId, customers, crawlId, false);
}

export async function finishCustomerCrawl(businessId: string, crawlId: string, watermark: string | null): Promise<void> {
  await run("DELETE FROM cached_customers WHERE crawl_id IS NULL OR crawl_id <> $1 OR business_id <> $2", [crawlId, businessId]);
  await run(WRITE_META, [businessId, Date.now(), watermark]);
}

export async function applyCustomerDelta(
  businessId: string,
  customers: readonly OfflineCustomer[],
  removedIds: readonly string[],
  watermark: string | null,
): Promise<void> {
  await upsert(businessId, customers, null, true);
  for (const batch of chunks(removedIds, BATCH_ROWS)) {
    await run(`DELETE FROM cached_customers WHERE business_id = $1 AND id IN (${listPlaceholders(batch.length, 2)})`, [
      businessId,
      ...batch,
    ]);
  }
  await run(WRITE_META, [businessId, null, watermark]);
}

export async function customerCacheMeta(): Promise<CustomerCacheMeta | null> {
  const rows = await selectRows<{ business_id: string; synced_at: number; row_count: number; watermark: string | null }>(
    "SELECT business_id, synced_at, row_count, watermark FROM cache_meta WHERE entity = 'customers'",
  );
  const row = rows[0];
  if (!row) return null;
  return {
    businessId: row.business_id,
    syncedAt: Number(row.synced_at),
    rowCount: Number(row.row_count),
    watermark: row.watermark ?? null,
  };
}

export async function clearCustomerCache(): Promise<void> {
  try {
    // A contentless full-text table is emptied with its own command.
    await run("INSERT INTO cached_customers_search (cached_customers_search) VALUES ('delete-all')");
  } catch {
    // The rows' own delete trigger still removes their entries.
  }
  await run("DELETE FROM cached_customers");
  await run("DELETE FROM cache_meta WHERE entity = 'customers'");
}

interface SearchTests {
  /** The plain test of the search after the business ($1), or empty without a search. */
  tests: string;
  /** The placeholder of the full-text query, when the trigram table narrows the search. */
  fullText: string | null;
}

/** Binds the business as $1, then the search's values. */
function searchTests(search: Pick<CustomerSearch, "businessId" | "search">, values: SqlValue[]): SearchTests {
  values.push(search.businessId);
  const terms = customerSearchTerms(search.search);
  if (terms.name === "") return { tests: "", fullText: null };
  const found: string[] = [];
  values.push(terms.name);
  found.push(`instr(search_text, $${values.length}) > 0`);
  for (const digits of terms.digits) {
    values.push(digits);
    found.push(`instr(phone_digits, $${values.length}) > 0`);
  }
  const tests = ` AND (${found.join(" OR ")})`;
  if (!termsUseFullText(terms)) return { tests, fullText: null };
  values.push(fullTextQuery(terms));
  return { tests, fullText: `$${values.length}` };
}

const PAGE_COLUMNS = "id, sort_key, payload";

// A search with full-text terms asks the trigram table inside the statement,
// so its rowids never cross the bridge. Up to DENSE_HITS hits, they drive the
// query (the business written as `+business_id` keeps the planner off the
// listing index, which would test each rowid of the business's customers);
// more than that, the listing index is walked in order with the plain test
// until the page is full. Each arm is cut to nothing unless it applies.
function pageQuery(search: CustomerSearch, values: SqlValue[], size: number): string {
  const { tests, fullText } = searchTests(search, values);
  let after = "";
  if (search.after) {
    values.push(search.after.sortKey, search.after.id);
    after = ` AND (sort_key, id) > ($${values.length - 1}, $${values.length})`;
  }
  const limit = `LIMIT ${size + 1}`;
  if (fullText === null) {
    return `SELECT ${PAGE_COLUMNS} FROM cached_customers WHERE business_id = $1${tests}${after} ORDER BY sort_key, id ${limit}`;
  }
  const dense = `(SELECT count(*) FROM hits) > ${DENSE_HITS}`;
  const arm = (rows: string, applies: string) =>
    `SELECT * FROM (SELECT ${PAGE_COLUMNS} FROM cached_customers WHERE ${rows}${tests}${after} ORDER BY sort_key, id ` +
    `LIMIT CASE WHEN ${applies} THEN ${size + 1} ELSE 0 END)`;
  return (
    "WITH hits AS MATERIALIZED (SELECT rowid AS hit FROM cached_customers_search " +
    `WHERE cached_customers_search MATCH ${fullText} LIMIT ${DENSE_HITS + 1}) ` +
    `${arm("+business_id = $1 AND rid IN (SELECT hit FROM hits)", `NOT ${dense}`)} UNION ALL ` +
    `${arm("business_id = $1", dense)} ORDER BY sort_key, id ${limit}`
  );
}

function parsedCustomers(rows: { payload: unknown }[]): OfflineCustomer[] {
  return rows
    .map((row) => parseJson<OfflineCustomer>(row.payload))
    .filter((c): c is OfflineCustomer => c !== null && typeof c === "object");
}

export async function searchCachedCustomers(search: CustomerSearch): Promise<CustomerSearchPage> {
  const values: SqlValue[] = [];
  const size = Math.max(1, Math.floor(search.limit));
  const rows = await selectRows<{ id: string; sort_key: string; payload: string }>(pageQuery(search, values, size), values);
  const page = rows.slice(0, size);
  const last = page[page.length - 1];
  return { items: parsedCustomers(page), next: rows.length > size && last ? { sortKey: last.sort_key, id: last.id } : null };
}

export async function countCachedCustomers(search: CustomerCount): Promise<number> {
  const values: SqlValue[] = [];
  const { tests, fullText } = searchTests(search, values);
  const query =
    fullText === null
      ? `SELECT count(*) AS n FROM cached_customers WHERE business_id = $1${tests}`
      : "SELECT count(*) AS n FROM cached_customers WHERE +business_id = $1 AND rid IN " +
        `(SELECT rowid FROM cached_customers_search WHERE cached_customers_search MATCH ${fullText})${tests}`;
  return countOf(await selectRows(query, values));
}

export async function getCachedCustomer(businessId: string, id: string): Promise<OfflineCustomer | null> {
  const rows = await selectRows<{ payload: string }>("SELECT payload FROM cached_customers WHERE business_id = $1 AND id = $2", [
    businessId,
    id,
  ]);
  return parsedCustomers(rows)[0] ?? null;
}
