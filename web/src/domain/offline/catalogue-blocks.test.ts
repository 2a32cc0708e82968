// A search walks the trigram table in listing order by blocks. Whatever has
// been written since (a crawl, deltas that rename products across the
// listing, removals, new products, a renumbering of the blocks) its pages
// and counts answer what a scan of the listing testing each row's search
// text answers: the same rows in the same order, page after page.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { sqliteAvailable, sqliteFixture, type SqliteFixture } from "./testing/sqlite-cli";
import { searchNeedle } from "./catalogue-listing";
import type { CatalogFilter, CatalogProduct, ListingKey } from "./records";
import type { SqlValue } from "./sql";

type Store = typeof import("./sqlite-store");

let db: SqliteFixture;
let store: Store;

const WORDS = ["Éclair", "eclair", "crème brûlée", "Crème", "زعتر", "لبنة", "olive", "tea", 'say "when"', "Çay"];

// 1,300 products, far more than one block holds: names from the words above
// (accents, Arabic, a double quote), where "Éclair" and "eclair" fold to the
// same sort key so that ties fall to the id; two categories and every fifth
// out of stock.
function product(i: number, name = `${WORDS[i % WORDS.length]} ${WORDS[(i >> 2) % WORDS.length]} ${Math.floor(i / 7)}`): CatalogProduct {
  return {
    id: `p${String(i).padStart(4, "0")}`,
    name,
    category: i % 2 === 0 ? "bakery" : "deli",
    stockTracking: i % 5 === 0 ? "tracked" : "not_tracked",
    variants: [{ id: `v${i}`, sku: `K${i}`, availableStock: 0 }],
  };
}

const NEEDLES = ["é", "ea", "zz", "tea", "Éclair", "eclair", "crème", "زعتر", "لبنة o", 'say "w', "  OLIVE tea ", "qqq"];
const FILTERS: Omit<CatalogFilter, "businessId" | "search">[] = [{}, { category: "deli", onlyInStock: true }];

// The rows a scan of the listing answers, in its order.
function scanned(filter: CatalogFilter, after: ListingKey | null = null): string[] {
  const values: SqlValue[] = [filter.businessId, searchNeedle(filter.search)];
  let where = "business_id = $1 AND instr(search_text, $2) > 0";
  if (after) {
    values.push(after.sortKey, after.id);
    where += ` AND (sort_key, id) > ($${values.length - 1}, $${values.length})`;
  }
  if (filter.category != null) {
    values.push(filter.category);
    where += ` AND category = $${values.length}`;
  }
  if (filter.onlyInStock) where += " AND in_stock = 1";
  return db.select(`SELECT id FROM cached_products WHERE ${where} ORDER BY sort_key, id`, values).map((row) => String(row.id));
}

// Every page of a search, `limit` rows each, from `after` on.
async function walked(filter: CatalogFilter, limit: number, after: ListingKey | null = null): Promise<string[]> {
  const seen: string[] = [];
  do {
    const page = await store.readCatalogPage({ ...filter, limit, after });
    seen.push(...page.items.map((p) => p.id));
    after = page.next;
  } while (after);
  return seen;
}

async function expectScannedPages(limit: number): Promise<void> {
  for (const search of NEEDLES) {
    for (const rest of FILTERS) {
      const filter: CatalogFilter = { businessId: "b1", search, ...rest };
      const expected = scanned(filter);
      expect(await walked(filter, limit), JSON.stringify(filter)).toEqual(expected);
      expect(await store.countCatalog(filter), JSON.stringify(filter)).toBe(expected.length);
    }
  }
}

const OUT_OF_ORDER =
  "SELECT count(*) AS n FROM cached_products AS p JOIN cached_product_blocks AS b ON b.product_row = p.rowid " +
  "WHERE b.block < (SELECT b2.block FROM cached_products AS q JOIN cached_product_blocks AS b2 ON b2.product_row = q.rowid " +
  "WHERE q.business_id = p.business_id AND (q.sort_key, q.id) < (p.sort_key, p.id) ORDER BY q.sort_key DESC, q.id DESC LIMIT 1)";

