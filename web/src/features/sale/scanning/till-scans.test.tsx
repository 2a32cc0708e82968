import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LookupResult } from "../../../../../contract/server";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import { ServerCallError } from "../../../domain/lib/call-error";
import { TillRuleError } from "../../../../../contract/rules/errors";
import { englishText } from "../../../test/english-text";
import { LIRA_SHOP_PRICE_LABEL } from "../../../domain/till-core/scale-labels";
import type { ServerClient } from "../../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../../platform/session/page-objects";
import { useSessionStore } from "../../../platform/session/session-store";
import { lookupResult } from "../../../test/lookup-results";
import { useBusHandler } from "../../../platform/bus/use-bus";
import { bus } from "../../../platform/bus/bus";
import { useTillScans } from "./till-scans";

/** The payment dialog as the bus sees it: registered while it is open. */
let closePayment = () => {};

const cashier = {
  id: "usr_cashier",
  email: "lina@demo.test",
  name: "Lina Saad",
  role: "cashier",
  roleName: "Cashier",
  permissions: ["pos.sale.create"],
  vertical: null,
};

function fakeServer(lookup: (input: { sku: string }) => Promise<LookupResult | null>) {
  const lookups: string[] = [];
  const added: unknown[] = [];
  const server = {
    pos: {
      lookupBarcode: {
        query: (input: { sku: string }) => {
          lookups.push(input.sku);
          return lookup(input);
        },
      },
      cart: {
        addItem: {
          mutate: async (input: unknown) => {
            added.push(input);
            return { cartId: "cart_1", items: [] };
          },
        },
        get: { query: async () => ({ cartId: "cart_1", items: [] }) },
      },
    },
  };
  return { server: server as unknown as ServerClient, lookups, added };
}

/** The sale screen as the hand-over sees it: it takes scans, or is too slow to mount, or never takes them. */
function Sale({ takes }: { takes: boolean }) {
  useBusHandler("pos:scanned-code", ({ code }) => {
    if (!takes) return false;
    taken.push(code);
  });
  return <h1>sale</h1>;
}
let taken: string[] = [];

function Till({ ready }: { ready: boolean }) {
  useTillScans({ registerId: "reg_front", ready });
  return <Outlet />;
}

function mount(path: string, server: ServerClient, { ready = true, saleTakes = true } = {}) {
  const root = createRootRoute({ component: () => <Till ready={ready} /> });
  const sale = createRoute({ getParentRoute: () => root, path: "sale", component: () => <Sale takes={saleTakes} /> });
  const reports = createRoute({ getParentRoute: () => root, path: "reports", component: () => <h1>reports</h1> });
  const router = createRouter({
    routeTree: root.addChildren([sale, reports]),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server }}>
        <RouterProvider router={router} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return router;
}

/** A scanner's burst on the page itself: every key at once, then Enter. */
// A scanner's burst, a key a millisecond: each key carries the time it was
// pressed, so a busy machine dispatching 10,000 of them slowly still reads as
// one burst (the listener times keys by their stamps, as a real keyboard's).
function scan(code: string) {
  const start = performance.now();
  act(() => {
    [...code, "Enter"].forEach((key, i) => {
      const press = new KeyboardEvent("keydown", { key, bubbles: true });
      Object.defineProperty(press, "timeStamp", { value: start + i });
      window.dispatchEvent(press);
    });
  });
}

const toastTexts = () => useToasts.getState().toasts.map((toast) => toast.title);

