import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import { createElement, type ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { enabledModulesKey } from "../server/queries";
import { keepLastKnownModules, resetModules, useModuleCheck, useModuleEnabled, useModulesLoaded } from "./modules";

afterEach(() => resetModules());

function shownWith(client: QueryClient) {
  const wrapper = ({ children }: { children: ReactNode }) => createElement(QueryClientProvider, { client }, children);
  return {
    one: renderHook(() => useModuleEnabled("restaurant"), { wrapper }),
    many: renderHook(() => useModuleCheck(), { wrapper }),
    loaded: renderHook(() => useModulesLoaded(), { wrapper }),
  };
}

// The cache tells its screens of a change on the next turn of the event loop.
async function told(change: () => unknown): Promise<void> {
  await act(async () => {
    change();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

describe("a screen reading the business's modules", () => {
  it("draws again when a module is switched on or off while it is shown", async () => {
    const client = new QueryClient();
    client.setQueryData(enabledModulesKey(), ["pos-core"]);
    const { one, many } = shownWith(client);
    expect(one.result.current).toBe(false);
    expect(many.result.current("restaurant")).toBe(false);

    await told(() => client.setQueryData(enabledModulesKey(), ["pos-core", "restaurant"]));
    expect(one.result.current).toBe(true);
    expect(many.result.current("restaurant")).toBe(true);
    expect(many.result.current("delivery")).toBe(false);

    // A change of person forgets the list and clears the page's cache; the next drawing has none.
    await told(() => (resetModules(), client.clear()));
    one.rerender();
    many.rerender();
    expect(one.result.current).toBe(false);
    expect(many.result.current("pos-core")).toBe(false);
  });

  it("works from the device's last known list until the server answers, which then wins", async () => {
    keepLastKnownModules(["pos-core", "restaurant"]);
    const client = new QueryClient();
    const { one, many, loaded } = shownWith(client);
    expect([one.result.current, loaded.result.current]).toEqual([true, false]);

    await told(() => client.setQueryData(enabledModulesKey(), ["pos-core", "delivery"]));
    expect([one.result.current, many.result.current("delivery"), loaded.result.current]).toEqual([false, true, true]);
  });
});
