// The customer cache's SQL against the till's own migrations in a real
// SQLite: both search paths (the trigram hits driving the query, and the
// listing walk when they are more than 2,000) answer what a plain filter of
// the same rows answers, page by page and in count; crawls, deltas and the
// clearing keep the search table in step with the rows.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { OfflineCustomer } from "../../../../../contract/server";
import { installFakeShell } from "../../../test/fake-shell";
import { offlineCustomer } from "../testing/offline-customer";
import { sqliteAvailable, sqliteFixture, type SqliteFixture } from "../testing/sqlite-cli";
import type { CustomerListingKey } from "./customer-cache";
import { customerSearchTerms, phoneDigits } from "./search-terms";
import { connectOfflinePorts } from "../../../test/offline-ports";

type Table = typeof import("./customer-table");

let db: SqliteFixture;
let table: Table;

const customer = (id: string, name: string, phone: string | null) => offlineCustomer(id, name, phone);

const OTHERS = ["Joelle Sfeir", 'Say "When" Aoun', "Lara O'Neil", "Abir Daher", "Tarek Bitar"];

// 2,500 customers: "ziad" is in 2,100 of their names, the other names are
// fewer; phones are Lebanese, national or international, some missing.
function customers(): OfflineCustomer[] {
  return Array.from({ length: 2500 }, (_, i) => {
    const name = i < 2100 ? `Ziad ${["Haddad", "Khoury", "Karam"][i % 3]} ${i % 41}` : `${OTHERS[i % OTHERS.length]} ${i}`;
    const line = String(100000 + ((i * 7919) % 900000));
    const phone = i % 11 === 0 ? null : i % 2 === 0 ? `+9613${line}` : `07${i % 10}${line}`;
    return customer(`c${String(i).padStart(4, "0")}`, name, phone);
  });
}

const all = customers();

function bytes(a: string, b: string): number {
  return Buffer.compare(Buffer.from(a), Buffer.from(b));
}

// What a search answers, by a plain filter over the same customers.
function expected(search: string, after: CustomerListingKey | null = null): OfflineCustomer[] {
  const terms = customerSearchTerms(search);
  return all
    .filter((c) => {
      if (terms.name === "") return true;
      const digits = phoneDigits(c.phone) ?? "";
      return c.name.toLowerCase().includes(terms.name) || terms.digits.some((d) => digits.includes(d));
    })
    .map((c) => ({ c, key: c.name.toLowerCase() }))
    .sort((a, b) => bytes(a.key, b.key) || bytes(a.c.id, b.c.id))
    .filter(({ c, key }) => !after || bytes(key, after.sortKey) > 0 || (key === after.sortKey && bytes(c.id, after.id) > 0))
    .map(({ c }) => c);
}

const searches: [string, string][] = [
  ["a name in more than 2,000 customers", "ZIAD"],
  ["a name in few", "joelle"],
  ["a name with a double quote", 'say "when'],
  ["a name with an apostrophe", "o'neil"],
  ["two characters, without the trigram table", "ab"],
  ["national phone digits with a leading zero", "03 1"],
  ["international phone digits", "+961 3 10"],
  ["a mobile typed nationally", "071 1"],
  ["nothing found", "qqqq"],
  ["no search", ""],
];

describe.skipIf(!sqliteAvailable())("the customer cache in SQL", { timeout: 120_000 }, () => {
  beforeAll(async () => {
    db = sqliteFixture();
    installFakeShell({ answers: db.answers });
    vi.resetModules();
    await connectOfflinePorts();
    table = await import("./customer-table");
    await table.putCustomerPage("b1", "crawl-1", all);
    await table.putCustomerPage("b2", "crawl-1", [customer("x1", "Ziad of another business", "+9613100000")]);
  }, 120_000);
  beforeEach(() => {
    installFakeShell({ answers: db.answers });
  });
  afterAll(() => db.dispose());

  it.each(searches)("searches and counts %s", async (_, search) => {
    const want = expected(search);
    db.log.length = 0;
    const first = await table.searchCachedCustomers({ businessId: "b1", search, limit: 40 });
    // The trigram hits stay inside SQLite: one statement answers the page.
    expect(db.log).toHaveLength(1);
    expect(first.items.map((c) => c.id)).toEqual(want.slice(0, 40).map((c) => c.id));
    expect(first.next !== null).toBe(want.length > 40);
    if (first.next) {
      const second = await table.searchCachedCustomers({ businessId: "b1", search, limit: 40, after: first.next });
      expect(second.items.map((c) => c.id)).toEqual(
        expected(search, first.next)
          .slice(0, 40)
          .map((c) => c.id),
      );
    }
    expect(await table.countCachedCustomers({ businessId: "b1", search })).toBe(want.length);
  });

  it("walks a search through every page to its end", async () => {
    const seen: string[] = [];
    let after: CustomerListingKey | null = null;
    do {
      const page = await table.searchCachedCustomers({ businessId: "b1", search: "tarek", limit: 30, after });
      seen.push(...page.items.map((c) => c.id));
      after = page.next;
    } while (after);
    expect(seen).toEqual(expected("tarek").map((c) => c.id));
  });

  it("reads one customer of its business only", async () => {
    expect((await table.getCachedCustomer("b1", "c0007"))?.name).toBe(all[7]!.name);
    expect(await table.getCachedCustomer("b1", "x1")).toBeNull();
    expect(await table.getCachedCustomer("b2", "c0007")).toBeNull();
  });
});

