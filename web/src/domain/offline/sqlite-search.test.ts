// The one-statement catalogue search answers what the earlier search answered
// (the trigram rowids fetched first, then bound into the page query), row for
// row and in the same order, on one seeded catalogue with sparse, dense,
// short and empty searches, with and without the listing's filters.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { sqliteAvailable, sqliteFixture, type SqliteFixture } from "./testing/sqlite-cli";
import { searchNeedle } from "./catalogue-listing";
import { trigramQuery } from "./sqlite-catalogue";
import type { CatalogFilter, CatalogProduct, ListingKey } from "./records";
import type { SqlValue } from "./sql";
import { connectOfflinePorts } from "../../test/offline-ports";

type Store = typeof import("./sqlite-store");

let db: SqliteFixture;
let store: Store;

const WORDS = ["Bread", "cheese", "Olive", "za'atar", 'say "when"', "labneh", "Çay", "tea"];

// 2,600 products: "bread" is in more than 2,000 of them, the other words in
// fewer; every fifth is out of stock and they fall into three categories.
// Two more hold the trigrams the table is asked for with "olive tea", only
// one of them the needle itself.
function catalogue(): CatalogProduct[] {
  const products: CatalogProduct[] = Array.from({ length: 2600 }, (_, i) => ({
    id: `p${i}`,
    name: i < 2100 ? `Bread ${WORDS[i % WORDS.length]} ${i % 37}` : `${WORDS[i % WORDS.length]} ${WORDS[(i >> 3) % WORDS.length]} ${i}`,
    category: ["bakery", "deli", "drinks"][i % 3],
    stockTracking: i % 5 === 0 ? "tracked" : "not_tracked",
    variants: [{ id: `v${i}`, sku: `SKU-${i}`, availableStock: 0 }],
  }));
  products.push({ id: "olive-oil", name: "Olive oil and cheese tea" }, { id: "olive-tea", name: "Green olive tea" });
  return products;
}

interface Row {
  id: string;
  sort_key: string;
}

// The search as the page made it before: a first statement for at most 2,001
// rowids, bound one by one into the page or count query.
function earlierSearch(filter: CatalogFilter, values: SqlValue[]): { sql: string; nothing: boolean; dense: boolean } {
  const needle = searchNeedle(filter.search);
  if (needle === "") return { sql: "", nothing: false, dense: false };
  values.push(needle);
  const instr = ` AND instr(search_text, $${values.length}) > 0`;
  if ([...needle].length < 3) return { sql: instr, nothing: false, dense: true };
  const phrase = `"${needle.replace(/"/g, '""')}"`;
  const hits = db.select("SELECT rowid AS id FROM cached_products_search WHERE cached_products_search MATCH $1 LIMIT 2001", [phrase]);
  if (hits.length === 0) return { sql: "", nothing: true, dense: false };
  if (hits.length <= 2000) {
    const first = values.length + 1;
    values.push(...hits.map((hit) => Number(hit.id)));
    return { sql: `${instr} AND rowid IN (${hits.map((_, i) => `$${first + i}`).join(", ")})`, nothing: false, dense: false };
  }
  values.push(phrase);
  return {
    sql: `${instr} AND rowid IN (SELECT rowid FROM cached_products_search WHERE cached_products_search MATCH $${values.length})`,
    nothing: false,
    dense: true,
  };
}

function earlierWhere(filter: CatalogFilter, values: SqlValue[]): string {
  values.push(filter.businessId);
  let where = "business_id = $1";
  if (filter.category != null) {
    values.push(filter.category);
    where += ` AND category = $${values.length}`;
  }
  return filter.onlyInStock ? `${where} AND in_stock = 1` : where;
}

