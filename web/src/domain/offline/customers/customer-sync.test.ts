// The customer sync loop on fake timers, over a table in memory and a server
// of scripted pages: the crawl and its resumption, the deltas between full
// crawls, the business change, and the runs that must not happen.
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { OfflineCustomer, OfflineCustomerChanges } from "../../../../../contract/server";
import type { ConnectivityStatus } from "../../lib/connectivity";
import { offlineCustomer } from "../testing/offline-customer";
import type { CustomerCacheMeta } from "./customer-cache";
import {
  CUSTOMER_CRAWL_AFTER_MS,
  CUSTOMER_SYNC_TICK_MS,
  customerCacheSync,
  type CrawlMemory,
  type CustomerServer,
  type CustomerSyncLoopDeps,
  type CustomerTable,
} from "./customer-sync";

const person = (id: string) => offlineCustomer(id);

interface Row {
  businessId: string;
  crawlId: string | null;
  customer: OfflineCustomer;
}

// The table's rules as customer-table.ts keeps them in SQL.
function memoryTable() {
  const rows = new Map<string, Row>();
  let meta: CustomerCacheMeta | null = null;
  const count = (businessId: string) => [...rows.values()].filter((r) => r.businessId === businessId).length;
  const table = {
    rows,
    meta: () => meta,
    setMeta(m: CustomerCacheMeta) {
      meta = m;
    },
    customerCacheMeta: vi.fn(async (): Promise<CustomerCacheMeta | null> => meta),
    clearCustomerCache: vi.fn(async () => {
      rows.clear();
      meta = null;
    }),
    countCachedCustomers: async ({ businessId }: { businessId: string }) => count(businessId),
    putCustomerPage: vi.fn(async (businessId: string, crawlId: string, customers: readonly OfflineCustomer[]) => {
      for (const customer of customers) rows.set(customer.id, { businessId, crawlId, customer });
    }),
    finishCustomerCrawl: vi.fn(async (businessId: string, crawlId: string, watermark: string | null) => {
      for (const [id, row] of rows) if (row.crawlId !== crawlId || row.businessId !== businessId) rows.delete(id);
      meta = { businessId, syncedAt: Date.now(), rowCount: count(businessId), watermark };
    }),
    applyCustomerDelta: vi.fn(
      async (businessId: string, customers: readonly OfflineCustomer[], removed: readonly string[], watermark: string | null) => {
        for (const customer of customers) rows.set(customer.id, { businessId, crawlId: rows.get(customer.id)?.crawlId ?? null, customer });
        for (const id of removed) rows.delete(id);
        meta = { businessId, syncedAt: meta?.syncedAt ?? 0, rowCount: count(businessId), watermark };
      },
    ),
  } satisfies CustomerTable & Record<string, unknown>;
  return table;
}

interface PagedServer {
  /** The answers of the coming deltas; none: nothing changed. */
  changes: OfflineCustomerChanges[];
  /** The page that fails with a transport error. */
  failPage: number | null;
  changesSince: Mock<CustomerServer["changesSince"]>;
  page: Mock<CustomerServer["page"]>;
}

// Pages of customers "p<page>-<n>"; the cursor after page i is "after-i".
// The server's time is "T1", "T2"… for each watermark asked.
function pagedServer(pages: number, perPage = 3): PagedServer {
  let clock = 0;
  const server: PagedServer = {
    changes: [],
    failPage: null,
    changesSince: vi.fn(async (input) => {
      if (input.watermarkOnly) return { items: [], removedIds: [], serverTime: `T${++clock}`, truncated: false };
      return server.changes.shift() ?? { items: [], removedIds: [], serverTime: input.since, truncated: false };
    }),
    page: vi.fn(async (input) => {
      const at = input.cursor === undefined ? 0 : Number(input.cursor.slice("after-".length)) + 1;
      if (server.failPage === at) throw new Error("connection reset");
      const items = Array.from({ length: perPage }, (_, n) => person(`p${at}-${n}`));
      return { items, nextCursor: at + 1 < pages ? `after-${at}` : null };
    }),
  };
  return server;
}

