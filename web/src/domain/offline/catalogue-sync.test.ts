// The catalogue sync against the durable store on a real SQLite: crawls that
// replace the cache only when they finish, deltas that change and remove
// products, and the grid's keyset pages walking the crawled rows in the same
// order as the listing in memory.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CatalogueChanges, CatalogueListInput, CataloguePage } from "../../../../contract/server";
import { installFakeShell } from "../../test/fake-shell";
import { pageInMemory } from "./catalogue-listing";
import { catalogueSync, FULL_CRAWL_AFTER_MS, syncCatalogueOnce, type CatalogueSyncDeps } from "./catalogue-sync";
import type { CatalogProduct } from "./records";
import { sqliteAvailable, sqliteFixture, type SqliteFixture } from "./testing/sqlite-cli";
import { connectOfflinePorts } from "../../test/offline-ports";

type Store = typeof import("./sqlite-store");

let db: SqliteFixture;
let store: Store;

beforeEach(async () => {
  db = sqliteFixture();
  installFakeShell({ answers: db.answers });
  vi.resetModules();
  await connectOfflinePorts();
  store = await import("./sqlite-store");
});

afterEach(() => db.dispose());

const product = (id: string, name: string): CatalogProduct => ({
  id,
  name,
  stockTracking: "not_tracked",
  variants: [{ id: `${id}-v`, sku: `SKU-${id}`, barcode: `bar-${id}` }],
});

/** A server whose catalogue pages by two, with a scripted delta answer and failures. */
function fakeServer(catalogue: CatalogProduct[]) {
  const calls: { list: CatalogueListInput[]; changes: unknown[] } = { list: [], changes: [] };
  const server = {
    catalogue,
    delta: null as CatalogueChanges | null,
    failListAt: null as number | null,
    repeatCursor: false,
    async changesSince(input: { since: string; watermarkOnly?: boolean }): Promise<CatalogueChanges> {
      calls.changes.push(input);
      if (input.watermarkOnly) return { items: [], removedIds: [], serverTime: "2026-12-15T10:00:00.000Z", truncated: false };
      return server.delta ?? { items: [], removedIds: [], serverTime: input.since, truncated: false };
    },
    async list(input: CatalogueListInput): Promise<CataloguePage> {
      calls.list.push(input);
      const start = Number(input.cursor ?? 0);
      if (server.failListAt === start) throw new Error("the connection dropped");
      const end = start + 2;
      const more = end < server.catalogue.length;
      return {
        items: server.catalogue.slice(start, end) as never,
        nextCursor: more ? String(server.repeatCursor ? 2 : end) : null,
        total: server.catalogue.length,
      };
    },
  };
  return { server, calls };
}

function depsOf(server: CatalogueSyncDeps["server"], now = Date.now()) {
  const invalidated: string[] = [];
  const deps: CatalogueSyncDeps = {
    store: async () => store.sqliteStore,
    server,
    invalidateIndex: (businessId) => invalidated.push(businessId),
    now: () => now,
    random: () => 0.5,
  };
  return { deps, invalidated };
}

/** When the cached catalogue falls due for a full crawl. */
const stale = async () => (await store.getCatalogMeta())!.syncedAt + FULL_CRAWL_AFTER_MS;

const ids = () => db.select("SELECT id FROM cached_products ORDER BY id").map((row) => row.id);