describe.skipIf(!sqliteAvailable())("the customer cache's crawls and deltas", { timeout: 60_000 }, () => {
  beforeEach(async () => {
    db = sqliteFixture();
    installFakeShell({ answers: db.answers });
    vi.resetModules();
    await connectOfflinePorts();
    table = await import("./customer-table");
  });
  afterAll(() => db?.dispose());

  const byPhone = async (search: string) =>
    (await table.searchCachedCustomers({ businessId: "b1", search, limit: 10 })).items.map((c) => c.id);

  it("a finished crawl keeps only its own rows of its business; a delta keeps the crawl's time", async () => {
    await table.putCustomerPage("b0", "old", [customer("z1", "Zeina of the previous business", "+9613999001")]);
    await table.putCustomerPage("b1", "old", [customer("a1", "Amal Frem", "+9613111001"), customer("a2", "Bassam Zein", "+9613111002")]);
    await table.putCustomerPage("b1", "new", [customer("a1", "Amal Frem", "+9613111001"), customer("a3", "Carla Nassif", "+9613111003")]);
    await table.finishCustomerCrawl("b1", "new", "2026-12-01T10:00:00.000Z");
    expect(db.select("SELECT id FROM cached_customers ORDER BY id").map((r) => r.id)).toEqual(["a1", "a3"]);
    const crawled = await table.customerCacheMeta();
    expect(crawled).toMatchObject({ businessId: "b1", rowCount: 2, watermark: "2026-12-01T10:00:00.000Z" });
    expect(crawled!.syncedAt).toBeGreaterThan(0);
    // The removed rows' search entries went with them.
    expect(await byPhone("999 001")).toEqual([]);

    await table.applyCustomerDelta(
      "b1",
      [customer("a1", "Amal Frem-Haddad", "+9613222001"), customer("a4", "Dima Karam", null)],
      ["a3"],
      "2026-12-01T11:00:00.000Z",
    );
    expect(await table.customerCacheMeta()).toEqual({ ...crawled, rowCount: 2, watermark: "2026-12-01T11:00:00.000Z" });
    expect(db.select("SELECT id, crawl_id FROM cached_customers ORDER BY id")).toEqual([
      { id: "a1", crawl_id: "new" },
      { id: "a4", crawl_id: null },
    ]);
    // A changed phone is found by its new digits only.
    expect(await byPhone("111 001")).toEqual([]);
    expect(await byPhone("03 222 001")).toEqual(["a1"]);
    expect(await byPhone("frem-h")).toEqual(["a1"]);
  });

  it("a delta before any crawl writes a meta whose crawl time is 0", async () => {
    await table.applyCustomerDelta("b1", [customer("a1", "Amal Frem", null)], [], "2026-12-01T11:00:00.000Z");
    expect(await table.customerCacheMeta()).toEqual({ businessId: "b1", syncedAt: 0, rowCount: 1, watermark: "2026-12-01T11:00:00.000Z" });
  });

  it("clearing empties the rows, their search entries and the meta", async () => {
    await table.putCustomerPage("b1", "c", [customer("a1", "Amal Frem", "+9613111001")]);
    await table.finishCustomerCrawl("b1", "c", null);
    await table.clearCustomerCache();
    expect(await table.customerCacheMeta()).toBeNull();
    expect(db.select("SELECT count(*) AS n FROM cached_customers")).toEqual([{ n: 0 }]);
    // A new customer that takes the old row number is not found by the old one's name.
    await table.putCustomerPage("b1", "d", [customer("b1", "Bassam Zein", null)]);
    expect(await byPhone("amal")).toEqual([]);
    expect(await byPhone("bassam")).toEqual(["b1"]);
  });
});
