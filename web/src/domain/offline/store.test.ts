// Which store answers, when the durable one is tried again, and who hears of changes.
import "fake-indexeddb/auto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { fallbackStore, UNSENT_SALES_REFUSAL } from "./fallback-store";
import { connectOfflinePorts } from "../../test/offline-ports";

type Accessor = typeof import("./store");

/** A durable chunk whose store answers every operation with the operation's name. */
function durableChunk(options: { usable?: () => Promise<void> } = {}) {
  const sqliteStore: Record<string, ReturnType<typeof vi.fn>> = {};
  for (const name of Object.keys(fallbackStore)) sqliteStore[name] = vi.fn(async () => name);
  return { assertUsable: vi.fn(options.usable ?? (async () => undefined)), sqliteStore };
}

async function accessorWith(chunk: Record<string, unknown> | (() => Record<string, unknown>)): Promise<Accessor> {
  vi.resetModules();
  await connectOfflinePorts();
  vi.doMock("./sqlite-store", typeof chunk === "function" ? chunk : () => chunk);
  return import("./store");
}

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.doUnmock("./sqlite-store");
  vi.useRealTimers();
});

describe("the offline store accessor", () => {
  it("answers the fallback in a plain browser, which refuses to queue a sale", async () => {
    const accessor = await accessorWith(durableChunk());
    const store = await accessor.offlineStore();
    expect(accessor.isDurable()).toBe(false);
    expect(await accessor.storeIsDurable()).toBe(false);
    await expect(store.enqueueOutbox({} as never)).rejects.toThrow(UNSENT_SALES_REFUSAL);
  });

  it("answers the durable store inside the till, loaded once for concurrent askers", async () => {
    installFakeShell();
    let loads = 0;
    const chunk = durableChunk();
    const accessor = await accessorWith(() => {
      loads++;
      return chunk;
    });
    const [first, second] = await Promise.all([accessor.offlineStore(), accessor.offlineStore()]);
    expect(first).toBe(second);
    expect(loads).toBe(1);
    expect(accessor.isDurable()).toBe(true);
    expect(await first.getProduct("b", "p")).toBe("getProduct");
    expect(chunk.assertUsable).toHaveBeenCalledTimes(1);
  });

  it.each([["has an unusable database", { usable: () => Promise.reject("unable to open database file") }, "unable to open database file"]])(
    "stays on the fallback for 5,000 ms when the durable chunk %s",
    async (_case, options, reason) => {
      installFakeShell();
      vi.useFakeTimers({ toFake: ["Date"] });
      const accessor = await accessorWith(durableChunk(options));
      await accessor.offlineStore();
      expect(accessor.isDurable()).toBe(false);
      const warned = vi.mocked(console.warn).mock.calls.flat().map(String).join(" ");
      expect(warned).toContain(reason);

      vi.mocked(console.warn).mockClear();
      vi.advanceTimersByTime(4999);
      await accessor.offlineStore();
      expect(console.warn).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      await accessor.offlineStore();
      expect(console.warn).toHaveBeenCalledTimes(1);
    },
  );

  it("tells the listeners after each outbox change, failed or not, and not after catalogue writes", async () => {
    installFakeShell();
    const chunk = durableChunk();
    chunk.sqliteStore.blockOutboxEntry = vi.fn(async () => {
      throw new Error("disk full");
    });
    const accessor = await accessorWith(chunk);
    const store = await accessor.offlineStore();
    const heard = vi.fn();
    const stop = accessor.onOfflineStoreChange(heard);

    await store.enqueueOutbox({} as never);
    await expect(store.blockOutboxEntry("x", null)).rejects.toThrow("disk full");
    await store.putCatalog("b", []);
    await vi.waitFor(() => expect(heard).toHaveBeenCalledTimes(2));
    stop();
    await store.clearCatalog();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(heard).toHaveBeenCalledTimes(2);
  });

  it("polls on every change and every interval until stopped", async () => {
    installFakeShell();
    vi.useFakeTimers();
    const accessor = await accessorWith(durableChunk());
    const store = await accessor.offlineStore();
    const poll = vi.fn();
    const stop = accessor.pollOfflineStore(poll, 30_000);
    await store.restoreSetAside("b");
    await vi.advanceTimersByTimeAsync(0);
    expect(poll).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(poll).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(poll).toHaveBeenCalledTimes(2);
  });
});
