import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { OpenOrderSummary } from "../../../../contract/server";
import { ServerCallError } from "../../domain/lib/call-error";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import type { ServerClient } from "../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { useTillSession } from "../../platform/session/till-session";
import { OpenOrdersPage } from "./open-orders-page";

const order = (fields: Partial<OpenOrderSummary>): OpenOrderSummary => ({
  cartId: "cart_a",
  isCurrent: false,
  label: null,
  tableName: null,
  customerName: null,
  orderType: "takeaway",
  itemCount: 1,
  totalUsd: "4.50",
  totalLbp: "402750",
  priceCurrency: "USD",
  heldAt: new Date(),
  cashierId: "usr_cashier",
  cashierName: "Lina Saad",
  heldOnServer: "here",
  ...fields,
});

function mount(cart: Record<string, unknown>) {
  const root = createRootRoute({ component: () => <OpenOrdersPage /> });
  const router = createRouter({
    routeTree: root.addChildren([createRoute({ getParentRoute: () => root, path: "sale" })]),
    history: createMemoryHistory({ initialEntries: ["/"] }),
  });
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server: { pos: { cart } } as unknown as ServerClient }}>
        <RouterProvider router={router} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
}

const PIN_LABEL = "Supervisor PIN";
const REASON_LABEL = "Reason for Override";
const APPROVE = "Approve Override";

const kitchenHasIt = () =>
  new ServerCallError("The kitchen already has this order.", { data: { code: "FORBIDDEN", domainCode: "SUPERVISOR_APPROVAL_REQUIRED" } });

describe("the open-orders screen", () => {
  let list: OpenOrderSummary[];
  beforeEach(() => {
    resetToastsForTests();
    useSessionStore.setState({ user: { id: "usr_cashier" } as never });
    useTillSession.setState({ registerId: "reg_front" });
    list = [
      order({ cartId: "cart_empty", label: "Nothing yet", itemCount: 0 }),
      order({ cartId: "cart_far", label: "Upstairs", heldOnServer: "elsewhere" }),
      order({ cartId: "cart_wait", label: "Terrace", heldOnServer: "needsConnection" }),
      order({ cartId: "cart_here", label: "Window" }),
    ];
  });
  const listOpen = { query: async () => list };

  it("lists and counts only orders with items, and an order held elsewhere has its note instead of buttons or a menu", async () => {
    mount({ listOpen });
    const far = await screen.findByRole("article", { name: "Upstairs" });
    expect(screen.queryByRole("article", { name: "Nothing yet" })).toBeNull();
    expect(screen.getByText("3 orders")).toBeTruthy();
    expect(within(far).getByText("Held on another till: available when the connection returns")).toBeTruthy();
    expect(within(screen.getByRole("article", { name: "Terrace" })).getByText("Available when the connection returns")).toBeTruthy();
    for (const name of ["Upstairs", "Terrace"]) {
      const card = screen.getByRole("article", { name });
      expect(within(card).queryAllByRole("button")).toEqual([]);
      fireEvent.contextMenu(card);
      expect(screen.queryByRole("menu")).toBeNull();
    }
    fireEvent.contextMenu(screen.getByRole("article", { name: "Window" }));
    expect(
      within(await screen.findByRole("menu"))
        .getAllByRole("menuitem")
        .map((item) => item.textContent),
    ).toEqual(["Resume Order", "Delete Order"]);
  });

  it("sends a cancellation once with its trimmed reason, and again with the supervisor's approval when the kitchen has the order", async () => {
    const sent: unknown[] = [];
    mount({
      listOpen,
      discardHeld: {
        mutate: async (input: { override?: unknown }) => {
          sent.push(input);
          if (!input.override) throw kitchenHasIt();
          return { success: true, kitchenCancellation: null };
        },
      },
    });
    const card = await screen.findByRole("article", { name: "Window" });
    fireEvent.click(within(card).getByRole("button", { name: "Cancel" }));
    const dialog = screen.getByText("Cancel this order?").closest("dialog")!;
    fireEvent.change(within(dialog).getByLabelText("Why? (optional)"), { target: { value: "  Duplicate order  " } });
    const confirm = within(dialog).getByRole("button", { name: "Cancel order", hidden: true });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    await screen.findByText("The kitchen already has this order.", { selector: ".approval-headline" });
    const approval = screen.getByText("The kitchen already has this order.", { selector: ".approval-headline" }).closest("dialog")!;
    expect(sent).toEqual([{ registerId: "reg_front", cartId: "cart_here", reason: "Duplicate order" }]);
    fireEvent.change(within(approval).getByLabelText(PIN_LABEL), { target: { value: "582914" } });
    fireEvent.change(within(approval).getByLabelText(REASON_LABEL), { target: { value: "Sent twice" } });
    fireEvent.click(within(approval).getByRole("button", { name: APPROVE, hidden: true }));
    await waitFor(() => expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(["Order cancelled"]));
    expect(sent[1]).toEqual({
      registerId: "reg_front",
      cartId: "cart_here",
      reason: "Duplicate order",
      override: { supervisorPin: "582914", reason: "Sent twice" },
    });
    expect(screen.queryByText("Cancel this order?")).toBeNull();
  });

  it("leaves out an empty reason, and a refusal that no supervisor can approve shows its message and ends the dialog", async () => {
    const sent: unknown[] = [];
    mount({
      listOpen,
      discardHeld: {
        mutate: async (input: unknown) => {
          sent.push(input);
          throw new ServerCallError("That order is not held on this register.", { data: { code: "NOT_FOUND" } });
        },
      },
    });
    fireEvent.click(within(await screen.findByRole("article", { name: "Window" })).getByRole("button", { name: "Cancel" }));
    fireEvent.change(screen.getByLabelText("Why? (optional)"), { target: { value: "   " } });
    fireEvent.click(screen.getByRole("button", { name: "Cancel order", hidden: true }));
    await waitFor(() =>
      expect(useToasts.getState().toasts.map((toast) => toast.title)).toEqual(["That order is not held on this register."]),
    );
    expect(sent).toEqual([{ registerId: "reg_front", cartId: "cart_here" }]);
    expect(screen.queryByText("Cancel this order?")).toBeNull();
  });
});