function loopDeps(table: CustomerTable, server: CustomerServer, memory: CrawlMemory = { halfDone: null }) {
  const listeners = new Set<(status: ConnectivityStatus) => void>();
  let crawls = 0;
  const deps = {
    available: vi.fn(async () => true),
    table: async () => table,
    server,
    memory,
    newCrawlId: () => `crawl-${++crawls}`,
    onStatusChange: (listener: (status: ConnectivityStatus) => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    isConnected: vi.fn(() => true),
    permitted: vi.fn(() => true),
  } satisfies CustomerSyncLoopDeps;
  const setStatus = (status: ConnectivityStatus) => listeners.forEach((listener) => listener(status));
  return { deps, setStatus };
}

const settle = () => vi.advanceTimersByTimeAsync(0);
const tick = () => vi.advanceTimersByTimeAsync(CUSTOMER_SYNC_TICK_MS);
const cursorsAsked = (server: PagedServer) => server.page.mock.calls.map(([input]) => input.cursor ?? null);

describe("the customer sync loop", () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: Date.parse("2026-12-16T06:00:00Z") });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("crawls every page, patches with deltas that keep the crawl's time, and crawls again after 720 minutes", async () => {
    const table = memoryTable();
    const server = pagedServer(3);
    const { deps } = loopDeps(table, server);
    const stop = customerCacheSync("b1", deps);
    await settle();
    expect(cursorsAsked(server)).toEqual([null, "after-0", "after-1"]);
    expect(server.page.mock.calls[0]![0].limit).toBe(500);
    expect(table.finishCustomerCrawl).toHaveBeenCalledWith("b1", "crawl-1", "T1");
    const crawledAt = table.meta()!.syncedAt;
    expect(table.meta()).toMatchObject({ rowCount: 9, watermark: "T1" });

    server.changes.push({ items: [person("new")], removedIds: ["p0-0"], serverTime: "T2", truncated: false });
    await tick();
    expect(server.changesSince).toHaveBeenLastCalledWith({ since: "T1" });
    expect(table.meta()).toEqual({ businessId: "b1", syncedAt: crawledAt, rowCount: 9, watermark: "T2" });
    expect(table.rows.has("new") && !table.rows.has("p0-0")).toBe(true);

    // Nothing changed and the server's time stood still: nothing is written.
    await tick();
    expect(table.applyCustomerDelta).toHaveBeenCalledTimes(1);
    expect(server.page).toHaveBeenCalledTimes(3);

    await vi.advanceTimersByTimeAsync(CUSTOMER_CRAWL_AFTER_MS - 2 * CUSTOMER_SYNC_TICK_MS);
    expect(cursorsAsked(server).slice(3)).toEqual([null, "after-0", "after-1"]);
    expect(table.finishCustomerCrawl).toHaveBeenLastCalledWith("b1", "crawl-2", expect.any(String));
    // The new crawl took the delta's customer out: the server's pages do not hold it.
    expect(table.rows.has("new")).toBe(false);
    stop();
  });

  it("resumes a crawl cut short at its fourth page with the same crawl id and watermark", async () => {
    const table = memoryTable();
    const server = pagedServer(5);
    server.failPage = 3;
    const { deps } = loopDeps(table, server);
    const stop = customerCacheSync("b1", deps);
    await settle();
    expect(cursorsAsked(server)).toEqual([null, "after-0", "after-1", "after-2"]);
    expect(table.finishCustomerCrawl).not.toHaveBeenCalled();
    expect(deps.memory.halfDone).toMatchObject({ crawlId: "crawl-1", cursor: "after-2", written: 9 });

    server.failPage = null;
    await tick();
    expect(cursorsAsked(server).slice(4)).toEqual(["after-2", "after-3"]);
    expect(server.changesSince).toHaveBeenCalledTimes(1);
    expect(table.finishCustomerCrawl).toHaveBeenCalledWith("b1", "crawl-1", "T1");
    expect(table.rows.size).toBe(15);
    expect(deps.memory.halfDone).toBeNull();
    stop();
  });

  it("keeps a crawl stopped between pages for the next loop of the page", async () => {
    const table = memoryTable();
    const server = pagedServer(4);
    const memory: CrawlMemory = { halfDone: null };
    let release: () => void = () => undefined;
    server.page.mockImplementationOnce(async () => ({ items: [person("a")], nextCursor: "after-0" }));
    server.page.mockImplementationOnce(
      () => new Promise((resolve) => (release = () => resolve({ items: [person("b")], nextCursor: "after-1" }))),
    );
    const first = loopDeps(table, server, memory);
    const stop = customerCacheSync("b1", first.deps);
    await settle();
    stop();
    release();
    await settle();
    // The page that came after the stop is not written; it is asked again.
    expect(table.putCustomerPage).toHaveBeenCalledTimes(1);
    expect(memory.halfDone).toMatchObject({ crawlId: "crawl-1", cursor: "after-0" });

    const again = loopDeps(table, server, memory);
    const stopAgain = customerCacheSync("b1", again.deps);
    await settle();
    expect(cursorsAsked(server)).toEqual([null, "after-0", "after-0", "after-1", "after-2"]);
    expect(table.finishCustomerCrawl).toHaveBeenCalledWith("b1", "crawl-1", "T1");
    stopAgain();
  });

  it("clears another business's cache and its half-done crawl before crawling", async () => {
    const table = memoryTable();
    table.rows.set("old", { businessId: "b0", crawlId: "c0", customer: person("old") });
    table.setMeta({ businessId: "b0", syncedAt: Date.now(), rowCount: 1, watermark: "T0" });
    const server = pagedServer(2);
    const memory: CrawlMemory = { halfDone: { businessId: "b0", crawlId: "c0", watermark: "T0", cursor: "after-0", written: 3 } };
    const { deps } = loopDeps(table, server, memory);
    const stop = customerCacheSync("b1", deps);
    await settle();
    expect(table.clearCustomerCache).toHaveBeenCalledTimes(1);
    expect(table.clearCustomerCache.mock.invocationCallOrder[0]).toBeLessThan(table.putCustomerPage.mock.invocationCallOrder[0]!);
    expect(cursorsAsked(server)).toEqual([null, "after-0"]);
    expect(table.meta()).toMatchObject({ businessId: "b1", rowCount: 6 });
    expect(table.rows.has("old")).toBe(false);
    stop();
  });

  it("crawls when the server's changes do not fit one answer", async () => {
    const table = memoryTable();
    table.setMeta({ businessId: "b1", syncedAt: Date.now(), rowCount: 0, watermark: "T0" });
    const server = pagedServer(1);
    server.changes.push({ items: [], removedIds: [], serverTime: "T9", truncated: true });
    const { deps } = loopDeps(table, server);
    const stop = customerCacheSync("b1", deps);
    await settle();
    expect(table.applyCustomerDelta).not.toHaveBeenCalled();
    expect(table.finishCustomerCrawl).toHaveBeenCalledWith("b1", "crawl-1", "T1");
    stop();
  });

  it("leaves a filled cache alone when a crawl reads nobody", async () => {
    const table = memoryTable();
    table.rows.set("kept", { businessId: "b1", crawlId: "c0", customer: person("kept") });
    const server = pagedServer(1, 0);
    const { deps } = loopDeps(table, server);
    const stop = customerCacheSync("b1", deps);
    await settle();
    expect(table.finishCustomerCrawl).not.toHaveBeenCalled();
    expect(table.rows.has("kept")).toBe(true);
    stop();
  });

  it.each([
    ["the till has no durable database", "available"],
    ["the server is out of reach", "isConnected"],
    ["the person may not see customers", "permitted"],
  ] as const)("asks nothing while %s, and runs when the link comes back", async (_, which) => {
    const table = memoryTable();
    const server = pagedServer(1);
    const { deps, setStatus } = loopDeps(table, server);
    if (which === "available") deps.available.mockResolvedValue(false);
    else deps[which].mockReturnValue(false);
    const stop = customerCacheSync("b1", deps);
    await tick();
    expect(server.page).not.toHaveBeenCalled();
    expect(server.changesSince).not.toHaveBeenCalled();
    if (which === "available") deps.available.mockResolvedValue(true);
    else deps[which].mockReturnValue(true);
    setStatus("slow");
    await settle();
    expect(server.page).not.toHaveBeenCalled();
    setStatus("connected");
    await settle();
    expect(server.page).toHaveBeenCalledTimes(1);
    stop();
  });
});
