import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { Cart } from "../../../../../contract/server";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import type { PrintHook } from "../../../platform/printing/print-hook";
import type { ServerClient } from "../../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { offer } from "../../../platform/bus/bus";
import { completeSale, type PaymentOutcome } from "./complete-sale";
import { useInterruptedSale } from "./interrupted-sale-notice";
import { SaleCompletion } from "./sale-completion";

const hook = vi.hoisted(() => ({
  current: null as unknown as PrintHook,
}));
vi.mock("../../../platform/printing/print-hook", () => ({
  usePrintHook: () => hook.current,
  openCashDrawer: () => hook.current.openCashDrawer(),
  receiptTemplateForTill: (template: unknown) => template,
}));

function fakeHook(over: Partial<PrintHook> = {}): PrintHook {
  return {
    isThermalAvailable: true,
    isReceiptPrinterKnown: true,
    isPrinting: false,
    printReceipt: vi.fn(async () => true),
    printBill: vi.fn(async () => true),
    printReport: vi.fn(async () => true),
    printPage: vi.fn(async () => {}),
    openCashDrawer: vi.fn(async () => {}),
    isKitchenPrinterAvailable: false,
    kitchenPrinterLanguage: null,
    printKitchenTicket: vi.fn(async () => false),
    printLabel: vi.fn(async () => "no-printer" as const),
    ...over,
  };
}

const receipt = { transactionNumber: "TX-000001", items: [], totalUsd: 10, subtotalUsd: 10, date: new Date("2026-12-16T09:00:00Z") };
const cart = { cartId: "cart_1", items: [{ itemId: "i" }], totalUsd: "10.00", totalLbp: "895000" } as unknown as Cart;

function fakeServer(over: Record<string, (input: never) => Promise<unknown>> = {}) {
  const calls: { name: string; input: unknown }[] = [];
  const call = (name: string, fallback: () => unknown) => async (input: never) => {
    calls.push({ name, input });
    return over[name] ? over[name]!(input) : fallback();
  };
  const server = {
    pos: {
      receipt: { query: call("pos.receipt", () => receipt) },
      receiptTemplate: {
        get: { query: call("pos.receiptTemplate.get", () => ({ paperWidth: "80mm" })) },
        language: { query: call("pos.receiptTemplate.language", () => ({ forThisTill: null })) },
      },
      businessInfo: { query: call("pos.businessInfo", () => ({ name: "Demo Market", logoUrl: null })) },
      printerConfig: { get: { query: call("pos.printerConfig.get", () => ({ printers: [], autoPrintReceipt: true })) } },
      transactions: { lastCompletedSale: { query: call("pos.transactions.lastCompletedSale", () => []) } },
    },
  };
  return { server: server as unknown as ServerClient, calls };
}

function Host({ server }: { server: ServerClient }) {
  const [, repaint] = useState(0);
  return (
    <PageObjectsProvider objects={{ ...pageObjects, server }}>
      <button type="button" onClick={() => repaint((n) => n + 1)}>
        repaint
      </button>
      <SaleCompletion registerId="reg_front" cart={cart} />
    </PageObjectsProvider>
  );
}

function mount(server: ServerClient) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <Host server={server} />
    </QueryClientProvider>,
  );
}

const outcome = (over: Partial<PaymentOutcome>): PaymentOutcome => ({
  registerId: "reg_front",
  transactionId: "txn_1",
  print: true,
  quick: false,
  cashTaken: true,
  cash: null,
  receipt: null,
  ...over,
});

const toastTitles = () => useToasts.getState().toasts.map((toast) => toast.title);
const printed = () => vi.mocked(hook.current.printReceipt).mock.calls.map((call) => [call[0].transactionNumber, call[4]?.openDrawer]);

// The dialog is a chunk of its own: loaded once here, so a busy machine's slow first load is not a test's wait.
beforeAll(async () => {
  await import("./receipt-dialog");
}, 60_000);

beforeEach(() => {
  hook.current = fakeHook();
  resetToastsForTests();
  localStorage.clear();
  useTillSession.setState({ shiftId: "shf_1" });
});
afterEach(() => localStorage.clear());

