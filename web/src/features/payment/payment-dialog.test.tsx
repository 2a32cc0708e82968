import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Cart, DeliveryApp, LoyaltyCard } from "../../../../contract/server";
import { keepLastKnownModules, resetModules } from "../../platform/access/modules";
import { bus } from "../../platform/bus/bus";
import type { PaymentOutcome } from "./completion/complete-sale";
import { DEFAULT_CURRENCY_CONFIG } from "../../platform/format/currency-config";
import type { TenderSettings } from "../../domain/offline/tender-settings";
import { resetTillSettingsState, useTillSettings } from "../../platform/offline/till-settings-state";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import { ServerCallError } from "../../domain/lib/call-error";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../platform/session/page-objects";
import { useSessionStore } from "../../platform/session/session-store";
import { useTillSession } from "../../platform/session/till-session";
import { PaymentDialog, QUICK_ROUNDING_WAIT_MS } from "./payment-dialog";

// The sale screen's picker is handed in where the two meet; no case here chooses a customer.
const NoCustomerPicker = () => null;

const connectivity = vi.hoisted(() => ({ status: "connected" as ConnectivityStatus }));
const numbering = vi.hoisted(() => ({ readiness: vi.fn(async () => "ok") }));
vi.mock("../../domain/offline/numbering", async (original) => ({
  ...(await original<typeof import("../../domain/offline/numbering")>()),
  offlineSellingReadiness: numbering.readiness,
}));
vi.mock("../../platform/server/use-connectivity", () => ({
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

interface StandIn {
  pay?: (input: Record<string, unknown>) => Promise<{ id: string }>;
  methods?: { method: string; enabled: boolean }[];
  card?: LoyaltyCard | null;
  apps?: DeliveryApp[];
}

/** The dialog over a stand-in server, quick unless said; the rounding answers when `rounding` resolves. */
function openPayment(cart: Cart, rounding: Promise<unknown>, mode: "quick" | "pay" = "quick", stand: StandIn = {}) {
  const processPayment = vi.fn(stand.pay ?? (async (_input: Record<string, unknown>) => ({ id: "txn_1" })));
  const askRounding = vi.fn(() => rounding);
  const askCard = vi.fn(async () => stand.card ?? null);
  const server = {
    pos: { cart: { get: { query: vi.fn(async () => cart) } }, processPayment: { mutate: processPayment } },
    business: {
      cashRounding: { get: { query: askRounding } },
      paymentMethods: { get: { query: vi.fn(async () => stand.methods ?? [{ method: "cash", enabled: true }]) } },
      denominations: { get: { query: vi.fn(async () => ({ value: null })) } },
    },
    customer: { get: { query: vi.fn(async ({ id }: { id: string }) => ({ id, name: "Hala Mrad" })) } },
    loyalty: { card: { getByCustomer: { query: askCard } } },
    deliveryApps: { forTill: { query: vi.fn(async () => stand.apps ?? []) } },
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
        <PaymentDialog
          request={{ registerId: "reg_front", cartId: "cart_1", mode, serials: [] }}
          onDone={onDone}
          customerPicker={NoCustomerPicker}
        />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { processPayment, onDone, askRounding, askCard, server };
}

const button = (name: string) => screen.getByRole("button", { name, hidden: true }) as HTMLButtonElement;
const press = (name: string) =>
  act(async () => {
    fireEvent.click(button(name));
  });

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

  it("hands the sale on as soon as the server took it, and closes only once the new cart is read", async () => {
    let rounded = (_value: unknown) => {};
    const { processPayment, onDone, server } = openPayment(cartOf({}), new Promise((resolve) => (rounded = resolve)));
    await vi.waitFor(() => expect(server.pos.cart.get.query).toHaveBeenCalled());
    let newCartRead = (_cart: Cart) => {};
    server.pos.cart.get.query.mockImplementation(() => new Promise<Cart>((resolve) => (newCartRead = resolve)));
    // The sale screen's completion, as the bus sees it.
    const completed: PaymentOutcome[] = [];
    const stopTaking = bus.register("payment:completed", (outcome) => void completed.push(outcome));
    rounded(ROUNDING);
    await vi.waitFor(() => expect(completed).toHaveLength(1));
    expect(completed[0]).toMatchObject({ transactionId: "txn_1", print: true, quick: true });
    expect(processPayment).toHaveBeenCalledTimes(1);
    expect(onDone).not.toHaveBeenCalled();
    await act(async () => newCartRead(cartOf({ cartId: "cart_2" })));
    await vi.waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(completed).toHaveLength(1);
    stopTaking();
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

  it("takes an app order on the app's account without saying account sales need the connection", async () => {
    const wasel = { id: "dap_wasel", name: "Wasel", customerId: "cus_app_wasel", orderNumberRequired: true };
    const withApp = {
      ...cached,
      paymentMethods: [...cached.paymentMethods, { method: "cod" as const, enabled: true }],
      deliveryApps: [wasel],
    };
    const appOrder = cartOf({ deliveryAppId: "dap_wasel", appOrderNumber: "W-17", customerId: "cus_app_wasel" });
    openPayment(appOrder, offline(withApp), "pay");
    const onApp = await screen.findByRole("button", { name: "On \u2068Wasel\u2069's account", hidden: true });
    expect(onApp.getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("dialog", { hidden: true }).textContent).not.toContain("Account sales need the connection");
  });
});

describe("a customer's account and loyalty card", () => {
  const withAccount = [
    { method: "cash", enabled: true },
    { method: "cod", enabled: true },
  ];
  beforeEach(() => {
    keepLastKnownModules(["pos-core", "customer-mgmt", "loyalty"]);
    useSessionStore.setState({
      user: {
        id: "usr_cashier",
        email: "",
        name: "Lina Saad",
        role: "cashier",
        roleName: "Cashier",
        vertical: null,
        permissions: ["pos.customer.view", "pos.loyalty.view", "pos.loyalty.redeem"],
      },
    });
  });
  afterEach(() => {
    cleanup();
    resetModules();
    useSessionStore.setState({ user: null });
  });

  it("asks a supervisor when the customer's credit is held, and sends the remembered request again with the approval", async () => {
    const pay = async (input: Record<string, unknown>) => {
      if (!input.creditOverride) {
        throw new ServerCallError("Hala Mrad is on credit hold: two invoices overdue.", {
          data: { code: "FORBIDDEN", domainCode: "CUSTOMER_ON_CREDIT_HOLD" },
        });
      }
      return { id: "txn_9" };
    };
    const { processPayment, onDone } = openPayment(cartOf({ customerId: "cus_hala" }), Promise.resolve(ROUNDING), "pay", {
      pay,
      methods: withAccount,
    });
    await screen.findByRole("button", { name: "On Account", hidden: true });
    await press("On Account");
    await screen.findByText("Hala Mrad");
    await press("Complete Payment");
    await screen.findByText("Supervisor Override Required");
    expect(screen.getByText("This customer is on credit hold or over their credit limit.")).toBeTruthy();
    expect(screen.getByText("Hala Mrad is on credit hold: two invoices overdue.")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Enter supervisor PIN"), { target: { value: "582914" } });
    fireEvent.change(screen.getByPlaceholderText("Why is this needed?"), { target: { value: "pays on Friday" } });
    await press("Approve Override");
    await vi.waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(processPayment).toHaveBeenCalledTimes(2);
    const [first, second] = processPayment.mock.calls.map(([input]) => input);
    expect(first).toMatchObject({ paymentMethod: "cod", customerId: "cus_hala" });
    expect(second).toEqual({ ...first, creditOverride: { supervisorPin: "582914", reason: "pays on Friday" } });
  });

  it("leaves the payment open and says nothing when the supervisor's approval is cancelled", async () => {
    const held = new ServerCallError("Over the limit.", { data: { code: "FORBIDDEN", domainCode: "CREDIT_LIMIT_EXCEEDED" } });
    const { processPayment, onDone } = openPayment(cartOf({ customerId: "cus_hala" }), Promise.resolve(ROUNDING), "pay", {
      pay: async () => {
        throw held;
      },
      methods: withAccount,
    });
    await screen.findByRole("button", { name: "On Account", hidden: true });
    await press("On Account");
    await screen.findByText("Hala Mrad");
    await press("Complete Payment");
    await screen.findByText("Supervisor Override Required");
    const approval = screen.getByText("Supervisor Override Required").closest("dialog")!;
    await act(async () => {
      fireEvent.click(within(approval).getByRole("button", { name: "Cancel", hidden: true }));
    });
    expect(screen.queryByText("Supervisor Override Required")).toBeNull();
    expect(screen.queryByRole("alert", { hidden: true })).toBeNull();
    expect(button("Complete Payment").disabled).toBe(false);
    expect(processPayment).toHaveBeenCalledTimes(1);
    expect(onDone).not.toHaveBeenCalled();
  });

  it("takes redeemed points off the due and sends them with their credit", async () => {
    const card: LoyaltyCard = {
      cardNumber: "LOY-1",
      pointsBalance: 1250,
      currentTier: null,
      program: { pointsPerDollarRedemption: "100", minRedeemPoints: 200 },
    };
    const { processPayment } = openPayment(cartOf({ customerId: "cus_hala" }), Promise.resolve(ROUNDING), "pay", { card });
    const field = await screen.findByRole("spinbutton", { name: "Redeem Points", hidden: true });
    expect(screen.getByText("1250")).toBeTruthy();
    fireEvent.change(field, { target: { value: "150" } });
    expect(screen.queryByTestId("payment-loyalty-credit")).toBeNull();
    fireEvent.change(field, { target: { value: "250" } });
    expect(screen.getByTestId("payment-loyalty-credit").textContent).toBe("= $2.50 credit");
    expect(screen.getByTestId("payment-due").textContent).toContain("$9.50");
    expect(screen.getByTestId("payment-due-loyalty").textContent).toBe("$12.00 − $2.50 points");
    await press("Max");
    expect((field as HTMLInputElement).value).toBe("1200");
    fireEvent.change(field, { target: { value: "250" } });
    await press("Complete Payment");
    expect(processPayment.mock.calls[0]![0]).toMatchObject({
      loyaltyPointsToRedeem: 250,
      loyaltyCreditUsd: 2.5,
      paymentMethod: "cash",
      amountTendered: 9.5,
    });
  });

  it("puts an app order on the app's account with its number and the rider's sentence, and offers no split", async () => {
    keepLastKnownModules(["pos-core", "delivery-apps"]);
    const wasel = { id: "dap_wasel", name: "Wasel", customerId: "cus_app_wasel", orderNumberRequired: true };
    const appOrder = cartOf({ deliveryAppId: "dap_wasel", appOrderNumber: "W-17", customerId: "cus_app_wasel", orderType: "online_order" });
    const { processPayment } = openPayment(appOrder, Promise.resolve(ROUNDING), "pay", { methods: withAccount, apps: [wasel] });
    const onApp = await screen.findByRole("button", { name: "On \u2068Wasel\u2069's account", hidden: true });
    expect(onApp.getAttribute("aria-pressed")).toBe("true");
    const dialog = screen.getByRole("dialog", { hidden: true });
    expect(dialog.textContent).toContain("\u2068Wasel\u2069 order \u2068W-17\u2069");
    expect(dialog.textContent).toContain("\u2068Wasel\u2069's rider collects the money. Nothing goes in the drawer.");
    expect(screen.queryByRole("button", { name: "Split Payment", hidden: true })).toBeNull();
    await press("Complete Payment");
    expect(processPayment.mock.calls[0]![0]).toMatchObject({
      paymentMethod: "cod",
      customerId: "cus_app_wasel",
      orderType: "online_order",
      deliveryApp: { appId: "dap_wasel", orderNumber: "W-17" },
    });
  });

  it("collects a lira-priced delivery in lira, with what it is in dollars", async () => {
    const delivery = cartOf({ priceCurrency: "LBP", orderType: "delivery" });
    openPayment(delivery, Promise.resolve(ROUNDING), "pay", { methods: withAccount });
    const due = await screen.findByText("Collect on Delivery", { exact: false });
    await vi.waitFor(() => expect(due.textContent).toContain("1,075,000 LBP"));
    expect(screen.getByText("or $12.00")).toBeTruthy();
  });

  it("reads no card for an employee sale", async () => {
    const { askCard } = openPayment(cartOf({ customerId: "cus_hala", employeeId: "emp_1" }), Promise.resolve(ROUNDING), "pay");
    await screen.findByRole("dialog", { hidden: true });
    expect(askCard).not.toHaveBeenCalled();
    expect(screen.queryByRole("region", { name: "Redeem Points", hidden: true })).toBeNull();
  });
});

describe("the kitchen step of a restaurant's sale", () => {
  afterEach(() => {
    cleanup();
    resetModules();
    resetToastsForTests();
  });

  it("asks for the kitchen only with the module on, and says so when the server did not handle it", async () => {
    const paid = openPayment(cartOf({}), Promise.resolve(ROUNDING));
    await vi.waitFor(() => expect(paid.onDone).toHaveBeenCalled());
    expect(paid.processPayment.mock.calls[0]![0]).not.toHaveProperty("kitchen");
    cleanup();

    keepLastKnownModules(["pos-core", "restaurant"]);
    const restaurant = openPayment(cartOf({}), Promise.resolve(ROUNDING));
    await vi.waitFor(() => expect(restaurant.onDone).toHaveBeenCalled());
    expect(restaurant.processPayment.mock.calls[0]![0]).toMatchObject({ kitchen: { kitchenLanguage: "business" } });
    expect(useToasts.getState().toasts.map((toast) => [toast.type, toast.title])).toEqual([
      ["error", "Paid, but the kitchen was not told about this order. Tell the kitchen yourself."],
    ]);
  });
});
