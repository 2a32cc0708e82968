import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import { ServerCallError } from "../../domain/lib/call-error";
import { procedureKey } from "../../platform/server/query-client";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { readPinnedCopy, usePinToggle } from "./catalogue-source";

const PINS = procedureKey("catalog.pinnedIds");

function pinning(server: {
  catalog: {
    setPinned: { mutate: (input: { productId: string; pinned: boolean }) => Promise<unknown> };
    pinnedIds: { query: () => Promise<string[]> };
  };
}) {
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queries.setQueryData(PINS, ["prd_1", "prd_2"]);
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>{children}</PageObjectsProvider>
    </QueryClientProvider>
  );
  const { result } = renderHook(() => usePinToggle("biz_demo"), { wrapper });
  return { toggle: result.current, pins: () => queries.getQueryData<string[]>(PINS) };
}

beforeEach(() => {
  resetToastsForTests();
  localStorage.clear();
});

describe("pinning a product from its menu", () => {
  it("puts a new pin last and takes an unpinned one out, here and in the till's copy", async () => {
    let pins = ["prd_1", "prd_2"];
    const server = {
      catalog: {
        setPinned: {
          mutate: vi.fn(async ({ productId, pinned }: { productId: string; pinned: boolean }) => {
            pins = [...pins.filter((id) => id !== productId), ...(pinned ? [productId] : [])];
            return { success: true };
          }),
        },
        pinnedIds: { query: vi.fn(async () => pins) },
      },
    };
    const { toggle, pins: cached } = pinning(server);
    act(() => toggle({ productId: "prd_3", pinned: true }));
    await waitFor(() => expect(cached()).toEqual(["prd_1", "prd_2", "prd_3"]));
    act(() => toggle({ productId: "prd_1", pinned: false }));
    await waitFor(() => expect(cached()).toEqual(["prd_2", "prd_3"]));
    expect(readPinnedCopy(localStorage, "biz_demo")).toEqual(["prd_2", "prd_3"]);
  });

  it("says why a refused pin did not change, and keeps the pins as they were", async () => {
    const server = {
      catalog: {
        setPinned: { mutate: vi.fn(async () => Promise.reject(new ServerCallError("You may not change the catalogue."))) },
        pinnedIds: { query: vi.fn(async () => ["prd_1", "prd_2"]) },
      },
    };
    const { toggle, pins } = pinning(server);
    act(() => toggle({ productId: "prd_3", pinned: true }));
    await waitFor(() => expect(useToasts.getState().toasts[0]).toMatchObject({ title: "Could not change the pin" }));
    expect(useToasts.getState().toasts[0]?.description).toContain("You may not change the catalogue.");
    expect(pins()).toEqual(["prd_1", "prd_2"]);
  });

  it.each([
    ["no copy", null, null],
    ["a damaged copy", "[prd_1", null],
    ["a copy that is not a list of ids", '{"ids":[1]}', null],
    ["the last list heard", '["prd_9","prd_4"]', ["prd_9", "prd_4"]],
  ])("reads %s of the business's pins as %j", (_case, stored, ids) => {
    if (stored !== null) localStorage.setItem("pos:sale:pinnedIds:biz_demo", stored);
    expect(readPinnedCopy(localStorage, "biz_demo")).toEqual(ids);
  });
});
