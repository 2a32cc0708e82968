// The durable store against a real SQLite with the till's own migrations.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../../test/fake-shell";
import { sqliteAvailable, sqliteFixture, type SqliteFixture } from "./testing/sqlite-cli";
import type { CatalogProduct, LocalCart, NumberState, OutboxEntry } from "./records";
import { UNSENT_SALES_UNREADABLE } from "./operations";
import { connectOfflinePorts } from "../../test/offline-ports";

type Store = typeof import("./sqlite-store");

let db: SqliteFixture;
let store: Store;
let shell: FakeShell;

beforeEach(async () => {
  db = sqliteFixture();
  shell = installFakeShell({ answers: db.answers });
  vi.resetModules();
  await connectOfflinePorts();
  store = await import("./sqlite-store");
});

afterEach(() => db.dispose());

const product = (id: string, name: string, extra: Partial<CatalogProduct> = {}): CatalogProduct => ({
  id,
  name,
  stockTracking: "not_tracked",
  variants: [{ id: `${id}-v`, sku: `SKU-${id}`, barcode: `bar-${id}` }],
  ...extra,
});

const sale = (id: string, fields: Partial<OutboxEntry> = {}): OutboxEntry => ({
  clientRequestId: id,
  businessId: "b1",
  registerId: "r1",
  kind: "sale",
  version: 2,
  rungAt: 1000,
  status: "pending",
  attempts: 0,
  nextAttemptAt: 0,
  lastError: null,
  payload: JSON.stringify({ clientRequestId: id }),
  ...fields,
});

const EMPTY_CART: LocalCart = {
  cartId: "",
  businessId: "",
  registerId: "",
  cashierId: "",
  customerId: null,
  deliveryFeeUsd: 0,
  exchangeRateUsdToLbp: null,
  lines: [],
  updatedAt: 0,
  dirty: false,
};

const count = (sql: string) => Number(db.select(sql)[0]!.n);

