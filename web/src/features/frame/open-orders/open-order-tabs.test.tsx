import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { Cart, OpenOrderSummary } from "../../../../../contract/server";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import type { ServerClient } from "../../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../../platform/session/page-objects";
import { useSessionStore } from "../../../platform/session/session-store";
import { OpenOrderTabs } from "./open-order-tabs";
import { distinctNames, heldAgo, orderName, orderTabs } from "../../../domain/orders/order-tabs";

const order = (fields: Partial<OpenOrderSummary>): OpenOrderSummary => ({
  cartId: "cart_a",
  isCurrent: false,
  label: null,
  tableName: null,
  customerName: null,
  orderType: null,
  itemCount: 2,
  totalUsd: "4.50",
  totalLbp: "402750",
  priceCurrency: "USD",
  heldAt: null,
  cashierId: "usr_cashier",
  cashierName: "Lina Saad",
  heldOnServer: "here",
  ...fields,
});
const cartOf = (cartId: string, lines: number, totalUsd: string) =>
  ({ cartId, items: Array.from({ length: lines }, (_, i) => ({ id: `l${i}` })), totalUsd, totalLbp: "0" }) as unknown as Cart;

describe("open-order tab rules", () => {
  it("gives a tab only to orders with items that this till can reach, the current one live from the cart", () => {
    const list = [
      order({ cartId: "cart_empty", itemCount: 0 }),
      order({ cartId: "cart_elsewhere", heldOnServer: "elsewhere" }),
      order({ cartId: "cart_offline", heldOnServer: "needsConnection" }),
      order({ cartId: "cart_b" }),
      order({ cartId: "cart_now", isCurrent: true, itemCount: 0, totalUsd: "0.00" }),
    ];
    const tabs = orderTabs(list, cartOf("cart_now", 3, "9.75"));
    expect(tabs.map((tab) => [tab.order.cartId, tab.itemCount, tab.totalUsd])).toEqual([
      ["cart_b", 2, "4.50"],
      ["cart_now", 3, "9.75"],
    ]);
  });

  it.each([
    [
      { label: "  Window seat ", tableName: "T1" },
      { kind: "label", text: "Window seat" },
    ],
    [
      { label: "   ", tableName: "T1", customerName: "Nour" },
      { kind: "table", name: "T1" },
    ],
    [
      { customerName: "Nour Khalil", orderType: "delivery" as const },
      { kind: "customer", text: "Nour Khalil" },
    ],
    [{ orderType: "dine_in" as const }, { kind: "orderType", orderType: "dine_in" }],
    [{}, { kind: "none" }],
  ])("names %j as %j", (fields, name) => expect(orderName(order(fields))).toEqual(name));

  it("numbers the later tabs of a name already in the strip, in the strip's order", () => {
    const numbered = (name: string, n: number) => `${name} ${n}`;
    expect(distinctNames(["Takeaway", "Nour", "Takeaway", "Order", "Takeaway", "Nour"], numbered)).toEqual([
      "Takeaway",
      "Nour",
      "Takeaway 2",
      "Order",
      "Takeaway 3",
      "Nour 2",
    ]);
  });

  it.each([
    [59_999, { unit: "s", count: 59 }],
    [60_000, { unit: "m", count: 1 }],
    [3_599_000, { unit: "m", count: 59 }],
    [3_600_000, { unit: "h", count: 1 }],
    [-5000, { unit: "s", count: 0 }],
  ])("counts %i ms since holding as %j", (ms, ago) => expect(heldAgo(new Date(1_000_000_000), 1_000_000_000 + ms)).toEqual(ago));
});

function strip(server: Record<string, unknown>) {
  const root = createRootRoute({ component: () => <OpenOrderTabs registerId="reg_front" /> });
  const router = createRouter({
    routeTree: root.addChildren([createRoute({ getParentRoute: () => root, path: "open-orders" })]),
    history: createMemoryHistory({ initialEntries: ["/"] }),
  });
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server: { pos: { cart: server } } as unknown as ServerClient }}>
        <RouterProvider router={router} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
}

