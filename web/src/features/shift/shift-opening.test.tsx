// The till frame around a shift: which drawer policy stands in while the
// server has not said, the way out of a colleague's shift for someone who
// may use the back office, the exchange credit that follows the register's
// pending exchange, and a float opened and recorded once however fast its
// buttons are pressed.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { PendingExchange, Shift } from "../../../../contract/server";
import { resetTillSettingsState, useTillSettings } from "../../platform/offline/till-settings-state";
import type { TenderSettings } from "../../domain/offline/tender-settings";
import { ServerCallError } from "../../domain/lib/call-error";
import type { ServerClient } from "../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { useTillSession } from "../../platform/session/till-session";
import { installFakeShell } from "../../test/fake-shell";
import { TillLayout } from "../../app/till-layout/till-layout";
import { fakeTillServer, lina, shiftOf, type Handler } from "../../test/till-frame-fixtures";
import { exchangeCreditOf } from "../../platform/session/pending-exchange";

const pendingExchange: PendingExchange = {
  id: "ret_7",
  returnNumber: "RET-0007",
  refundAmountUsd: "12.50",
  creditLbp: "1118750",
  originalTransactionId: "txn_3",
};

function mountTill(server: ServerClient) {
  const root = createRootRoute({ component: Outlet });
  const till = createRoute({ getParentRoute: () => root, id: "_pos", component: TillLayout });
  const sale = createRoute({ getParentRoute: () => till, path: "sale", component: () => <h1>Sale</h1> });
  const home = createRoute({ getParentRoute: () => root, path: "home", component: () => <h1>home</h1> });
  const router = createRouter({
    routeTree: root.addChildren([till.addChildren([sale]), home]),
    history: createMemoryHistory({ initialEntries: ["/sale"] }),
  });
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  // The till is paired to the demo business; no register of its own.
  const terminal = {
    ...pageObjects.terminal,
    use: () => ({ terminal: { businessId: "biz_demo", registerId: null }, hydrated: true }) as ReturnType<typeof pageObjects.terminal.use>,
  };
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server, terminal }}>
        <RouterProvider router={router} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { router, queryClient };
}

const cachedPolicy = (businessId: string, drawerPolicy: "shared" | "per_person") =>
  useTillSettings.setState({ businessId, settings: { drawerPolicy } as TenderSettings, registerName: null, wasOffline: true });

beforeEach(() => {
  installFakeShell();
  resetTillSettingsState();
  window.sessionStorage.clear();
  useSessionStore.setState({ user: lina, token: "t" });
  useTillSession.setState({ registerId: "reg_front", shiftId: null, shiftOpener: null, exchangeCredit: null });
});

describe("a colleague's shift on the register", () => {
  const unreachable: Handler = async () => {
    throw new ServerCallError("no answer", { transport: true });
  };

  it.each([
    ["the server's answer wins over the cache", { policy: "per_person" }, "shared", "biz_demo", "per_person"],
    ["unanswered: the paired business's cached policy", unreachable, "per_person", "biz_demo", "per_person"],
    ["unanswered: another business's cache does not count", unreachable, "per_person", "biz_other", "shared"],
    ["unanswered, nothing cached: shared", unreachable, null, "biz_demo", "shared"],
  ] as const)("%s", async (_, answer, cached, cachedFor, shown) => {
    if (cached) cachedPolicy(cachedFor, cached);
    const policy: Handler = typeof answer === "function" ? answer : async () => answer;
    mountTill(fakeTillServer({ "pos.shifts.getCurrent": async () => shiftOf("usr_manager"), "business.drawerPolicy.get": policy }).server);
    await screen.findByRole("heading", { name: "This register's shift is already open" });
    // The server answers after a moment: wait for it to have been asked.
    await waitFor(() =>
      expect(screen.queryByRole("button", { name: shown === "shared" ? "Continue on this shift" : "Sign out" })).not.toBeNull(),
    );
    expect(screen.queryByRole("button", { name: shown === "shared" ? "Sign out" : "Continue on this shift" })).toBeNull();
  });

  it("offers a cashier without the back office no way there", async () => {
    const server = fakeTillServer({ "pos.shifts.getCurrent": async () => shiftOf("usr_manager") }).server;
    mountTill(server);
    await screen.findByRole("heading", { name: "This register's shift is already open" });
    expect(screen.queryByRole("link", { name: "Skip for now" })).toBeNull();
  });

  it("goes to the back office from the notice", async () => {
    useSessionStore.setState({ user: { ...lina, role: "manager", permissions: ["admin.dashboard.view"] } });
    const { router } = mountTill(fakeTillServer({ "pos.shifts.getCurrent": async () => shiftOf("usr_owner") }).server);
    await screen.findByRole("heading", { name: "This register's shift is already open" });
    fireEvent.click(screen.getByRole("link", { name: "Skip for now" }));
    await screen.findByRole("heading", { name: "home" });
    expect(router.state.location.pathname).toBe("/home");
  });
});