beforeEach(() => {
  resetToastsForTests();
  taken = [];
  useSessionStore.setState({ user: cashier, token: "t" });
  closePayment();
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("a scan made outside the sale screen's field", () => {
  it("goes to the sale screen when it is there, and nothing is looked up here", async () => {
    const { server, lookups } = fakeServer(async () => lookupResult());
    mount("/sale", server);
    await screen.findByRole("heading", { name: "sale" });
    scan("5449000000996");
    expect(taken).toEqual(["5449000000996"]);
    expect(lookups).toEqual([]);
  });

  it("goes first to a dialog that waits for the next scan", async () => {
    const { server } = fakeServer(async () => lookupResult());
    mount("/sale", server);
    await screen.findByRole("heading", { name: "sale" });
    const claimed: string[] = [];
    const release = bus.register("pos:next-scan", ({ code }) => {
      claimed.push(code);
      return true;
    });
    scan("5449000000996");
    release();
    expect(claimed).toEqual(["5449000000996"]);
    expect(taken).toEqual([]);
  });

  it("from another screen, opens the sale screen and hands the code over once it is there", async () => {
    const { server, lookups } = fakeServer(async () => lookupResult());
    const router = mount("/reports", server);
    await screen.findByRole("heading", { name: "reports" });
    scan("5449000000996");
    await waitFor(() => expect(taken).toEqual(["5449000000996"]));
    expect(router.state.location.pathname).toBe("/sale");
    expect(lookups).toEqual([]);
  });

  it("is added by the till itself when the sale screen never takes it, with the scale label's weight", async () => {
    const { server, added } = fakeServer(async () =>
      lookupResult({ variantId: "v_cheese", productName: "Halloumi", scaleLabel: { kind: "weight", value: "0.412", quantity: "0.412" } }),
    );
    mount("/reports", server, { saleTakes: false });
    await screen.findByRole("heading", { name: "reports" });
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    scan("2012345004127");
    await act(async () => {
      vi.advanceTimersByTime(2900);
    });
    expect(added).toEqual([]);
    await act(async () => {
      vi.advanceTimersByTime(200);
    });
    vi.useRealTimers();
    await waitFor(() =>
      expect(added).toEqual([expect.objectContaining({ registerId: "reg_front", variantId: "v_cheese", quantity: 0.412 })]),
    );
  });

  it("is not added while the payment is open: the cashier is told why", async () => {
    const { server, lookups, added } = fakeServer(async () => lookupResult());
    mount("/sale", server);
    await screen.findByRole("heading", { name: "sale" });
    closePayment = bus.register("payment:open", () => {});
    scan("5449000000996");
    expect(taken).toEqual([]);
    expect(lookups).toEqual([]);
    expect(added).toEqual([]);
    expect(toastTexts()).toEqual(["Scan not added: the payment is open. Close it to add the item, so the total is the one you charge."]);
  });

  it("is not heard without an open shift", async () => {
    const { server } = fakeServer(async () => lookupResult());
    mount("/sale", server, { ready: false });
    await screen.findByRole("heading", { name: "sale" });
    scan("5449000000996");
    expect(taken).toEqual([]);
  });
});

describe("what the till says when it adds a scan itself and cannot", () => {
  const transport = new ServerCallError("fetch failed", { transport: true });
  // The server's words, or the till's own refusal while it answers alone.
  const lira = new ServerCallError(englishText(LIRA_SHOP_PRICE_LABEL, { option: { key: "scan.scaleLabel.weightOption" } }), {
    data: { code: "BAD_REQUEST" },
  });
  const liraHere = new TillRuleError(LIRA_SHOP_PRICE_LABEL, { option: { key: "scan.scaleLabel.weightOption" } });
  const other = new ServerCallError("Internal error", { data: { code: "INTERNAL_SERVER_ERROR" } });
  it.each([
    ["no answer", "5449000000996", () => Promise.reject(transport), "Cannot connect to API server. Retrying..."],
    ["a price label in a lira shop", "2112345012342", () => Promise.reject(lira), lira.message],
    ["a price label in a lira shop, refused by the till itself", "2112345012342", () => Promise.reject(liraHere), lira.message],
    [
      "an answer that could not be read",
      "5449000000996",
      () => Promise.reject(new Error("Unexpected token")),
      "Cannot connect to API server. Retrying...",
    ],
    ["another refusal", "5449000000996", () => Promise.reject(other), "No product has the code “5449000000996”."],
    ["no product", "5449000000996", () => Promise.resolve(null), "No product has the code “5449000000996”."],
    [
      "an expired pack the shop blocks",
      "5449000000996",
      () =>
        Promise.resolve(
          lookupResult({
            productName: "Yoghurt",
            gs1: { gtin: "05449000000996", expiry: "2026-01-02", lot: null, serial: null, expired: true, blocked: true },
          }),
        ),
      "This pack of Yoghurt expired on 2026-01-02. It cannot be sold: take it off the shelf and write it off as Expired.",
    ],
    [
      "goods sold by weight without a label",
      "5449000000996",
      () => Promise.resolve(lookupResult({ productType: "weighted", uomAbbreviation: "kg" })),
      "This item is sold by weight. Scan it on the sale screen to enter its weight.",
    ],
    ["garbage", "\u0001\u0002\u0003\u0004", () => Promise.resolve(null), "That scan could not be read. Scan the item again."],
    [
      "a code of 10,000 characters",
      "7".repeat(10_000),
      () => Promise.resolve(null),
      "That is too long to be a barcode. Scan the item again, or type its code.",
    ],
  ])("%s", async (_case, code, answer, said) => {
    const { server, added } = fakeServer(answer as () => Promise<LookupResult | null>);
    mount("/sale", server, { saleTakes: false });
    await screen.findByRole("heading", { name: "sale" });
    scan(code);
    await waitFor(() => expect(toastTexts()).toEqual([said]));
    expect(added).toEqual([]);
  });
});
