import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Cart } from "../../../contract/server";
import { DEFAULT_CURRENCY_CONFIG } from "../format/currency-config";
import type { TenderSettings } from "../offline/tender-settings";
import { resetTillSettingsState, useTillSettings } from "../offline/till-settings-state";
import type { ConnectivityStatus } from "../server/connectivity";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { useTillSession } from "../session/till-session";
import { PaymentDialog, QUICK_ROUNDING_WAIT_MS } from "./payment-dialog";

const connectivity = vi.hoisted(() => ({ status: "connected" as ConnectivityStatus }));
const numbering = vi.hoisted(() => ({ readiness: vi.fn(async () => "ok") }));
vi.mock("../offline/numbering", async (original) => ({
  ...(await original<typeof import("../offline/numbering")>()),
  offlineSellingReadiness: numbering.readiness,
}));
vi.mock("../server/use-connectivity", () => ({
  useConnectivity: () => ({ status: connectivity.status, lastPingMs: 5, lastSuccessAt: 0 }),
}));

const ROUNDING = { rules: { LBP: { step: "5000", mode: "nearest" as const } }, tenders: "cash" as const };

function cartOf(fields: Partial<Cart>): Cart {
  return {
    cartId: "cart_1",
    items: [],
    priceCurrency: "USD",
    exchangeRateUsdToLbp: 89_500,
    subtotalUsd: "12.00",
    subtotalLbp: "1074000",
    discountTotalUsd: "0.00",
    discountTotalLbp: "0",
    deliveryFeeUsd: "0.00",
    deliveryFeeLbp: "0",
    deliveryFeeWaivedUsd: "0.00",
    deliveryFeeWaivedLbp: "0",
    deliveryFreeOverUsd: null,
    deliveryFreeOverLbp: null,
    totalUsd: "12.00",
    totalLbp: "1074000",
    orderType: null,
    tableId: null,
    tableName: null,
    guestCount: null,
    label: null,
    customerId: null,
    employeeId: null,
    employeeName: null,
    deliveryAppId: null,
    appOrderNumber: null,
    firedAt: null,
    ...fields,
  };
}

/** The dialog over a stand-in server, quick unless said; the rounding answers when `rounding` resolves. */
function openPayment(cart: Cart, rounding: Promise<unknown>, mode: "quick" | "pay" = "quick") {
  const processPayment = vi.fn(async (_input: object) => ({ id: "txn_1" }));
  const askRounding = vi.fn(() => rounding);
  const server = {
    pos: { cart: { get: { query: vi.fn(async () => cart) } }, processPayment: { mutate: processPayment } },
    business: {
      cashRounding: { get: { query: askRounding } },
      paymentMethods: { get: { query: vi.fn(async () => [{ method: "cash", enabled: true }]) } },
      denominations: { get: { query: vi.fn(async () => ({ value: null })) } },
    },
  };
  const terminal = { ...pageObjects.terminal, use: () => ({ terminal: { businessId: "biz_1" } }) };
  const objects = {
    ...pageObjects,
    server: server as unknown as PageObjects["server"],
    terminal: terminal as unknown as PageObjects["terminal"],
  };
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  useTillSession.setState({ registerId: "reg_front", shiftId: "shf_1" });
  const onDone = vi.fn();
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={objects}>
        <PaymentDialog request={{ registerId: "reg_front", cartId: "cart_1", mode, serials: [] }} onDone={onDone} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { processPayment, onDone, askRounding, server };
}