describe("the open-order strip", () => {
  let calls: string[];
  let list: OpenOrderSummary[];
  const cart = {
    get: { query: async () => cartOf("cart_now", 1, "2.00") },
    listOpen: {
      query: async () => {
        calls.push("listOpen");
        return list;
      },
    },
  };
  beforeEach(() => {
    resetToastsForTests();
    useSessionStore.setState({ user: { id: "usr_cashier" } as never });
    calls = [];
    list = [
      order({ cartId: "cart_now", isCurrent: true, itemCount: 1, totalUsd: "2.00" }),
      order({ cartId: "cart_b", label: "Table by the door", cashierId: "usr_manager", cashierName: "Karim Nassar", priceCurrency: "LBP" }),
    ];
  });

  it("names each tab for screen readers with its items, total and another cashier", async () => {
    strip(cart);
    const other = await screen.findByRole("tab", { name: /Table by the door/ });
    expect(other.getAttribute("aria-label")).toMatch(/^\u2068?Table by the door\u2069?, 2 items, .*402,750.*, Karim Nassar$/);
    expect(screen.getByRole("tab", { selected: true }).getAttribute("aria-label")).toBe("Order, 1 item, $2.00");
  });

  it("tells two held takeaway orders apart", async () => {
    list = [
      order({ cartId: "cart_now", isCurrent: true, itemCount: 1, totalUsd: "2.00", orderType: "takeaway" }),
      order({ cartId: "cart_b", orderType: "takeaway" }),
      order({ cartId: "cart_c", orderType: "takeaway", itemCount: 1 }),
    ];
    strip(cart);
    await screen.findByRole("tab", { name: /Takeaway 3/ });
    const names = screen.getAllByRole("tab").map((tab) =>
      tab
        .getAttribute("aria-label")!
        .split(",")[0]!
        .replace(/[\u2068\u2069]/g, ""),
    );
    expect(names).toEqual(["Takeaway", "Takeaway 2", "Takeaway 3"]);
  });

  it("'New' whose answer did not set anything aside shows no toast, and reloads the lists", async () => {
    strip({ ...cart, setAside: { mutate: async () => ({ setAside: false }) } });
    fireEvent.click(await screen.findByRole("button", { name: "New" }));
    await waitFor(() => expect(calls.length).toBeGreaterThan(1));
    expect(useToasts.getState().toasts).toEqual([]);
  });

  it("shows a failed switch's message and reloads the lists so the strip shows the server's state", async () => {
    strip({ ...cart, switchTo: { mutate: async () => Promise.reject(new Error("That order is not open on this register.")) } });
    fireEvent.click(await screen.findByRole("tab", { name: /Table by the door/ }));
    await waitFor(() => expect(useToasts.getState().toasts.map((t) => t.title)).toEqual(["That order is not open on this register."]));
    expect(calls.length).toBeGreaterThan(1);
  });

  it("names the current order, and clears its name when left empty", async () => {
    const labels: (string | null)[] = [];
    strip({
      ...cart,
      setIdentity: {
        mutate: async (input: { label: string | null }) => {
          labels.push(input.label);
          return cartOf("cart_now", 1, "2.00");
        },
      },
    });
    for (const typed of ["  Nour's coffee ", "   "]) {
      fireEvent.click(await screen.findByRole("button", { name: "Name this order" }));
      const name = screen.getByRole("textbox", { name: "Order name" });
      fireEvent.change(name, { target: { value: typed } });
      fireEvent.submit(name.closest("form")!);
      await waitFor(() => expect(labels).toHaveLength(typed === "   " ? 2 : 1));
    }
    expect(labels).toEqual(["Nour's coffee", null]);
  });
});

describe("a double press on the strip", () => {
  it.each([
    ["New", "setAside"],
    ["the other order's tab", "switchTo"],
  ])("on %s sends one call", async (_what, procedure) => {
    resetToastsForTests();
    useSessionStore.setState({ user: { id: "usr_cashier" } as never });
    const sent: string[] = [];
    let answer: (value: unknown) => void = () => {};
    const pending = () =>
      new Promise((resolve) => {
        sent.push(procedure);
        answer = resolve;
      });
    const list = [
      order({ cartId: "cart_now", isCurrent: true, itemCount: 1, totalUsd: "2.00" }),
      order({ cartId: "cart_b", label: "Table by the door" }),
    ];
    strip({
      get: { query: async () => cartOf("cart_now", 1, "2.00") },
      listOpen: { query: async () => list },
      setAside: { mutate: pending },
      switchTo: { mutate: pending },
    });
    const target =
      procedure === "setAside"
        ? await screen.findByRole("button", { name: "New" })
        : await screen.findByRole("tab", { name: /Table by the door/ });
    await act(async () => {
      fireEvent.click(target);
      fireEvent.click(target);
    });
    expect(sent).toEqual([procedure]);
    await act(async () => answer(procedure === "setAside" ? { setAside: true } : cartOf("cart_b", 2, "3.00")));
  });
});
