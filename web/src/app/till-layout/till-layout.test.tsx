import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Cart, FloatCheck, OpenOrderSummary, Shift } from "../../../../contract/server";
import { CommandPalette } from "../../features/frame/palette/command-palette";
import { useRecentPages } from "../../features/frame/palette/recent-pages";
import { ServerCallError } from "../../domain/lib/call-error";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import type { ServerClient } from "../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { useTillSession } from "../../platform/session/till-session";
import { installFakeShell, type FakeShell } from "../../test/fake-shell";
import { useBusHandler } from "../../platform/bus/use-bus";
import { continuedShift, continueOnShift, tillGate, type TillShift } from "./shift-state";
import { TillLayout } from "./till-layout";
import { emptyCart, fakeTillServer, lina, shiftOf } from "../../test/till-frame-fixtures";

function SalePage() {
  const [heard, setHeard] = useState<string[]>([]);
  useBusHandler("pos:open-payment", (detail) => setHeard((list) => [...list, detail.mode]));
  return <h1>Sale {heard.join(",")}</h1>;
}

function mountTill(path: string, server: ServerClient, { palette = false } = {}) {
  const WithPalette = () => {
    const [open, setOpen] = useState(false);
    return (
      <>
        <Outlet />
        <button type="button" onClick={() => setOpen(true)}>
          Search
        </button>
        <CommandPalette open={open} onOpenChange={setOpen} />
      </>
    );
  };
  const root = createRootRoute({ component: palette ? WithPalette : Outlet });
  const till = createRoute({ getParentRoute: () => root, id: "_pos", component: TillLayout });
  const pages = ["sale", "cash", "reports"].map((name) =>
    createRoute({ getParentRoute: () => till, path: name, component: name === "sale" ? SalePage : () => <h1>{name}</h1> }),
  );
  const home = createRoute({ getParentRoute: () => root, path: "home", component: () => <h1>home</h1> });
  const router = createRouter({
    routeTree: root.addChildren([till.addChildren(pages), home]),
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

let shell: FakeShell;
beforeEach(() => {
  resetToastsForTests();
  shell = installFakeShell();
  useSessionStore.setState({ user: lina, token: "t" });
  useTillSession.setState({ registerId: "reg_front", shiftId: null, shiftOpener: null });
});

afterEach(() => {
  vi.unstubAllGlobals();
  delete (Element.prototype as Partial<Element>).scrollIntoView;
});

const toasts = () => useToasts.getState().toasts.map(({ type, title, description, duration }) => ({ type, title, description, duration }));

describe("the till layout", () => {
  it("reaches the sale screen from another till screen: it goes there and raises the event once the screen listens", async () => {
    const router = mountTill("/cash", fakeTillServer().server);
    await screen.findByRole("heading", { name: "cash" });
    await waitFor(() => expect(useTillSession.getState().shiftId).toBe("shf_1"));
    fireEvent.keyDown(window, { key: "ح", code: "KeyP", ctrlKey: true });
    expect(await screen.findByRole("heading", { name: "Sale pay" })).toBeTruthy();
    expect(router.state.location.pathname).toBe("/sale");
  });

  it.each([
    [true, [{ type: "success", title: "Order held", description: undefined, duration: undefined }]],
    [false, []],
  ])("F1 sets the order aside and starts a new one on /sale (set aside: %s)", async (setAside, shown) => {
    const { server, calls } = fakeTillServer({ "pos.cart.setAside": async () => ({ setAside }) });
    const router = mountTill("/cash", server);
    await screen.findByRole("heading", { name: "cash" });
    await waitFor(() => expect(useTillSession.getState().shiftId).toBe("shf_1"));
    fireEvent.keyDown(window, { key: "F1", code: "F1" });
    await waitFor(() => expect(router.state.location.pathname).toBe("/sale"));
    expect(calls.filter((name) => name === "pos.cart.setAside")).toHaveLength(1);
    expect(toasts()).toEqual(shown);
  });

  it("shows the server's refusal of a hold, raised by Ctrl+H or by pos:hold-order", async () => {
    const refusal = Object.assign(new Error("There is no order on screen to hold."), { name: "ServerCallError" });
    const { server } = fakeTillServer({ "pos.cart.hold": async () => Promise.reject(refusal) });
    mountTill("/sale", server);
    await screen.findByRole("heading", { name: "Sale" });
    await waitFor(() => expect(useTillSession.getState().shiftId).toBe("shf_1"));
    fireEvent.keyDown(window, { key: "h", code: "KeyH", ctrlKey: true });
    await waitFor(() =>
      expect(toasts()).toEqual([
        { type: "error", title: "There is no order on screen to hold.", description: undefined, duration: undefined },
      ]),
    );
  });

  it.each([
    ["clears it on confirming", false],
    ["clears it once a supervisor approves, when the kitchen has some of it", true],
  ])(
    "asks before voiding an order with lines on Ctrl+Backspace and %s",
    async (_case, kitchenHasIt) => {
      const twoLines = { ...emptyCart, items: [{ id: "l1" }, { id: "l2" }], totalUsd: "7.50" } as unknown as Cart;
      const current = { cartId: "cart_1", isCurrent: true, itemCount: 1, heldOnServer: "here", cashierId: lina.id } as OpenOrderSummary;
      const sent: unknown[] = [];
      const clear = async (input: { override?: unknown }) => {
        sent.push(input.override ?? null);
        if (kitchenHasIt && !input.override)
          throw new ServerCallError("Two lines were sent to the kitchen.", {
            data: { code: "FORBIDDEN", domainCode: "SUPERVISOR_APPROVAL_REQUIRED" },
          });
        return emptyCart;
      };
      const { server } = fakeTillServer({
        "pos.cart.get": async () => twoLines,
        "pos.cart.listOpen": async () => [current],
        "pos.cart.clear": clear as (input: never) => Promise<unknown>,
      });
      const router = mountTill("/sale", server);
      // The list says one item: the tab reads "2 items" only once the cart itself is read.
      await screen.findByRole("tab", { name: /2 items/ }, { timeout: 5000 });
      await waitFor(() => expect(useTillSession.getState().shiftId).toBe("shf_1"));
      await act(() => router.navigate({ to: "/cash" }));
      fireEvent.keyDown(window, { key: "Backspace", code: "Backspace", ctrlKey: true });
      const dialog = await screen.findByRole("dialog", { name: "Discard this order?" }, { timeout: 5000 });
      expect(dialog.textContent).toContain("All 2 lines ($7.50) will be deleted.");
      fireEvent.click(screen.getByRole("button", { name: "Discard order" }));
      if (kitchenHasIt) {
        const approval = (await screen.findByText("Supervisor Override Required")).closest("dialog")!;
        expect(approval.textContent).toContain("The kitchen already has this order.");
        expect(approval.textContent).toContain("Two lines were sent to the kitchen.");
        await waitFor(() => expect(screen.queryByRole("dialog", { name: "Discard this order?" })).toBeNull());
        fireEvent.change(within(approval).getByPlaceholderText("Enter supervisor PIN"), { target: { value: "4821" } });
        fireEvent.change(within(approval).getByPlaceholderText("Why is this needed?"), { target: { value: "wrong table" } });
        fireEvent.click(within(approval).getByRole("button", { name: "Approve Override", hidden: true }));
      }
      await waitFor(() => expect(router.state.location.pathname).toBe("/sale"));
      expect(sent).toEqual(kitchenHasIt ? [null, { supervisorPin: "4821", reason: "wrong table" }] : [null]);
      expect(toasts()).toEqual([]);
    },
    20_000,
  );

  it("puts the open-shift panel over /sale without a shift, but opens /reports", async () => {
    const { server } = fakeTillServer({ "pos.shifts.getCurrent": async () => null });
    const router = mountTill("/sale", server);
    expect(await screen.findByRole("heading", { name: "Open Shift" })).toBeTruthy();
    expect(screen.queryByRole("heading", { name: /^Sale/ })).toBeNull();
    await act(() => router.navigate({ to: "/reports" }));
    expect(await screen.findByRole("heading", { name: "reports" })).toBeTruthy();
  });

  it("records the till screens it shows, newest first, under the palette's Recent", async () => {
    // Seen while the till spoke French: a till page is named in the language of now.
    useRecentPages.setState({ pages: [{ path: "/returns", label: "Retours" }] });
    const router = mountTill("/sale", fakeTillServer().server, { palette: true });
    await screen.findByRole("heading", { name: "Sale" });
    for (const to of ["/cash", "/reports", "/sale", "/home"]) await act(() => router.navigate({ to }));
    await screen.findByRole("heading", { name: "home" });
    // The palette's list measures itself and scrolls its choice into view: jsdom does neither.
    Element.prototype.scrollIntoView = () => undefined;
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    fireEvent.click(screen.getByRole("button", { name: "Search" }));
    const recent = (await screen.findByText("Recent")).closest("[cmdk-group]")!;
    const items = Array.from(recent.querySelectorAll("[cmdk-item]")).map((entry) => entry.textContent);
    expect(items).toEqual(["Sale", "Reports", "Cash", "Returns"]);
    // Chosen, it goes there.
    fireEvent.click(within(recent as HTMLElement).getByText("Cash"));
    await waitFor(() => expect(router.state.location.pathname).toBe("/cash"));
  });

  it("shows a waiting screen outside the desktop shell", async () => {
    delete window.__TIVRA__;
    mountTill("/sale", fakeTillServer().server);
    expect((await screen.findByRole("status")).textContent).toBe("Please wait");
  });

  it("shows printer alerts by type for their time, a failed print job with its reason, and ignores other types", async () => {
    mountTill("/sale", fakeTillServer().server);
    await screen.findByRole("heading", { name: "Sale" });
    await waitFor(() => expect(shell.listenerCount("printer-alert")).toBe(1));
    act(() => {
      shell.emit("printer-alert", { alertType: "paper_out", message: "" });
      shell.emit("printer-alert", { alertType: "reconnected", message: "" });
      shell.emit("printer-alert", { alertType: "toner_low", message: "?" });
      shell.emit("print-job-update", { id: "j1", state: { status: "failed", reason: "The printer did not answer" } });
      shell.emit("print-job-update", { id: "j2", state: { status: "printed" } });
    });
    expect(toasts()).toEqual([
      { type: "error", title: "Paper out", description: undefined, duration: 30_000 },
      { type: "success", title: "Printer reconnected", description: undefined, duration: 3000 },
      { type: "error", title: "Print failed", description: "The printer did not answer", duration: 30_000 },
    ]);
  });
});

describe("the shift gate", () => {
  const open = (cashierId: string | null): TillShift =>
    cashierId === null
      ? { shift: null, answered: true, shiftId: null, open: false }
      : { shift: shiftOf(cashierId), answered: true, shiftId: "shf_1", open: true };
  const base = { path: "/sale", userId: "usr_cashier", isDriver: false, skipped: false, policy: "shared" as const, continuedShiftId: null };

  it.each([
    ["no shift on /sale", { shift: open(null) }, "open-shift"],
    ["no shift on /reports", { shift: open(null), path: "/reports" }, "screen"],
    ["no shift on /transactions", { shift: open(null), path: "/transactions" }, "screen"],
    ["no shift, skipped", { shift: open(null), skipped: true }, "screen"],
    ["no shift, a driver", { shift: open(null), isDriver: true }, "screen"],
    ["one's own shift", { shift: open("usr_cashier") }, "screen"],
    ["a colleague's shift, shared drawer", { shift: open("usr_manager") }, "shift-in-use"],
    ["a colleague's shift, shared, continued on", { shift: open("usr_manager"), continuedShiftId: "shf_1" }, "screen"],
    ["a colleague's shift, shared, continued on an older one", { shift: open("usr_manager"), continuedShiftId: "shf_0" }, "shift-in-use"],
    [
      "a colleague's shift, drawer per person, continued",
      { shift: open("usr_manager"), policy: "per_person" as const, continuedShiftId: "shf_1" },
      "shift-in-use",
    ],
    ["a colleague's shift on /reports", { shift: open("usr_manager"), path: "/reports" }, "screen"],
    ["no shift on a screen under /transactions", { shift: open(null), path: "/transactions/txn_1" }, "screen"],
    ["no shift on a screen that only begins like /reports", { shift: open(null), path: "/reportsx" }, "open-shift"],
  ])("%s: %s", (_, input, gate) => {
    expect(tillGate({ ...base, ...input })).toBe(gate);
  });

  it("remembers the continued shift per person for the window's life", () => {
    continueOnShift("usr_cashier", "shf_1");
    expect(continuedShift("usr_cashier")).toBe("shf_1");
    expect(continuedShift("usr_owner")).toBeNull();
    expect(window.sessionStorage.getItem("pos:shift-continued:usr_cashier")).toBe("shf_1");
  });
});

describe("opening a shift at the till", () => {
  // The stand-in's front register: books of $100.00 and 4,475,000 LBP, a safe beside it.
  const frontBox = {
    boxName: "Front Till drawer",
    boxNameAr: "درج الصندوق الأمامي",
    vaultName: "Main safe",
    vaultNameAr: "الخزنة الرئيسية",
  };

  function shiftServer(checks: Partial<Record<"USD" | "LBP", FloatCheck | Error>> = {}) {
    let current: Shift | null = null;
    const opened: unknown[] = [];
    const fake = fakeTillServer({
      "pos.shifts.getCurrent": async () => current,
      "pos.shifts.open": async (input: { openingCash: number }) => {
        opened.push(input);
        current = { ...shiftOf(lina.id), openingCash: input.openingCash.toFixed(2) };
        return { id: "shf_1" };
      },
      "pos.shifts.floatCheck": async ({ currency }: { currency: "USD" | "LBP" }) => {
        const answer = checks[currency] ?? null;
        if (answer instanceof Error) throw answer;
        return answer;
      },
    });
    return { ...fake, opened, openElsewhere: (shift: Shift) => (current = shift) };
  }

  const dollars = () => screen.getByLabelText("Opening Cash (USD)");
  const lira = () => screen.getByLabelText("Opening Cash (LBP)");
  const openShift = () => fireEvent.click(screen.getByRole("button", { name: "Open Shift" }));

  it("refuses a float it cannot read, in words, and sends nothing", async () => {
    const stand = shiftServer();
    mountTill("/sale", stand.server);
    await screen.findByRole("heading", { name: "Open Shift" });
    for (const [usd, lbp, message] of [
      ["1e9", "", "Type the amount in digits only, such as 150.00."],
      ["-0", "", "A float cannot be below zero."],
      ["abc", "", "Type the amount in digits only, such as 150.00."],
      ["12.345", "", "Dollars have at most two decimals."],
      ["100", "12.50", "Lira is counted in whole lira, without decimals."],
      ["100", "10000000000", "That is more than a drawer holds. Check the amount."],
    ] as const) {
      fireEvent.change(dollars(), { target: { value: usd } });
      fireEvent.change(lira(), { target: { value: lbp } });
      openShift();
      expect(screen.getByRole("alert").textContent).toBe(message);
    }
    expect(stand.opened).toEqual([]);
  });

  it("opens with the float, then checks dollars against the books and records the difference from the safe", async () => {
    const stand = shiftServer({ USD: { ...frontBox, difference: "20.00", books: "100.00", float: "120.00" } });
    mountTill("/sale", stand.server);
    fireEvent.change(await screen.findByLabelText("Opening Cash (USD)"), { target: { value: "120" } });
    fireEvent.change(lira(), { target: { value: "4,475,000" } });
    openShift();
    await screen.findByRole("heading", { name: "Sale" });
    expect(stand.opened).toEqual([{ registerId: "reg_front", cashierId: "usr_cashier", openingCash: 120, openingCashLbp: 4475000 }]);
    await waitFor(() => expect(useTillSession.getState().shiftId).toBe("shf_1"));
    await screen.findByText("Does the drawer match the books?");
    expect(screen.getByText(/^The books say/).textContent).toBe(
      "The books say \u2068Front Till drawer\u2069 holds \u2068$100.00\u2069, and you counted \u2068$120.00\u2069.",
    );
    expect(screen.getByText(/^If the/).textContent).toBe(
      "If the \u2068$20.00\u2069 came from \u2068Main safe\u2069, record it as a float moved from \u2068Main safe\u2069 to \u2068Front Till drawer\u2069.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Record it" }));
    await waitFor(() => expect(useToasts.getState().toasts[0]?.title).toBe("Recorded \u2068$20.00\u2069 as float (\u2068CT-00001\u2069)"));
    expect(stand.calls).toContain("pos.shifts.recordFloat");
    // Lira matches the books: its check ends without a dialog.
    await waitFor(() => expect(stand.calls.filter((name) => name === "pos.shifts.floatCheck")).toHaveLength(2));
    expect(screen.queryByText("Does the drawer match the books?")).toBeNull();
  }, 20_000);

  it("skips a currency whose check fails, and without a safe only says whom to ask", async () => {
    const stand = shiftServer({
      USD: new ServerCallError("no answer", { transport: true }),
      LBP: { ...frontBox, vaultName: null, vaultNameAr: null, difference: "-475000", books: "4475000", float: "4000000" },
    });
    mountTill("/sale", stand.server);
    await screen.findByLabelText("Opening Cash (USD)");
    openShift();
    await screen.findByText(/^There is no safe at this branch/);
    expect(screen.getByText(/^The books say/).textContent).toContain("\u20684,475,000 LBP\u2069");
    expect(screen.queryByRole("button", { name: "Record it" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    await waitFor(() => expect(screen.queryByText("Does the drawer match the books?")).toBeNull());
    expect(stand.calls).not.toContain("pos.shifts.recordFloat");
  }, 20_000);

  it("follows a shift someone opened meanwhile", async () => {
    const stand = shiftServer();
    const karims = shiftOf(lina.id);
    const server = stand.server as unknown as { pos: { shifts: { open: { mutate: () => Promise<unknown> } } } };
    server.pos.shifts.open.mutate = async () => {
      stand.openElsewhere(karims);
      throw new ServerCallError("Front Till already has a shift open: Karim's.", { data: { code: "CONFLICT" } });
    };
    mountTill("/sale", stand.server);
    await screen.findByLabelText("Opening Cash (USD)");
    await act(async () => openShift());
    await screen.findByRole("heading", { name: "Sale" });
    expect(useTillSession.getState().shiftOpener).toEqual({ shiftId: "shf_1", cashierId: lina.id });
  });

  it("offers reports and skipping by the person's rights", async () => {
    useSessionStore.setState({ user: { ...lina, role: "manager", permissions: ["pos.menu.reports", "admin.dashboard.view"] } });
    mountTill("/sale", shiftServer().server);
    expect((await screen.findByRole("link", { name: "View reports" })).getAttribute("href")).toBe("/reports");
    expect(screen.getByRole("link", { name: "Skip for now" }).getAttribute("href")).toBe("/home");
  });
});