describe("the register's pending exchange", () => {
  it("becomes the session's exchange credit while a shift is open, and a new answer replaces it", async () => {
    let pending: PendingExchange | null = pendingExchange;
    const stand = fakeTillServer({ "pos.returns.getPending": async () => pending });
    const { queryClient } = mountTill(stand.server);
    await waitFor(() =>
      expect(useTillSession.getState().exchangeCredit).toEqual({
        amount: "12.50",
        amountLbp: "1118750",
        returnNumber: "RET-0007",
        originalTransactionId: "txn_3",
        returnId: "ret_7",
      }),
    );
    expect(stand.named("pos.returns.getPending")[0]?.input).toEqual({ registerId: "reg_front" });

    // Set aside on the screen: the same answer again does not bring it back.
    act(() => {
      useTillSession.setState({ exchangeCredit: null });
    });
    await act(() => queryClient.invalidateQueries({ queryKey: ["pos.returns.getPending"] }));
    expect(stand.named("pos.returns.getPending")).toHaveLength(2);
    expect(useTillSession.getState().exchangeCredit).toBeNull();

    // The server's own change does.
    pending = { ...pendingExchange, id: "ret_8", returnNumber: "RET-0008" };
    await act(() => queryClient.invalidateQueries({ queryKey: ["pos.returns.getPending"] }));
    await waitFor(() => expect(useTillSession.getState().exchangeCredit?.returnNumber).toBe("RET-0008"));
    pending = null;
    await act(() => queryClient.invalidateQueries({ queryKey: ["pos.returns.getPending"] }));
    await waitFor(() => expect(useTillSession.getState().exchangeCredit).toBeNull());
  });

  it("is not asked while the register has no shift", async () => {
    const stand = fakeTillServer({ "pos.shifts.getCurrent": async () => null, "pos.returns.getPending": async () => pendingExchange });
    mountTill(stand.server);
    await screen.findByRole("heading", { name: "Open Shift" });
    expect(stand.named("pos.returns.getPending")).toEqual([]);
    expect(useTillSession.getState().exchangeCredit).toBeNull();
  });

  it.each([
    ["a refund amount that is not a number", { refundAmountUsd: "12,50" }, null],
    ["no lira figure", { creditLbp: null }, { amount: "12.50", amountLbp: null }],
    ["a lira figure that is not a number", { creditLbp: "n/a" }, { amount: "12.50", amountLbp: null }],
  ] as const)("reads %s", (_, change, expected) => {
    const credit = exchangeCreditOf({ ...pendingExchange, ...change });
    expect(credit === null ? null : { amount: credit.amount, amountLbp: credit.amountLbp }).toEqual(expected);
  });
});

describe("opening a shift", () => {
  it("sends the float once however quickly the button is pressed again", async () => {
    let current: Shift | null = null;
    let opened!: () => void;
    const stand = fakeTillServer({
      "pos.shifts.getCurrent": async () => current,
      "pos.shifts.open": () =>
        new Promise((resolve) => {
          opened = () => {
            current = shiftOf(lina.id);
            resolve({ id: "shf_1" });
          };
        }),
    });
    mountTill(stand.server);
    const button = await screen.findByRole("button", { name: "Open Shift" });
    fireEvent.change(screen.getByLabelText("Opening Cash (USD)"), { target: { value: "100" } });
    // Presses that land before the page has drawn the first one's answer.
    act(() => {
      fireEvent.click(button);
      fireEvent.click(button);
    });
    fireEvent.click(button);
    await waitFor(() => expect(stand.named("pos.shifts.open")).toHaveLength(1));
    await act(async () => opened());
    await screen.findByRole("heading", { name: "Sale" });
    expect(stand.named("pos.shifts.open")).toHaveLength(1);
  });

  it("records the float's difference once however quickly Record it is pressed again", async () => {
    let current: Shift | null = null;
    const stand = fakeTillServer({
      "pos.shifts.getCurrent": async () => current,
      "pos.shifts.open": async () => {
        current = shiftOf(lina.id);
        return { id: "shf_1" };
      },
      "pos.shifts.floatCheck": async (input: { currency: string }) =>
        input.currency === "USD"
          ? {
              boxName: "Front Till drawer",
              boxNameAr: null,
              vaultName: "Main safe",
              vaultNameAr: null,
              difference: "20.00",
              books: "100.00",
              float: "120.00",
            }
          : null,
    });
    mountTill(stand.server);
    fireEvent.change(await screen.findByLabelText("Opening Cash (USD)"), { target: { value: "120" } });
    fireEvent.click(screen.getByRole("button", { name: "Open Shift" }));
    const record = await screen.findByRole("button", { name: "Record it" });
    act(() => {
      fireEvent.click(record);
      fireEvent.click(record);
    });
    await waitFor(() => expect(screen.queryByText("Does the drawer match the books?")).toBeNull());
    expect(stand.named("pos.shifts.recordFloat")).toHaveLength(1);
  });
});