function largestBlock(): number {
  return Number(db.select("SELECT max(n) AS n FROM (SELECT count(*) AS n FROM cached_product_blocks GROUP BY business_id, block)")[0]!.n);
}

describe.skipIf(!sqliteAvailable())("catalogue search by blocks", { timeout: 300_000 }, () => {
  // Checked after every statement that renumbers blocks: a search may run
  // between any two of them.
  const misorders: string[] = [];
  const answers = () => ({
    ...db.answers,
    "plugin:sql|execute": (args: Record<string, unknown>) => {
      const answer = db.answers["plugin:sql|execute"]!(args);
      if (String(args.query).startsWith("UPDATE cached_product_blocks") && Number(db.select(OUT_OF_ORDER)[0]!.n) > 0) {
        misorders.push(String(args.query));
      }
      return answer;
    },
  });

  beforeAll(async () => {
    db = sqliteFixture();
    installFakeShell({ answers: answers() });
    vi.resetModules();
    store = await import("./sqlite-store");
  }, 120_000);
  beforeEach(() => {
    installFakeShell({ answers: answers() });
  });
  afterAll(() => db.dispose());

  it("answers the scan's pages after a crawl, after deltas that move, remove and add products, and after blocks are evened out again", async () => {
    const products = Array.from({ length: 1300 }, (_, i) => product(i));
    for (let i = 0; i < products.length; i += 650) await store.putCatalogPage("b1", "crawl-1", products.slice(i, i + 650));
    // Another business's products share the tables, not the listing.
    await store.putCatalogPage("b2", "crawl-1", [product(5000, "tea olive"), product(5001, "Éclair")]);
    await store.finishCatalogCrawl("b1", "crawl-1");
    expect(largestBlock()).toBeLessThanOrEqual(256);
    await expectScannedPages(60);

    // A search walked halfway when the deltas come.
    const halfway: CatalogFilter = { businessId: "b1", search: "tea" };
    const first = await store.readCatalogPage({ ...halfway, limit: 100 });
    expect(first.next).not.toBeNull();

    const renamed = [
      { ...product(7), name: "aaa tea first" },
      { ...product(12), name: "ﻻ tea last" },
      { ...product(640), name: "olive tea Crème" },
      { ...product(9), name: products[300]!.name },
    ];
    const added = [product(2000, "tea in the middle"), product(2001, "Éclair tea"), product(2002, "zzz tea")];
    const lastOfFirstPage = first.items[first.items.length - 1]!.id;
    await store.patchCatalog("b1", [...renamed, ...added], [lastOfFirstPage, "p0100", "p0101", "p0700"]);
    await expectScannedPages(60);
    // The walk goes on from a key whose product is gone.
    expect(await walked(halfway, 100, first.next)).toEqual(scanned(halfway, first.next));

    // Blocks pile up as products are written one by one; the next crawl
    // evens them out again, from numbers above the ones in use.
    const piled = Array.from({ length: 1100 }, (_, i) => product(3000 + i, `tea pile ${i}`));
    await store.patchCatalog("b1", piled, []);
    expect(largestBlock()).toBeGreaterThan(1024);
    await expectScannedPages(250);
    const everyProduct = [
      ...products.filter((p) => !["p0100", "p0101", "p0700", lastOfFirstPage].includes(p.id)),
      ...renamed,
      ...added,
      ...piled,
    ];
    await store.putCatalogPage("b1", "crawl-2", everyProduct);
    await store.finishCatalogCrawl("b1", "crawl-2");
    expect(largestBlock()).toBeLessThanOrEqual(256);
    expect(misorders).toEqual([]);
    await expectScannedPages(60);
  });

  it("numbers the blocks again from 0 when the numbers in use come near their end", async () => {
    db.script("UPDATE cached_product_blocks SET block = 4194250 WHERE business_id = 'b1'");
    await store.finishCatalogCrawl("b1", "crawl-2");
    expect(Number(db.select("SELECT max(block) AS n FROM cached_product_blocks WHERE business_id = 'b1'")[0]!.n)).toBeLessThan(64);
    expect(largestBlock()).toBeLessThanOrEqual(256);
    await expectScannedPages(100);
  });
});