// Every statement runs as a sqlite3 process, so a test takes far longer
// than the default allows when the whole suite runs at once.
describe.skipIf(!sqliteAvailable())("the durable store", { timeout: 60_000 }, () => {
  describe("catalogue", () => {
    it("writes big catalogues in batches of 200 numbered placeholders", async () => {
      const products = Array.from({ length: 450 }, (_, i) => product(`p${String(i).padStart(3, "0")}`, `Item ${i}`));
      await store.putCatalog("b1", products, "w1");
      const inserts = db.log.filter((entry) => entry.query.startsWith("INSERT INTO cached_products"));
      expect(inserts.map((entry) => entry.values.length)).toEqual([2000, 2000, 500]);
      expect(inserts[0]!.query).toContain("$2000)");
      expect(inserts[0]!.query).not.toContain("$2001");
      expect(inserts[0]!.query).toContain("ON CONFLICT (id) DO UPDATE");
      expect(count("SELECT count(*) AS n FROM cached_products")).toBe(450);
      expect(await store.getCatalogMeta()).toMatchObject({ businessId: "b1", count: 450, watermark: "w1" });
    });

    it("keeps the search and scan-code rows in step when a product changes or goes", async () => {
      await store.putCatalog("b1", [product("p1", "Cola"), product("p2", "Water")]);
      await store.patchCatalog("b1", [product("p1", "Cola", { variants: [{ id: "p1-v", barcode: "new-code" }] })], ["p2"], "w2");
      const found = await store.lookupCatalog("b1", { codes: ["bar-p1", "new-code", "bar-p2"] });
      expect(Object.keys(found!.byCode)).toEqual(["new-code"]);
      expect(found!.byCode["new-code"]).toEqual({ productId: "p1", variantId: "p1-v" });
      expect(count("SELECT count(*) AS n FROM cached_product_codes WHERE product_id = 'p2'")).toBe(0);
      expect(count("SELECT count(*) AS n FROM cached_products_search")).toBe(1);
      expect(await store.getCatalogMeta()).toMatchObject({ count: 1, watermark: "w2" });
    });

    it("finishes a crawl by dropping every row the crawl did not write", async () => {
      await store.putCatalog("b1", [product("old", "Old"), product("kept", "Kept")]);
      await store.putCatalogPage("b2", "crawl-2", [product("kept", "Kept again"), product("new", "New")]);
      await store.finishCatalogCrawl("b2", "crawl-2", "w9");
      expect(db.select("SELECT id, business_id FROM cached_products ORDER BY id")).toEqual([
        { id: "kept", business_id: "b2" },
        { id: "new", business_id: "b2" },
      ]);
      expect(await store.getCatalogMeta()).toMatchObject({ businessId: "b2", count: 2, watermark: "w9" });
    });

    it("treats the search's wildcard characters as text", async () => {
      await store.putCatalog("b1", [product("a", "Sale 50%"), product("b", "Sale 500"), product("c", "a_b"), product("d", "axb")]);
      const ids = async (search: string) => (await store.readCatalog({ businessId: "b1", search })).map((p) => p.id);
      expect(await ids("50%")).toEqual(["a"]);
      expect(await ids("a_b")).toEqual(["c"]);
      expect(await ids("  SALE ")).toEqual(["a", "b"]);
    });

    it("pages the grid in folded-name order, searching by scan or by full text", async () => {
      await store.putCatalog("b1", [
        product("1", "Zebra"),
        product("2", "éclair"),
        product("3", "Eclair"),
        product("4", 'Say "cheese"', { category: "Deli" }),
        product("5", "Abc bread", { stockTracking: "tracked", variants: [{ availableStock: 0 }] }),
      ]);
      const all: string[] = [];
      let after = null;
      do {
        const page: Awaited<ReturnType<Store["readCatalogPage"]>> = await store.readCatalogPage({ businessId: "b1", limit: 2, after });
        all.push(...page.items.map((p) => p.id));
        after = page.next;
      } while (after);
      expect(all).toEqual(["5", "2", "3", "4", "1"]);

      const page = (search: string, extra = {}) =>
        store.readCatalogPage({ businessId: "b1", limit: 10, search, ...extra }).then((p) => p.items.map((i) => i.id));
      expect(await page("cl")).toEqual(["2", "3"]);
      expect(await page("lai")).toEqual(["2", "3"]);
      // The trigram index keeps accents: "ecl" is not in "éclair".
      expect(await page("ecl")).toEqual(["3"]);
      expect(await page('"cheese"')).toEqual(["4"]);
      expect(await page("nothing like it")).toEqual([]);
      expect(await page("", { onlyInStock: true, category: "Deli" })).toEqual(["4"]);
      expect(await store.countCatalog({ businessId: "b1", search: "lai" })).toBe(2);
      expect(await store.countCatalog({ businessId: "b1", onlyInStock: true })).toBe(4);
      const ftsQueries = db.log.filter((entry) => entry.query.includes("MATCH"));
      expect(ftsQueries.map((entry) => entry.values.at(-1))).toContain('"""ch" AND "se"""');
      expect(ftsQueries.map((entry) => entry.values.at(-1))).not.toContain('"cl"');
    });

    it("lists from memory while rows lack their sort key, and backfills them", async () => {
      await store.putCatalog("b1", [product("1", "Zebra"), product("2", "Apple")]);
      db.script("UPDATE cached_products SET sort_key = NULL WHERE id = '1';");
      const page = await store.readCatalogPage({ businessId: "b1", limit: 5 });
      expect(page.items.map((p) => p.id)).toEqual(["2", "1"]);
      expect(await store.lookupCatalog("b1", { codes: ["bar-1"] })).toBeNull();
      await vi.waitFor(() => expect(count("SELECT count(*) AS n FROM cached_products WHERE sort_key IS NULL")).toBe(0));
      expect((await store.lookupCatalog("b1", { codes: ["bar-1"] }))?.byCode["bar-1"]).toEqual({ productId: "1", variantId: "1-v" });
    });

    it("uses an older fold of the same scheme at once and re-folds it when idle", async () => {
      await store.putCatalog("b1", [product("1", "Zebra"), product("2", "Apple")]);
      const current = String(db.select("SELECT listing_version AS v FROM cache_meta")[0]!.v);
      db.script("UPDATE cache_meta SET listing_version = 'r2-k1-0ld';");
      db.log.length = 0;
      expect((await store.readCatalogPage({ businessId: "b1", limit: 5 })).items.map((p) => p.id)).toEqual(["2", "1"]);
      expect(db.log.some((entry) => entry.query.startsWith("SELECT id, sort_key, payload FROM cached_products"))).toBe(true);
      await vi.waitFor(() => expect(db.select("SELECT listing_version AS v FROM cache_meta")[0]!.v).toBe(current), { timeout: 4000 });
    });

    it("lists from memory while the stored listing is of another scheme", async () => {
      await store.putCatalog("b1", [product("1", "Zebra"), product("2", "Apple")]);
      db.script("UPDATE cache_meta SET listing_version = 'r1-legacy';");
      db.log.length = 0;
      expect((await store.readCatalogPage({ businessId: "b1", limit: 5 })).items.map((p) => p.id)).toEqual(["2", "1"]);
      expect(db.log.some((entry) => entry.query.startsWith("SELECT id, sort_key, payload"))).toBe(false);
      await vi.waitFor(() => expect(String(db.select("SELECT listing_version AS v FROM cache_meta")[0]!.v)).toMatch(/^r2-/));
    });

    it("answers a search of more than 2,000 hits with one statement per page and per count", async () => {
      const products = Array.from({ length: 2001 }, (_, i) => product(`p${String(i).padStart(4, "0")}`, `Bread ${i}`));
      await store.putCatalog("b1", [...products, product("x", "Water")]);
      await store.readCatalogPage({ businessId: "b1", limit: 1 });
      db.log.length = 0;
      const page = await store.readCatalogPage({ businessId: "b1", limit: 3, search: "bread" });
      expect(page.items.map((p) => p.id)).toEqual(["p0000", "p0001", "p0010"]);
      expect(await store.countCatalog({ businessId: "b1", search: "bread" })).toBe(2001);
      expect(db.log).toHaveLength(2);
      // No rowid travels through the bridge: only the needle and its trigram query are bound.
      expect(db.log.map((entry) => entry.values)).toEqual([
        ["b1", "bread", '"bre" AND "ead"'],
        ["b1", "bread", '"bre" AND "ead"'],
      ]);
    });

    it("matches a weighed item code only when one product carries it", async () => {
      const weighed = (id: string, plu: string) =>
        product(id, `Cheese ${id}`, { productType: "weighted", variants: [{ id: `${id}-v`, pluCode: plu }] });
      await store.putCatalog("b1", [weighed("a", "0042"), weighed("b", "42"), weighed("c", "0077")]);
      const found = await store.lookupCatalog("b1", { itemCodes: ["00042", "77", "000"], variantIds: ["c-v"] });
      expect(found!.weighedByItemCode).toEqual({ "00042": null, "77": { productId: "c", variantId: "c-v" }, "000": null });
      expect(found!.byVariantId).toEqual({ "c-v": { productId: "c", variantId: "c-v" } });
      expect(found!.products.map((p) => p.id)).toEqual(["c"]);
    });
  });

  describe("outbox", () => {
    it("keeps the first of two sales queued with one request id", async () => {
      await store.enqueueOutbox(sale("s1", { payload: '{"first":true}' }));
      await store.enqueueOutbox(sale("s1", { payload: '{"first":false}' }));
      expect(await store.listOutbox("b1", "r1")).toEqual([expect.objectContaining({ payload: '{"first":true}', setAsideAt: null })]);
    });

    it("fails a row the table cannot take rather than dropping it", async () => {
      await expect(store.enqueueOutbox(sale("s1", { payload: null as unknown as string }))).rejects.toMatch(/NOT NULL/);
      expect(count("SELECT count(*) AS n FROM outbox")).toBe(0);
    });

    it("sets other businesses' sales aside and restores them on pairing back", async () => {
      await store.enqueueOutbox(sale("old1", { businessId: "old" }));
      await store.enqueueOutbox(sale("old2", { businessId: "old", registerId: "r9" }));
      await store.enqueueOutbox(sale("mine", { registerId: "r2" }));
      expect(await store.countForeignUnsent("b1")).toBe(2);
      expect(await store.countUnsentOnOtherRegisters("b1", "r1")).toBe(1);
      expect(await store.setAsideForeignUnsent("b1")).toBe(2);
      expect(await store.countForeignUnsent("b1")).toBe(0);
      expect((await store.listSetAside()).map((e) => e.clientRequestId)).toEqual(["old1", "old2"]);
      expect(await store.restoreSetAside("old")).toBe(2);
      expect(await store.countForeignUnsent("b1")).toBe(2);
    });

    it("counts pending and blocked rows with the oldest over both", async () => {
      await store.enqueueOutbox(sale("a", { rungAt: 500 }));
      await store.enqueueOutbox(sale("b", { rungAt: 300 }));
      await store.enqueueOutbox(sale("c", { rungAt: 900 }));
      await store.blockOutboxEntry("b", "refused");
      await store.rescheduleOutboxEntry("a", 10_000, "timeout");
      expect(await store.readOutboxCounts("b1", "r1")).toEqual({ pending: 2, blocked: 1, oldestRungAt: 300 });
      expect(await store.readOutboxCounts("b1", "other")).toEqual({ pending: 0, blocked: 0, oldestRungAt: null });
      expect((await store.readDueOutbox("b1", "r1", 5000, 25)).map((e) => e.clientRequestId)).toEqual(["c"]);
      expect(await store.readOutboxEntry("a")).toMatchObject({ attempts: 1, nextAttemptAt: 10_000, lastError: "timeout" });
      await store.retryOutboxEntry("b1", "r1", "b", 0);
      expect(await store.readOutboxEntry("b")).toMatchObject({ status: "pending", attempts: 0 });
    });

    it("moves a sent sale to the history and reads its discrepancies back", async () => {
      await store.recordSynced({
        clientRequestId: "s1",
        businessId: "b1",
        registerId: "r1",
        kind: "sale",
        rungAt: 10,
        syncedAt: 2000,
        attempts: 1,
        lastError: null,
        serverTransactionId: "t1",
        discrepancies: [{ field: "totalUsd", till: "5.00", server: "5.10" }],
        payload: "{}",
        serverResult: "null",
      });
      db.script("INSERT INTO sync_history VALUES ('s2','b1','r2','sale',1,3000,0,NULL,NULL,'not json','{}','null');");
      expect(await store.listSyncHistory("b1", "r1", 2000)).toEqual([
        expect.objectContaining({ clientRequestId: "s1", discrepancies: [{ field: "totalUsd", till: "5.00", server: "5.10" }] }),
      ]);
      expect((await store.listSyncHistory("b1", "r2", 0))[0]!.discrepancies).toEqual([]);
      expect(await store.listOutboxRegisters("b1")).toEqual(["r1", "r2"]);
      await store.pruneSyncHistory(2500);
      expect(await store.listSyncHistory("b1", "r1", 0)).toEqual([]);
    });

    it("raises the unsent-sales text when the outbox cannot be read", async () => {
      shell.answers["plugin:sql|select"] = () => {
        throw "database disk image is malformed";
      };
      await expect(store.countForeignUnsent("b1")).rejects.toThrow(UNSENT_SALES_UNREADABLE);
      await expect(store.countUnsentOnOtherRegisters("b1", "r1")).rejects.toThrow(UNSENT_SALES_UNREADABLE);
    });
  });

  it("merges number state without moving a series backwards", async () => {
    const state = (fields: Partial<NumberState>): NumberState => ({
      businessId: "b1",
      registerId: "r1",
      day: "2026-12-15",
      band: 1,
      nextSeq: 100_007,
      updatedAt: 1,
      timeZone: "Asia/Beirut",
      offlineSelling: true,
      ...fields,
    });
    await store.putNumberState(state({}));
    await store.putNumberState(state({ band: 2, nextSeq: 100_004, updatedAt: 2, timeZone: null, offlineSelling: null }));
    expect(await store.getNumberState("b1", "r1", "2026-12-15")).toEqual(
      state({ band: 2, nextSeq: 100_007, updatedAt: 2, timeZone: "Asia/Beirut", offlineSelling: true }),
    );
    await store.putNumberState(state({ day: "2026-12-16", nextSeq: 5, offlineSelling: false }));
    expect(await store.getCurrentNumberState("b1", "r1")).toMatchObject({ day: "2026-12-16", nextSeq: 5, offlineSelling: false });
  });

  describe("one offline sale's writes", () => {
    const numbers = (fields: Partial<NumberState> = {}): NumberState => ({
      businessId: "b1",
      registerId: "r1",
      day: "20261215",
      band: 3,
      nextSeq: 300_001,
      updatedAt: 5,
      timeZone: "Asia/Beirut",
      offlineSelling: true,
      ...fields,
    });
    const basket = { businessId: "b1", registerId: "r1", cashierId: "c1", cartId: "cart-1" };
    const write = (id: string, fields: Partial<OutboxEntry> = {}) => ({ numberState: numbers(), entry: sale(id, fields), basket });
    const putBasket = (cashierId = "c1") =>
      store.putLocalCart({
        ...basket,
        cashierId,
        customerId: null,
        deliveryFeeUsd: 0,
        exchangeRateUsdToLbp: null,
        updatedAt: 1,
        dirty: true,
        lines: [],
      });
    const state = () => ({
      outbox: count("SELECT count(*) AS n FROM outbox"),
      nextSeq: db.select("SELECT next_seq FROM number_state")[0]?.next_seq ?? null,
      baskets: count("SELECT count(*) AS n FROM local_carts"),
    });
    const failOn = (prefix: string) => {
      const execute = db.answers["plugin:sql|execute"]!;
      shell.answers["plugin:sql|execute"] = (args) => {
        if (String(args.query).startsWith(prefix)) throw "disk I/O error";
        return execute(args);
      };
    };

    it("writes the row, the number and the basket's end together, and a repeated id writes nothing", async () => {
      await store.putNumberState(numbers({ nextSeq: 300_000 }));
      await putBasket();
      expect(await store.commitOfflineSale(write("s1"))).toBe("queued");
      expect(state()).toEqual({ outbox: 1, nextSeq: 300_001, baskets: 0 });

      await putBasket();
      const again = { ...write("s1", { payload: "{}" }), numberState: numbers({ nextSeq: 300_002 }) };
      expect(await store.commitOfflineSale(again)).toBe("alreadyQueued");
      expect(state()).toEqual({ outbox: 1, nextSeq: 300_001, baskets: 1 });
      expect((await store.readOutboxEntry("s1"))!.payload).toBe(JSON.stringify({ clientRequestId: "s1" }));
    });

    it.each([
      ["the outbox row breaks the table's rules", "", { businessId: null as unknown as string }],
      ["the basket cannot be deleted", "DELETE FROM local_carts", {}],
      ["the commit fails", "COMMIT", {}],
    ])("leaves nothing written when %s", async (_, failing, fields) => {
      await store.putNumberState(numbers({ nextSeq: 300_000 }));
      await putBasket();
      if (failing) failOn(failing);
      await expect(store.commitOfflineSale(write("s1", fields))).rejects.toBeTruthy();
      expect(state()).toEqual({ outbox: 0, nextSeq: 300_000, baskets: 1 });
      // The transaction is over: a later sale goes through.
      shell.answers["plugin:sql|execute"] = db.answers["plugin:sql|execute"]!;
      expect(await store.commitOfflineSale(write("s2"))).toBe("queued");
      expect(state()).toEqual({ outbox: 1, nextSeq: 300_001, baskets: 0 });
    });

    it("holds back the page's other writes until the transaction ends, so a rollback keeps them", async () => {
      await putBasket();
      const { inTransaction } = await import("./sqlite-db");
      let release!: () => void;
      const held = new Promise<void>((resolve) => (release = resolve));
      const failed = inTransaction(async (tx) => {
        await tx.run("DELETE FROM local_carts");
        await held;
        throw new Error("the sale could not be built");
      });
      await vi.waitFor(() => expect(db.log.at(-1)?.query).toBe("DELETE FROM local_carts"));
      const other = putBasket("c2");
      // Time enough for the write to go out, were it not held back.
      for (let turn = 0; turn < 5; turn++) await new Promise((resolve) => setTimeout(resolve, 0));
      release();
      await expect(failed).rejects.toThrow("the sale could not be built");
      await other;
      const order = db.log.map((entry) => entry.query.split(" ")[0]);
      expect(order.slice(-3)).toEqual(["DELETE", "ROLLBACK", "INSERT"]);
      expect(db.select("SELECT cashier_id FROM local_carts ORDER BY cashier_id")).toEqual([{ cashier_id: "c1" }, { cashier_id: "c2" }]);
    });

    it("never rolls back a transaction it finds open, which another page opened", async () => {
      await putBasket();
      db.execute("BEGIN");
      db.execute("DELETE FROM local_carts");
      await expect(store.commitOfflineSale(write("s1"))).rejects.toThrow("cannot start a transaction within a transaction");
      expect(db.log.map((entry) => entry.query).filter((query) => /^(BEGIN|ROLLBACK|COMMIT)/.test(query))).toEqual(["BEGIN IMMEDIATE"]);
      db.execute("COMMIT");
      expect(state()).toEqual({ outbox: 0, nextSeq: null, baskets: 0 });
    });
  });

  it("splits the sale snapshot and reads back only what a sale asks for", async () => {
    await store.putSaleSnapshot({
      businessId: "b1",
      version: 3,
      takenAt: 77,
      fingerprint: "f1",
      sellingUnits: [
        { variantId: "v1", abbreviation: "kg" },
        { variantId: "v2", abbreviation: "pc" },
      ],
      packs: [{ variantId: "v2", barcode: "PK", unitsPerPack: 6 }],
      modifierGroups: [{ productId: "p1", name: "Sauce" }],
      pricing: { entries: [{ variantId: "v1", price: 1 }, { productId: "p9", price: 2 }, { price: 3 }], mode: "lists" },
      taxClasses: { v1: "std", v2: "zero" },
      inDateUntil: { v1: 5 },
    });
    const restricted = await store.readSaleSnapshotFor("b1", { variantIds: ["v1"], productIds: ["p1"], packBarcodes: ["PK"] });
    expect(restricted!.snapshot).toMatchObject({
      fingerprint: "f1",
      sellingUnits: [{ variantId: "v1", abbreviation: "kg" }],
      packs: [{ variantId: "v2", barcode: "PK", unitsPerPack: 6 }],
      modifierGroups: [{ productId: "p1", name: "Sauce" }],
      pricing: { mode: "lists", entries: [{ variantId: "v1", price: 1 }, { price: 3 }] },
      taxClasses: { v1: "std" },
      inDateUntil: { v1: 5 },
    });
    expect(await store.readSaleSnapshotFor("other", {})).toBeNull();
    expect((await store.getSaleSnapshot())!.snapshot.sellingUnits).toHaveLength(2);
  });

  it("keeps a settings cache only for its own business", async () => {
    await store.putTenderSettingsCache({ businessId: "b1", syncedAt: 5, settings: { drawerPolicy: "shared" } });
    await store.putReceiptContext({ businessId: "b1", registerId: "r1", version: 1, syncedAt: 6, context: { parties: {} } });
    expect(await store.getTenderSettingsCache("b1")).toEqual({ businessId: "b1", syncedAt: 5, settings: { drawerPolicy: "shared" } });
    expect(await store.getTenderSettingsCache("b2")).toBeNull();
    expect(await store.getReceiptContext("b1", "r2")).toBeNull();
    expect(await store.getReceiptContext("b1", "r1")).toMatchObject({ version: 1, context: { parties: {} } });
  });

  it("clears what an unpair must forget and keeps the unsent sales", async () => {
    await store.putCatalog("b1", [product("p1", "Cola")]);
    await store.enqueueOutbox(sale("s1"));
    await store.putLocalCart({
      cartId: "c1",
      businessId: "b1",
      registerId: "r1",
      cashierId: "u1",
      customerId: null,
      deliveryFeeUsd: 0,
      exchangeRateUsdToLbp: 89500,
      lines: [],
      updatedAt: 1,
      dirty: false,
    });
    await store.putParkedCart({
      cart: { ...EMPTY_CART, cartId: "c2", businessId: "b1", registerId: "r1", cashierId: "u1", updatedAt: 1 },
      parkedAt: 3,
      cashierName: "Ann",
      parkedFrom: { cartId: "c1", updatedAt: 1 },
    });
    await store.putPrinterConfigCache({ businessId: "b1", syncedAt: 1, config: {} });
    db.script(
      "INSERT INTO terminal_identity (id, terminal_id, terminal_secret, business_id, business_name, paired_at) VALUES (1, 't', 's', 'b1', 'B', 1);" +
        "INSERT INTO cached_customers (id, business_id, name, sort_key, search_text, payload) VALUES ('c', 'b1', 'Ann', 'ann', 'ann', '{}');",
    );
    await store.clearCatalog();
    for (const table of [
      "cached_products",
      "cached_product_codes",
      "local_carts",
      "local_parked_carts",
      "cached_printer_config",
      "cached_customers",
    ]) {
      expect(count(`SELECT count(*) AS n FROM ${table}`), table).toBe(0);
    }
    expect(await store.getCatalogMeta()).toBeNull();
    expect((await store.listOutbox("b1", "r1")).map((e) => e.clientRequestId)).toEqual(["s1"]);
    expect(count("SELECT count(*) AS n FROM terminal_identity")).toBe(1);
  });
});
