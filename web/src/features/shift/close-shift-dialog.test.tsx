import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { OpenOrderSummary, PendingExchange, ShiftSummary } from "../../../../contract/server";
import { ServerCallError } from "../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { renderAt } from "../../test/test-routing";
import { CloseShiftDialog, type CloseShiftDialogProps } from "./close-shift-dialog";

// What the till holds that the server has not got: the outbox's count, and the lines of the order on this screen.
const unsent = vi.hoisted(() => {
  let count = 0;
  const listeners = new Set<() => void>();
  return {
    basketLines: 0,
    get: () => count,
    set(value: number) {
      count = value;
      for (const listener of listeners) listener();
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
});
vi.mock("../../platform/offline/outbox-status", async () => {
  const { useSyncExternalStore } = await import("react");
  return {
    useOutboxStatus: () => {
      const count = useSyncExternalStore(unsent.subscribe, unsent.get);
      return { unsent: count, blocked: 0, anyUnsent: count > 0, urgency: "ok", daysLeft: null };
    },
  };
});
vi.mock("../../domain/offline/basket/basket", () => ({ unsentBasketLines: vi.fn(async () => unsent.basketLines) }));

// A shift opened on $115.00 and 900,000 LBP that sold nothing, at 89,500 lira to the dollar.
const summary: ShiftSummary = {
  shiftId: "shf_1",
  registerName: "Front Till",
  cashierName: "Karim Nassar",
  openedAt: new Date("2026-12-16T08:00:00Z"),
  countMode: "per_currency",
  exchangeRateUsdToLbp: 89500,
  transactionCount: 0,
  returnCount: 0,
  totalSalesUsd: "0.00",
  totalReturnsUsd: "0.00",
  roundingUsd: "0.00",
  priceConversionUsd: "0.00",
  cashPaymentsUsd: "0.00",
  cardPaymentsUsd: "0.00",
  openingCash: "115.00",
  drawerCashSalesUsd: "0.00",
  cashRefundsUsd: "0.00",
  cashDropsUsd: "0.00",
  cashPayoutsUsd: "0.00",
  cashPayInsUsd: "0.00",
  expectedCash: "115.00",
  openingLbp: "900000",
  expectedLbp: "900000",
};

function standIn({ held = [] as OpenOrderSummary[], exchange = null as PendingExchange | null, notes = null as number[] | null } = {}) {
  const close = vi.fn(async (_input: unknown) => ({ success: true as const }));
  const cancelExchange = vi.fn(async (_input: unknown) => ({ success: true as const }));
  const server = {
    pos: {
      reports: {
        shiftSummary: { query: vi.fn(async () => summary) },
        shiftClose: { query: vi.fn(async () => Promise.reject(new ServerCallError("not here"))) },
      },
      shifts: { close: { mutate: close } },
      cart: { listOpen: { query: vi.fn(async () => held) } },
      returns: { getPending: { query: vi.fn(async () => exchange) }, cancelExchange: { mutate: cancelExchange } },
    },
    business: {
      shiftVarianceApproval: { get: { query: vi.fn(async () => ({ usd: "20.00" })) } },
      denominations: { get: { query: vi.fn(async () => ({ value: notes })) } },
    },
  };
  return { server, close, cancelExchange };
}

async function openDialog(stand: ReturnType<typeof standIn>, props: Partial<CloseShiftDialogProps> = {}) {
  const terminal = { ...pageObjects.terminal, use: () => ({ terminal: { businessId: "biz_demo" } }) } as unknown as PageObjects["terminal"];
  const objects: PageObjects = { ...pageObjects, server: stand.server as unknown as PageObjects["server"], terminal };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return renderAt(
    "/sale",
    {
      "/sale": () => (
        <QueryClientProvider client={queries}>
          <PageObjectsProvider objects={objects}>
            <CloseShiftDialog shiftId="shf_1" registerId="reg_front" colleagues={false} offersLira onClose={() => {}} {...props} />
          </PageObjectsProvider>
        </QueryClientProvider>
      ),
    },
    ["/open-orders"],
  );
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

/** Counts the drawer exactly as expected ($115.00 and 900,000 LBP) and goes on to the summary. */
async function countExactly() {
  await screen.findByLabelText("Total lira in drawer (LBP)");
  type("Total Cash in Drawer (USD)", "115");
  type("Total lira in drawer (LBP)", "900000");
  await waitFor(() => expect(button("Next").disabled).toBe(false));
  fireEvent.click(button("Next"));
  await screen.findByText("Cash Reconciliation");
}

function heldOrder(cartId: string, label: string | null, itemCount: number, totalUsd: string): OpenOrderSummary {
  return {
    cartId,
    isCurrent: false,
    label,
    tableName: null,
    customerName: null,
    orderType: "takeaway",
    itemCount,
    totalUsd,
    totalLbp: "0",
    priceCurrency: "USD",
    heldAt: null,
    cashierId: "usr_manager",
    cashierName: "Karim Nassar",
    heldOnServer: "here",
  };
}

beforeEach(() => {
  document.body.innerHTML = "";
  unsent.set(0);
  unsent.basketLines = 0;
  useSessionStore.setState({ user: { id: "usr_manager", permissions: ["pos.shift.close"] } as never });
});

describe("closing a shift", () => {
  it("refuses a count it cannot read, in words, and goes on only with both counts given", async () => {
    await openDialog(standIn());
    await screen.findByLabelText("Total lira in drawer (LBP)");
    for (const [usd, message] of [
      ["abc", "Type the amount in digits only, such as 150.00."],
      ["-20", "A float cannot be below zero."],
      ["99999999999", "That is more than a drawer holds. Check the amount."],
    ] as const) {
      type("Total Cash in Drawer (USD)", usd);
      expect(screen.getByRole("alert").textContent).toBe(message);
      expect(button("Next").disabled).toBe(true);
    }
    type("Total Cash in Drawer (USD)", "100");
    expect(button("Next").disabled).toBe(true);
    type("Total lira in drawer (LBP)", "0");
    expect(button("Next").disabled).toBe(false);
  });

  it("asks for the reason and a supervisor's PIN for a 25.06 combined difference, keeps the count through a failure, and closes once", async () => {
    const stand = standIn();
    stand.close.mockRejectedValueOnce(new ServerCallError("The server could not be reached.", { transport: true }));
    await openDialog(stand);
    await screen.findByLabelText("Total lira in drawer (LBP)");
    type("Total Cash in Drawer (USD)", "100");
    type("Total lira in drawer (LBP)", "0");
    await waitFor(() => expect(button("Next").disabled).toBe(false));
    fireEvent.click(button("Next"));
    await screen.findByText("Combined difference: $25.06");
    expect(screen.getByText("A difference over $20.00 needs a supervisor's approval.")).toBeTruthy();
    expect(button("Confirm Close").disabled).toBe(true);
    type("Supervisor PIN", "4826");
    type("What happened?", "   ");
    expect(button("Confirm Close").disabled).toBe(true);
    type("What happened?", "  Change given twice ");
    expect(button("Confirm Close").disabled).toBe(false);

    fireEvent.click(button("Confirm Close"));
    await screen.findByText("The server could not be reached.");
    fireEvent.click(button("Back"));
    expect((screen.getByLabelText("Total Cash in Drawer (USD)") as HTMLInputElement).value).toBe("100");
    fireEvent.click(button("Next"));
    fireEvent.click(await screen.findByRole("button", { name: "Confirm Close" }));
    fireEvent.click(button("Closing..."));
    await screen.findByText("Shift Closed Successfully");
    expect(stand.close).toHaveBeenCalledTimes(2);
    expect(stand.close).toHaveBeenLastCalledWith({
      shiftId: "shf_1",
      closingCash: 100,
      closingCashLbp: 0,
      varianceReason: "Change given twice",
      supervisorPin: "4826",
    });
    expect(await screen.findByText("Could not load the shift report")).toBeTruthy();
  }, 20_000);

  it("keeps both steps from going on while anything is unsent, and warns of an order on this till's screen without stopping", async () => {
    unsent.set(2);
    unsent.basketLines = 3;
    await openDialog(standIn());
    await screen.findByLabelText("Total lira in drawer (LBP)");
    type("Total Cash in Drawer (USD)", "115");
    type("Total lira in drawer (LBP)", "900000");
    expect(await screen.findByText("2 sales or cash movements have not reached the server yet")).toBeTruthy();
    expect(await screen.findByText(/^An order with 3 items is still on this till's screen/)).toBeTruthy();
    expect(button("Next").disabled).toBe(true);
    act(() => unsent.set(0));
    await waitFor(() => expect(button("Next").disabled).toBe(false));
    fireEvent.click(button("Next"));
    await screen.findByText("Cash Reconciliation");
    expect(button("Confirm Close").disabled).toBe(false);
    act(() => unsent.set(1));
    expect(screen.getByText("1 sale or cash movement has not reached the server yet")).toBeTruthy();
    expect(button("Confirm Close").disabled).toBe(true);
    expect(screen.getByText(/^An order with 3 items/)).toBeTruthy();
    act(() => unsent.set(0));
    expect(button("Confirm Close").disabled).toBe(false);
  });

  it("counts the business's own notes, and lists the held orders and the exchange on the summary alone", async () => {
    const held = [
      heldOrder("c1", "Table 4", 3, "23.00"),
      heldOrder("c2", null, 1, "4.50"),
      heldOrder("c3", "Nadim", 2, "9.00"),
      heldOrder("c4", "Hotel", 5, "61.00"),
      heldOrder("c5", "Late", 1, "2.00"),
      heldOrder("c6", "Emptied", 0, "0.00"),
    ];
    const exchange = { id: "ret_1", returnNumber: "R-7", refundAmountUsd: "5", creditLbp: null, originalTransactionId: "txn_1" };
    const stand = standIn({ held, exchange, notes: [20, 1, 50] });
    let closed = 0;
    const router = await openDialog(stand, { onClose: () => (closed += 1) });
    fireEvent.click(await screen.findByRole("tab", { name: "Count Bills" }));
    const notes = screen.getByRole("group", { name: "Dollar notes" });
    expect([...notes.querySelectorAll("label > span")].map((cell) => cell.textContent)).toEqual(["$50.00", "$20.00", "$1.00"]);
    type("Count of $50.00 notes", "2");
    type("Count of $1.00 notes", "15");
    type("Count of 100,000 LBP notes", "9");
    expect(screen.queryByText("Pending Exchange Found")).toBeNull();
    expect(screen.queryByText("5 orders are still held")).toBeNull();
    await waitFor(() => expect(button("Next").disabled).toBe(false));
    fireEvent.click(button("Next"));
    await screen.findByText("5 orders are still held");
    const listed = [...document.querySelectorAll(".close-held li")].map((item) => item.textContent);
    // Each order's name sits in its own direction isolate: an Arabic name cannot turn the line around.
    const name = (text: string) => `\u2068${text}\u2069`;
    expect(listed).toEqual([
      `${name("Table 4")} · 3 items$23.00`,
      `${name("Takeaway")} · 1 item$4.50`,
      `${name("Nadim")} · 2 items$9.00`,
      `${name("Hotel")} · 5 items$61.00`,
    ]);
    expect(screen.getByText("+1 more items")).toBeTruthy();
    expect(
      screen.getByText("Exchange R-7 will be automatically cancelled and converted to a refund when the shift is closed."),
    ).toBeTruthy();
    fireEvent.click(button("Review orders"));
    await waitFor(() => expect(router.state.location.pathname).toBe("/open-orders"));
    expect(closed).toBe(1);
  });

  it.each([
    ["one's own shift", false, [], true],
    ["a colleague's shift", true, [], false],
    ["a colleague's shift, by someone who may close any", true, ["pos.shift.close_any"], true],
  ])("converts the pending exchange to a refund, or not, before closing %s", async (_, colleagues, rights, cancelled) => {
    useSessionStore.setState({ user: { id: "usr_manager", permissions: ["pos.shift.close", ...rights] } as never });
    const exchange = { id: "ret_1", returnNumber: "R-7", refundAmountUsd: "5", creditLbp: null, originalTransactionId: "txn_1" };
    const stand = standIn({ exchange });
    await openDialog(stand, { colleagues });
    await countExactly();
    fireEvent.click(button("Confirm Close"));
    await screen.findByText("Shift Closed Successfully");
    expect(stand.cancelExchange.mock.calls).toEqual(cancelled ? [[{ returnId: "ret_1" }]] : []);
    expect(stand.close).toHaveBeenCalledTimes(1);
  });
});