describe.skipIf(!sqliteAvailable())("the catalogue sync", { timeout: 60_000 }, () => {
  it("crawls every page, then drops what the crawl did not see and stamps the watermark", async () => {
    await store.putCatalog("b1", [product("gone", "Gone")]);
    const { server, calls } = fakeServer([product("a", "Apple"), product("b", "Bread"), product("c", "Cheese")]);
    const { deps, invalidated } = depsOf(server, (await stale()) + 1);

    expect(await syncCatalogueOnce("b1", "r1", deps)).toBe("crawled");
    expect(ids()).toEqual(["a", "b", "c"]);
    expect(await store.getCatalogMeta()).toMatchObject({ businessId: "b1", count: 3, watermark: "2026-12-15T10:00:00.000Z" });
    expect(invalidated).toEqual(["b1"]);
    expect(calls.list[0]).toEqual({
      paging: "keyset",
      limit: 100,
      status: "active",
      includeStock: true,
      onlyInStock: false,
      registerId: "r1",
      classifications: ["sellable", "finished_good"],
    });
    expect(calls.list.map((input) => input.cursor)).toEqual([undefined, "2"]);
  });

  it("keeps the old cache when a crawl is cut short, and the next run crawls afresh", async () => {
    await store.putCatalog("b1", [product("old", "Old")]);
    const { server } = fakeServer([product("a", "Apple"), product("b", "Bread"), product("c", "Cheese")]);
    server.failListAt = 2;
    const { deps } = depsOf(server, (await stale()) + 1);

    await expect(syncCatalogueOnce("b1", "r1", deps)).rejects.toThrow("the connection dropped");
    // The first page is written, but nothing is deleted until a crawl finishes.
    expect(ids()).toEqual(["a", "b", "old"]);

    server.failListAt = null;
    expect(await syncCatalogueOnce("b1", "r1", deps)).toBe("crawled");
    expect(ids()).toEqual(["a", "b", "c"]);
  });

  it("ends a crawl whose cursor repeats as if it were complete", async () => {
    const { server, calls } = fakeServer([product("a", "A"), product("b", "B"), product("c", "C"), product("d", "D")]);
    server.repeatCursor = true;
    const { deps } = depsOf(server);
    expect(await syncCatalogueOnce("b1", "r1", deps)).toBe("crawled");
    expect(calls.list).toHaveLength(2);
    expect(ids()).toEqual(["a", "b", "c", "d"]);
  });

  it("patches a fresh cache with a delta that changes and removes products, keeping the crawl's time", async () => {
    await store.putCatalog("b1", [product("a", "Apple"), product("b", "Bread"), product("c", "Cheese")], "w1");
    const syncedAt = (await store.getCatalogMeta())!.syncedAt;
    const { server, calls } = fakeServer([]);
    server.delta = { items: [product("b", "Brown bread") as never], removedIds: ["c"], serverTime: "w2", truncated: false };
    const { deps, invalidated } = depsOf(server, syncedAt + 1000);

    expect(await syncCatalogueOnce("b1", "r1", deps)).toBe("patched");
    expect(calls.changes).toEqual([{ since: "w1", registerId: "r1" }]);
    expect(ids()).toEqual(["a", "b"]);
    expect((await store.getProduct("b1", "b"))?.name).toBe("Brown bread");
    expect(await store.readCatalogPage({ businessId: "b1", limit: 10, search: "brown" })).toMatchObject({
      items: [{ id: "b" }],
    });
    expect(await store.lookupCatalog("b1", { codes: ["bar-c"] })).toMatchObject({ byCode: {} });
    expect(await store.getCatalogMeta()).toMatchObject({ syncedAt, count: 2, watermark: "w2" });
    expect(invalidated).toEqual(["b1"]);

    // Nothing changed and the same time: nothing written.
    server.delta = { items: [], removedIds: [], serverTime: "w2", truncated: false };
    db.log.length = 0;
    expect(await syncCatalogueOnce("b1", "r1", deps)).toBe("unchanged");
    expect(db.log.filter((entry) => !entry.query.trimStart().startsWith("SELECT"))).toEqual([]);
  });

  it("crawls instead when the delta is truncated, the cache is stale or of another business", async () => {
    const cases: { businessId: string; age: number; truncated: boolean }[] = [
      { businessId: "b1", age: 1000, truncated: true },
      { businessId: "b1", age: FULL_CRAWL_AFTER_MS, truncated: false },
      { businessId: "b2", age: 1000, truncated: false },
    ];
    for (const { businessId, age, truncated } of cases) {
      await store.putCatalog("b1", [product("a", "Apple")], "w1");
      const { server } = fakeServer([product("z", "Zaatar")]);
      server.delta = { items: [], removedIds: [], serverTime: "w9", truncated };
      const now = (await store.getCatalogMeta())!.syncedAt + age;
      expect(await syncCatalogueOnce(businessId, "r1", depsOf(server, now).deps)).toBe("crawled");
      expect(ids()).toEqual(["z"]);
    }
  });

  it("pages the crawled catalogue in the same order as the listing in memory", async () => {
    const names = ["Éclair", "eclair", "Zebra", "Ábaco", "apple", "人参茶", "Œuf", "10 eggs", "2 eggs", "zaatar", "Çay", "ça va"];
    const catalogue = names.map((name, i) => product(`p${String(i).padStart(2, "0")}`, name));
    const { server } = fakeServer(catalogue);
    await syncCatalogueOnce("b1", "r1", depsOf(server).deps);

    const walk = async (
      read: (after: { sortKey: string; id: string } | null) => Promise<{ items: CatalogProduct[]; next: typeof after }>,
    ) => {
      const seen: string[] = [];
      let after: { sortKey: string; id: string } | null = null;
      do {
        const page = await read(after);
        seen.push(...page.items.map((p) => p.id));
        after = page.next;
      } while (after);
      return seen;
    };
    const inSql = await walk((after) => store.readCatalogPage({ businessId: "b1", limit: 5, after }));
    const inMemory = await walk(async (after) => pageInMemory(catalogue, { businessId: "b1" }, 5, after));
    expect(inSql).toEqual(inMemory);
    expect(inSql).toHaveLength(names.length);
    // The ideograph, outside the folding's table, sorts after every name in it.
    expect(inSql[inSql.length - 1]).toBe("p05");
  });
});

describe("the catalogue sync loop", () => {
  afterEach(() => vi.useRealTimers());

  it("runs now, on each tick and on reconnecting, never twice at once, and stops cleanly", async () => {
    vi.useFakeTimers();
    let status: (status: "connected" | "slow" | "disconnected") => void = () => undefined;
    const runs: (() => void)[] = [];
    const meta = vi.fn(() => new Promise<null>((resolve) => runs.push(() => resolve(null))));
    const list = vi.fn(async () => ({ items: [], nextCursor: null, total: 0 }));
    const stop = catalogueSync("b1", "r1", {
      store: async () => ({ getCatalogMeta: meta }) as never,
      server: { changesSince: async () => ({ items: [], removedIds: [], serverTime: "t", truncated: false }), list },
      invalidateIndex: () => undefined,
      onStatusChange: (listener) => {
        status = listener;
        return () => {
          status = () => undefined;
        };
      },
      isConnected: () => true,
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(meta).toHaveBeenCalledTimes(1);
    // A tick and a reconnection while the run waits start nothing.
    await vi.advanceTimersByTimeAsync(60_000);
    status("connected");
    await vi.advanceTimersByTimeAsync(0);
    expect(meta).toHaveBeenCalledTimes(1);

    runs.shift()!();
    await vi.advanceTimersByTimeAsync(0);
    status("slow");
    await vi.advanceTimersByTimeAsync(0);
    expect(meta).toHaveBeenCalledTimes(1);
    status("connected");
    await vi.advanceTimersByTimeAsync(0);
    expect(meta).toHaveBeenCalledTimes(2);

    // A stop in the middle of a run cancels it before it writes anything.
    const listed = list.mock.calls.length;
    stop();
    runs.shift()!();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(list).toHaveBeenCalledTimes(listed);
    expect(meta).toHaveBeenCalledTimes(2);
  });
});