function earlierPage(filter: CatalogFilter, after: ListingKey | null, limit: number): Row[] {
  const values: SqlValue[] = [];
  let where = earlierWhere(filter, values);
  const search = earlierSearch(filter, values);
  if (search.nothing) return [];
  // A dense page used the instr test alone; the rowid list made it no wider.
  where += search.dense ? search.sql.replace(/ AND rowid IN \(SELECT.*$/, "") : search.sql;
  if (after) {
    values.push(after.sortKey, after.id);
    where += ` AND (sort_key, id) > ($${values.length - 1}, $${values.length})`;
  }
  const order = search.dense ? "sort_key, id" : "+sort_key, id";
  return db.select(
    `SELECT id, sort_key FROM cached_products WHERE ${where} ORDER BY ${order} LIMIT ${limit + 1}`,
    values,
  ) as unknown as Row[];
}

function earlierCount(filter: CatalogFilter): number {
  const values: SqlValue[] = [];
  let where = earlierWhere(filter, values);
  const search = earlierSearch(filter, values);
  if (search.nothing) return 0;
  where += search.sql;
  return Number(db.select(`SELECT count(*) AS n FROM cached_products WHERE ${where}`, values)[0]!.n);
}

const filters: [string, Omit<CatalogFilter, "businessId">][] = [
  ["dense", { search: "bread" }],
  ["dense, typed in capitals with spaces around", { search: "  BREAD " }],
  ["dense within a category, in stock", { search: "bread", category: "deli", onlyInStock: true }],
  ["sparse", { search: "cheese" }],
  ["sparse across the dense words", { search: "bread olive" }],
  ["whose trigrams rows hold apart but never together", { search: "olive bread" }],
  ["sparse, in stock", { search: "labneh", onlyInStock: true }],
  ["with a quote and a double quote", { search: "za'atar say \"wh" }],
  ["whose first, last and space-crossing trigrams a row holds apart", { search: "olive tea" }],
  ["beyond ASCII", { search: "çay" }],
  ["short", { search: "ch" }],
  ["no hit", { search: "zzzz" }],
  ["no search, in a category", { category: "drinks" }],
];

describe.skipIf(!sqliteAvailable())("catalogue search in one statement", { timeout: 120_000 }, () => {
  beforeAll(async () => {
    db = sqliteFixture();
    installFakeShell({ answers: db.answers });
    vi.resetModules();
    await connectOfflinePorts();
    store = await import("./sqlite-store");
    await store.putCatalog("b1", catalogue());
    await store.putCatalogPage("b2", "other", [{ id: "q1", name: "Bread of another business" }]);
    // Each statement of the seeding is a sqlite3 process of its own.
  }, 120_000);
  // The fake shell is taken down after every test.
  beforeEach(() => {
    installFakeShell({ answers: db.answers });
  });
  afterAll(() => db.dispose());

  it.each(filters)("answers the earlier rows, pages and count: %s", async (_, rest) => {
    const filter: CatalogFilter = { businessId: "b1", ...rest };
    await store.readCatalogPage({ businessId: "b1", limit: 1 });
    db.log.length = 0;
    const first = await store.readCatalogPage({ ...filter, limit: 40 });
    const expected = earlierPage(filter, null, 40);
    expect(first.items.map((p) => p.id)).toEqual(expected.slice(0, 40).map((row) => row.id));
    expect(first.next).toEqual(expected.length > 40 ? { sortKey: expected[39]!.sort_key, id: expected[39]!.id } : null);
    // The rowids stay inside SQLite: one statement asks for the page.
    expect(db.log).toHaveLength(1);

    if (first.next) {
      const second = await store.readCatalogPage({ ...filter, limit: 40, after: first.next });
      expect(second.items.map((p) => p.id)).toEqual(
        earlierPage(filter, first.next, 40)
          .slice(0, 40)
          .map((row) => row.id),
      );
    }
    expect(await store.countCatalog(filter)).toBe(earlierCount(filter));
  });

  it("answers only the rows holding the needle, not those holding its trigrams apart", async () => {
    const asked = db.select(
      "SELECT p.id FROM cached_products_search AS s JOIN cached_products AS p ON p.rowid = s.rowid " +
        "WHERE cached_products_search MATCH $1",
      [trigramQuery("olive tea")],
    );
    expect(asked.map((row) => row.id)).toContain("olive-oil");
    const holding = db.select("SELECT id FROM cached_products WHERE instr(search_text, 'olive tea') > 0 ORDER BY sort_key, id");
    const page = await store.readCatalogPage({ businessId: "b1", search: "Olive tea", limit: 40 });
    expect(page.items.map((p) => p.id)).toEqual(holding.map((row) => row.id));
    expect(page.items.map((p) => p.id)).toContain("olive-tea");
    expect(await store.countCatalog({ businessId: "b1", search: "olive tea" })).toBe(holding.length);
  });

  it("walks a sparse search to its end in the earlier order", async () => {
    const filter: CatalogFilter = { businessId: "b1", search: "tea" };
    const seen: string[] = [];
    let after: ListingKey | null = null;
    do {
      const page = await store.readCatalogPage({ ...filter, limit: 250, after });
      seen.push(...page.items.map((p) => p.id));
      after = page.next;
    } while (after);
    const earlier = db.select(
      "SELECT id FROM cached_products WHERE business_id = 'b1' AND instr(search_text, 'tea') > 0 ORDER BY sort_key, id",
    );
    expect(seen).toEqual(earlier.map((row) => row.id));
    expect(seen.length).toBeGreaterThan(250);
  });
});
