import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { renderHook, waitFor } from "@testing-library/react";
import { createElement, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keepLastKnownModules, resetModules } from "../../../platform/access/modules";
import type { ServerClient } from "../../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../../platform/session/page-objects";
import { useKitchenDisplaySettings } from "./kitchen-settings";
import { planSaleKitchen } from "./sale-kitchen";

const connectivity = vi.hoisted(() => ({ status: "connected" as "connected" | "disconnected" }));
vi.mock("../../../platform/server/use-connectivity", () => ({ useConnectivity: () => ({ status: connectivity.status }) }));
vi.mock("../../../platform/terminal/identity", () => ({ currentTerminal: () => ({ businessId: "biz_demo" }) }));

const noStation = { enabled: true, hasStation: false, sendBeforePayment: false, kitchenLanguage: null };

function settingsHook(answer: () => Promise<unknown>) {
  const server = { restaurant: { kds: { displayEnabled: { query: answer } } } } as unknown as ServerClient;
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const wrapper = ({ children }: { children: ReactNode }) =>
    createElement(QueryClientProvider, { client }, createElement(PageObjectsProvider, { objects: { ...pageObjects, server }, children }));
  return renderHook(() => useKitchenDisplaySettings(), { wrapper });
}

/** A sale rung offline on a till without a kitchen printer, with lines the kitchen has not had. */
const offlineSale = (settings: ReturnType<typeof useKitchenDisplaySettings>) =>
  planSaleKitchen({
    restaurant: true,
    reachable: false,
    hasKitchenPrinter: false,
    kitchenPrinterLanguage: null,
    settings,
    hasUnfiredLines: true,
  });

beforeEach(() => {
  localStorage.clear();
  keepLastKnownModules(["pos-core", "restaurant"]);
  connectivity.status = "connected";
});
afterEach(() => resetModules());

describe("the kitchen screen's settings on a till started while the server is out of reach", () => {
  it("are the ones last read, so a kitchen without a station asks nothing of an offline sale and tells nothing", async () => {
    const online = settingsHook(async () => noStation);
    await waitFor(() => expect(online.result.current).toEqual(noStation));
    online.unmount();
    connectivity.status = "disconnected";
    const asked = vi.fn(async () => noStation);
    const started = settingsHook(asked);
    expect(started.result.current).toEqual(noStation);
    expect(asked).not.toHaveBeenCalled();
    expect(offlineSale(started.result.current)).toEqual({ ask: null, notTold: false });
  });

  it.each([
    ["none were ever read", null],
    ["what was kept does not read as settings", JSON.stringify({ enabled: "yes" })],
  ])("count the screen as in use when %s, and the cashier is told to tell the kitchen", (_, kept) => {
    if (kept) localStorage.setItem("tivra.kitchenSettings.biz_demo", kept);
    connectivity.status = "disconnected";
    const started = settingsHook(async () => noStation);
    expect(started.result.current).toBeUndefined();
    expect(offlineSale(started.result.current).notTold).toBe(true);
  });
});