describe("quick cash", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("takes the exact amount of a dollar cart once, without showing the dialog", async () => {
    const { processPayment, onDone } = openPayment(cartOf({}), Promise.resolve(ROUNDING));
    await vi.waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(processPayment).toHaveBeenCalledTimes(1);
    expect(processPayment.mock.calls[0]![0]).toMatchObject({
      paymentMethod: "cash",
      amountTendered: 12,
      expectedCartTotalUsd: "12.00",
      registerId: "reg_front",
      shiftId: "shf_1",
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows the dialog of a lira-priced cart after waiting for rounding settings that do not come", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const liraCart = cartOf({ priceCurrency: "LBP", totalLbp: "1075000" });
    const { processPayment, askRounding } = openPayment(liraCart, new Promise(() => {}));
    // The dialog is drawn for the cart and waits, hidden.
    await vi.waitFor(() => expect(askRounding).toHaveBeenCalled());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(QUICK_ROUNDING_WAIT_MS - 100);
    });
    expect(screen.queryByRole("dialog", { hidden: true })).toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    await vi.waitFor(() => expect(screen.getByRole("dialog", { hidden: true })).toBeTruthy());
    expect(processPayment).not.toHaveBeenCalled();
  });
});

describe("with the server out of reach", () => {
  const cachedRounding = { rules: { LBP: { step: "1000", mode: "nearest" as const } }, tenders: "cash" as const };
  const cached: TenderSettings = {
    cashRounding: cachedRounding,
    currencyConfig: DEFAULT_CURRENCY_CONFIG,
    paymentMethods: [
      { method: "cash", label: "Till cash", enabled: true },
      { method: "card", enabled: false },
    ],
    denominations: [20, 5],
    orderTypes: { enabled: ["takeaway"], default: "takeaway" },
    drawerPolicy: "shared",
    deliveryApps: [],
  };

  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    connectivity.status = "connected";
    resetTillSettingsState();
  });

  // A server that cannot be reached never answers: the dialog must not wait on it.
  const offline = (settings: TenderSettings = cached) => {
    connectivity.status = "disconnected";
    useTillSettings.setState({ businessId: "biz_1", settings, registerName: null, wasOffline: true });
    return new Promise<unknown>(() => {});
  };

  it("shows the cached methods, notes and lira tender at once, and asks the server nothing", async () => {
    const { askRounding, server } = openPayment(cartOf({}), offline(), "pay");
    // jsdom does not open a dialog element: its content counts as hidden.
    const dialog = await screen.findByRole("dialog", { hidden: true });
    expect(dialog.textContent).toContain("Till cash");
    expect(screen.queryByRole("button", { name: "CARD", hidden: true })).toBeNull();
    expect(screen.getByRole("button", { name: "$5", hidden: true })).toBeTruthy();
    expect(screen.getByRole("button", { name: "$20", hidden: true })).toBeTruthy();
    expect(dialog.textContent).toContain("Paid in");
    expect((screen.getByRole("button", { name: "Complete Payment", hidden: true }) as HTMLButtonElement).disabled).toBe(false);
    expect(askRounding).not.toHaveBeenCalled();
    expect(server.business.paymentMethods.get.query).not.toHaveBeenCalled();
    expect(server.business.denominations.get.query).not.toHaveBeenCalled();
  });

  it("takes quick cash of a lira-priced cart at once with the cached rounding", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const liraCart = cartOf({ priceCurrency: "LBP", totalLbp: "1074000" });
    const { processPayment, onDone } = openPayment(liraCart, offline());
    await act(async () => {
      await vi.advanceTimersByTimeAsync(100);
    });
    await vi.waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(processPayment).toHaveBeenCalledTimes(1);
    expect(processPayment.mock.calls[0]![0]).toMatchObject({ priceCurrency: "LBP", cashRounding: cachedRounding });
    expect(screen.queryByRole("dialog", { hidden: true })).toBeNull();
  });

  it("says why an account sale waits by the till's offline-selling readiness", async () => {
    numbering.readiness.mockResolvedValue("switchedOff");
    const withAccount = { ...cached, paymentMethods: [...cached.paymentMethods, { method: "cod" as const, enabled: true }] };
    openPayment(cartOf({ customerId: "cus_1" }), offline(withAccount), "pay");
    const dialog = await screen.findByRole("dialog", { hidden: true });
    await vi.waitFor(() => expect(dialog.textContent).toContain("offline selling is switched off for this business"));
    expect(numbering.readiness).toHaveBeenCalledWith("biz_1", "reg_front", "reg_front", expect.any(Number));
  });
});
