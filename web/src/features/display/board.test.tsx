import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";
import type { CustomerBoard } from "./board-answer";
import { installFakeShell } from "../../test/fake-shell";

const customerBoard = vi.hoisted(() => vi.fn());
const identity = vi.hoisted(() => ({ terminal: null as unknown, unreadable: false }));
vi.mock("../../platform/server/client", () => ({ anonymousServer: { restaurant: { kds: { customerBoard: { query: customerBoard } } } } }));
vi.mock("../../platform/terminal/identity", () => ({
  ensureTerminal: async () => identity.terminal,
  terminalIdentityState: () => ({ terminal: identity.terminal, hydrated: true, unreadable: identity.unreadable, error: null }),
}));

const { BOARD_POLL_MS, CustomerDisplayPage, IDENTITY_RETRY_MS } = await import("./board");

const paired = {
  terminalId: "term_front",
  terminalSecret: "s",
  businessId: "biz_demo",
  businessName: "Demo Market (stored)",
  registerId: "reg_front",
  pairedServerUrl: null,
};

const demoBoard: CustomerBoard = {
  businessName: "Demo Market",
  kitchenDisplayEnabled: true,
  orders: [
    { id: "ord_1", isReady: false, ticketNumber: 41 },
    { id: "ord_2", isReady: false, ticketNumber: "42" },
    { id: "ord_3", isReady: false, cartId: "cart_9S4P5307", transactionId: "txn_0001" },
    { id: "ord_4", isReady: true, transactionId: "txn_0000001038" },
  ],
};

/** Lets the identity read, the first request and the cache's notifications settle, well inside one poll. */
async function flush() {
  for (let round = 0; round < 5; round++) await act(() => vi.advanceTimersByTimeAsync(10));
}

async function openBoard(path = "/display") {
  const root = createRootRoute({ component: Outlet });
  const routes = [
    createRoute({ getParentRoute: () => root, path: "/display", component: CustomerDisplayPage }),
    createRoute({ getParentRoute: () => root, path: "/pair", component: () => <p>pairing</p> }),
    createRoute({ getParentRoute: () => root, path: "/", component: () => <p>landing</p> }),
  ];
  const router = createRouter({ routeTree: root.addChildren(routes), history: createMemoryHistory({ initialEntries: [path] }) });
  const queryClient = new QueryClient();
  render(
    <QueryClientProvider client={queryClient}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  await flush();
  return router;
}

const numbersIn = (name: string) =>
  within(screen.getByRole("region", { name }))
    .queryAllByRole("listitem")
    .map((item) => item.textContent);

beforeEach(() => {
  vi.useFakeTimers();
  customerBoard.mockReset();
  identity.terminal = paired;
  identity.unreadable = false;
});

afterEach(() => {
  vi.useRealTimers();
});

describe("customer display board", () => {
  it("lists the unready orders under Preparing and the ready ones as cards, numbered from the ids when there is no ticket", async () => {
    customerBoard.mockResolvedValue(demoBoard);
    await openBoard();
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Demo Market");
    expect(numbersIn("Preparing")).toEqual(["41", "42", "5307"]);
    expect(numbersIn("Ready for collection")).toEqual(["1038"]);
    expect(screen.queryByText("Reconnecting")).toBeNull();
  });

  it.each([
    ["the kitchen display is off", { ...demoBoard, kitchenDisplayEnabled: false }, "Order updates are not shown on this screen"],
    ["there are no orders", { ...demoBoard, orders: [] }, "No orders right now"],
    ["nothing is ready", { ...demoBoard, orders: demoBoard.orders.slice(0, 2) }, "Nothing ready yet"],
    [
      "the answer is malformed",
      { businessName: 7, kitchenDisplayEnabled: "yes", orders: "x" },
      "Order updates are not shown on this screen",
    ],
  ])("says so when %s", async (_case, answer, sentence) => {
    customerBoard.mockResolvedValue(answer);
    await openBoard();
    expect(screen.getByText(sentence)).toBeTruthy();
  });

  it("polls every five seconds, keeps the last board through a failed poll and shows Reconnecting until one succeeds", async () => {
    customerBoard.mockResolvedValueOnce(demoBoard).mockRejectedValueOnce(new Error("Failed to fetch")).mockResolvedValue(demoBoard);
    await openBoard();
    expect(customerBoard).toHaveBeenCalledTimes(1);

    await act(() => vi.advanceTimersByTimeAsync(BOARD_POLL_MS));
    await flush();
    expect(customerBoard).toHaveBeenCalledTimes(2);
    expect(screen.getByRole("status").textContent).toBe("Reconnecting");
    expect(numbersIn("Preparing")).toEqual(["41", "42", "5307"]);

    await act(() => vi.advanceTimersByTimeAsync(BOARD_POLL_MS));
    await flush();
    expect(customerBoard).toHaveBeenCalledTimes(3);
    expect(screen.queryByText("Reconnecting")).toBeNull();
  });

  it("an unpaired till goes to pairing without asking the server", async () => {
    identity.terminal = null;
    const router = await openBoard();
    expect(router.state.location.pathname).toBe("/pair");
    expect(customerBoard).not.toHaveBeenCalled();
  });

  it("a store that could not be read is read again instead of sending the till to pairing", async () => {
    identity.terminal = null;
    identity.unreadable = true;
    customerBoard.mockResolvedValue(demoBoard);
    const router = await openBoard();
    expect(router.state.location.pathname).toBe("/display");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Orders");

    identity.terminal = paired;
    identity.unreadable = false;
    await act(() => vi.advanceTimersByTimeAsync(IDENTITY_RETRY_MS));
    await flush();
    expect(numbersIn("Ready for collection")).toEqual(["1038"]);
  });

  it("Escape closes the customer-display window, and elsewhere goes to the landing", async () => {
    customerBoard.mockResolvedValue(demoBoard);
    const shell = installFakeShell({ label: "customer-display", answers: { "plugin:window|close": () => null } });
    await openBoard();
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    await flush();
    expect(shell.calls.map((call) => call.cmd)).toContain("plugin:window|close");
    cleanupShell();

    const router = await openBoard();
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    await flush();
    expect(router.state.location.pathname).toBe("/");
  });
});

function cleanupShell() {
  delete window.__TIVRA__;
}