describe("completing a sale", () => {
  it("prints a quick sale's receipt at once with the drawer, once, and says what was paid", async () => {
    mount(fakeServer().server);
    act(() => {
      completeSale(outcome({ quick: true, cash: { currency: "LBP", amount: 900000 } }));
    });
    await waitFor(() => expect(printed()).toEqual([["TX-000001", true]]));
    expect(toastTitles()).toContain("Paid 900,000 LBP in cash");
    fireEvent.click(screen.getByText("repaint"));
    await act(async () => {});
    expect(printed()).toHaveLength(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("kicks the drawer after a cash sale without a receipt only when the device says so, and prints nothing", async () => {
    mount(fakeServer().server);
    act(() => {
      completeSale(outcome({ quick: true, print: false, transactionId: "t_a" }));
    });
    localStorage.setItem("pos_printer", JSON.stringify({ state: { openCashDrawerOnReceipt: true } }));
    act(() => {
      completeSale(outcome({ quick: true, print: false, transactionId: "t_b" }));
    });
    act(() => {
      completeSale(outcome({ quick: true, print: false, cashTaken: false, transactionId: "t_c" }));
    });
    await act(async () => {});
    expect(hook.current.openCashDrawer).toHaveBeenCalledTimes(1);
    expect(hook.current.printReceipt).not.toHaveBeenCalled();
  });

  it("shows the receipt dialog, prints it by itself once with the drawer, prints again on P and ends on Enter", async () => {
    mount(fakeServer().server);
    act(() => {
      completeSale(outcome({}));
    });
    expect(await screen.findByText("Receipt")).toBeTruthy();
    await waitFor(() => expect(printed()).toEqual([["TX-000001", true]]));
    fireEvent.click(screen.getByText("repaint"));
    await act(async () => {});
    expect(printed()).toHaveLength(1);
    fireEvent.keyDown(window, { key: "p", code: "KeyP" });
    expect(printed()).toEqual([
      ["TX-000001", true],
      ["TX-000001", true],
    ]);
    fireEvent.keyDown(window, { key: "Enter", code: "Enter" });
    await waitFor(() => expect(screen.queryByText("Receipt")).toBeNull());
  });

  it("prints nothing by itself for a receipt dialog the cashier closed before the receipt came", async () => {
    let answer = (_: unknown) => {};
    const { server } = fakeServer({ "pos.receipt": () => new Promise((resolve) => (answer = resolve)) });
    mount(server);
    act(() => {
      completeSale(outcome({ transactionId: "txn_closed" }));
    });
    expect(await screen.findByText("Receipt")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Enter", code: "Enter" });
    await waitFor(() => expect(screen.queryByText("Receipt")).toBeNull());
    await act(async () => answer(receipt));
    await act(async () => {});
    expect(hook.current.printReceipt).not.toHaveBeenCalled();
  });

  it("prints a sale rung offline from the receipt its payment answered, with the drawer, asking the server for nothing of it", async () => {
    const offline = { ...receipt, transactionNumber: "POS-20261216-300007", provisional: true };
    const { server, calls } = fakeServer({
      "pos.businessInfo": async () => {
        throw new Error("Failed to fetch");
      },
    });
    mount(server);
    act(() => {
      completeSale(outcome({ quick: true, transactionId: "POS-20261216-300007", receipt: offline as never }));
    });
    await waitFor(() => expect(printed()).toEqual([["POS-20261216-300007", true]]));
    expect(calls.map((c) => c.name)).not.toContain("pos.receipt");
    expect(calls.map((c) => c.name)).not.toContain("pos.receiptTemplate.get");
    expect(toastTitles()).not.toContain("Print failed");
  });

  it("says no receipt printer is set instead of printing when the dialog has none", async () => {
    hook.current = fakeHook({ isThermalAvailable: false });
    mount(fakeServer().server);
    act(() => {
      completeSale(outcome({ transactionId: "txn_no_printer" }));
    });
    await waitFor(() => expect(toastTitles()).toContain("No receipt printer configured"));
    expect(hook.current.printReceipt).not.toHaveBeenCalled();
  });

  it.each([
    ["a quick sale", true],
    ["a sale with its receipt dialog", false],
  ])("shows Print failed with the server's words when %s's receipt cannot be fetched", async (_, quick) => {
    const { server } = fakeServer({
      "pos.receipt": async () => {
        throw new Error("Server exploded");
      },
    });
    mount(server);
    act(() => {
      completeSale(outcome({ quick, transactionId: `txn_lost_${quick}` }));
    });
    await waitFor(() => expect(toastTitles()).toContain("Print failed"));
    expect(useToasts.getState().toasts.map((toast) => toast.description)).toContain("Server exploded");
    if (!quick) await screen.findByText("Receipt not found");
    expect(hook.current.printReceipt).not.toHaveBeenCalled();
  });
});

describe("the last receipt", () => {
  it("reprints the shift's last completed sale without the drawer", async () => {
    const { server, calls } = fakeServer({
      "pos.transactions.lastCompletedSale": async () => [
        { id: "txn_v", status: "voided", createdAt: new Date() },
        { id: "txn_9", status: "completed", createdAt: new Date() },
      ],
    });
    mount(server);
    act(() => {
      offer("pos:print-last-receipt");
    });
    await waitFor(() => expect(printed()).toEqual([["TX-000001", false]]));
    expect(calls.find((c) => c.name === "pos.receipt")?.input).toEqual({ transactionId: "txn_9" });
    expect(calls.find((c) => c.name === "pos.transactions.lastCompletedSale")?.input).toEqual({ shiftId: "shf_1" });
  });

  it.each([
    ["no sale yet", async () => [], "No sale on this shift yet"],
    [
      "the server's failure, with nothing kept on the till",
      async () => {
        throw new Error("Server exploded");
      },
      "Print failed",
    ],
  ])("says so when there is %s, and prints nothing", async (_, answer, title) => {
    mount(fakeServer({ "pos.transactions.lastCompletedSale": answer }).server);
    act(() => {
      offer("pos:print-last-receipt");
    });
    await waitFor(() => expect(toastTitles()).toContain(title));
    expect(hook.current.printReceipt).not.toHaveBeenCalled();
  });
});

describe("the first sale screen after a start", () => {
  const lastSale = async () => [{ id: "txn_9", status: "completed", createdAt: new Date() }];
  const notice = () => screen.queryByRole("alert", { name: "The last sale before the till stopped went through" });
  const shown = (): unknown => JSON.parse(localStorage.getItem("pos:receipt-shown.reg_front") ?? "[]");
  beforeEach(() => useInterruptedSale.setState({ looked: false, sale: null }));

  it("tells the shift's last sale whose receipt never showed, with its number and total, and prints it without the drawer", async () => {
    mount(fakeServer({ "pos.transactions.lastCompletedSale": lastSale }).server);
    await waitFor(() => expect(notice()).not.toBeNull());
    expect(notice()!.textContent).toContain("#TX-000001 · $10.00");
    fireEvent.click(screen.getByRole("button", { name: "Print receipt" }));
    await waitFor(() => expect(printed()).toEqual([["TX-000001", false]]));
    expect(notice()).toBeNull();
    expect(shown()).toContain("txn_9");
  });

  it("says nothing of a sale whose receipt showed before the stop, and looks once per page", async () => {
    localStorage.setItem("pos:receipt-shown.reg_front", JSON.stringify(["txn_9", "TX-000001"]));
    const { server, calls } = fakeServer({ "pos.transactions.lastCompletedSale": lastSale });
    const first = mount(server);
    await waitFor(() => expect(calls.map((c) => c.name)).toContain("pos.transactions.lastCompletedSale"));
    await act(async () => {});
    first.unmount();
    localStorage.clear();
    mount(server);
    await act(async () => {});
    expect(notice()).toBeNull();
    expect(calls.filter((c) => c.name === "pos.transactions.lastCompletedSale")).toHaveLength(1);
  });

  it("marks a sale's receipt as shown once its dialog shows it, and a quick sale as it is handed over", async () => {
    let answer = (_: unknown) => {};
    const { server } = fakeServer({ "pos.receipt": () => new Promise((resolve) => (answer = resolve)) });
    mount(server);
    act(() => {
      completeSale(outcome({ transactionId: "txn_slow" }));
    });
    expect(await screen.findByText("Receipt")).toBeTruthy();
    // A stop while the receipt is on its way leaves the sale to be told after the start.
    expect(shown()).toEqual([]);
    await act(async () => answer(receipt));
    await waitFor(() => expect(shown()).toEqual(["txn_slow", "TX-000001"]));
    fireEvent.keyDown(window, { key: "Enter", code: "Enter" });
    act(() => {
      completeSale(outcome({ quick: true, print: false, transactionId: "txn_quick" }));
    });
    expect(shown()).toEqual(["txn_quick"]);
  });
});
