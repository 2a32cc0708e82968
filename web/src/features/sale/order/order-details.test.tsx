import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Cart, CustomerAddress, CustomerRecord, LoyaltyCard } from "../../../../../contract/server";
import { keepLastKnownModules } from "../../../platform/access/modules";
import type { TenderSettings } from "../../../domain/offline/tender-settings";
import { resetTillSettingsState, useTillSettings } from "../../../platform/offline/till-settings-state";
import { resetToastsForTests, useToasts } from "../../../platform/notify/toast-store";
import { ServerCallError } from "../../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { useSessionStore } from "../../../platform/session/session-store";
import { offer } from "../../../platform/bus/bus";
import { AppNumberHost, askAppNumber, dropAppNumberAsk } from "./delivery-apps";
import { OrderDetails } from "./order-details";
import { OrderTypeBar } from "./order-type-bar";

// The server answers here unless a test takes it away; the real monitor would probe a server that is not there.
const connectivity = vi.hoisted(() => ({ status: "connected" as "connected" | "disconnected" }));
vi.mock("../../../platform/server/use-connectivity", () => ({
  useConnectivity: () => ({ status: connectivity.status, lastPingMs: 5, lastSuccessAt: 0 }),
}));

// The stand-in's demo business: its customers, employees, tables and order types.
const NOUR: CustomerRecord = {
  id: "cus_nour",
  name: "Nour Khalil",
  phone: "+96171234567",
  email: "nour@example.test",
  taxId: null,
  customerType: "individual",
};
const CEDAR: CustomerRecord = {
  id: "cus_cedar",
  name: "Cedar Catering SARL",
  phone: "+9611987654",
  email: null,
  taxId: "LB-3344556",
  customerType: "company",
};
const BYBLOS: CustomerRecord = {
  id: "cus_byblos",
  name: "Byblos Guesthouse",
  phone: "+9619540321",
  email: null,
  taxId: "LB-7788990",
  customerType: "company",
};
const EMPLOYEES = [
  { id: "emp_lina", name: "Lina Saad", employeeNumber: "E-003" },
  { id: "emp_karim", name: "Karim Nassar", employeeNumber: "E-002" },
  { id: "emp_hadi", name: "Hadi Salameh", employeeNumber: "E-014" },
];

const HOME: CustomerAddress = {
  id: "adr_home",
  label: "Home",
  addressLine1: "Rue Hamra, Bldg 12",
  addressLine2: "3rd floor",
  city: "Beirut",
  region: null,
  deliveryInstructions: null,
  isDefault: true,
};
const WORK: CustomerAddress = {
  ...HOME,
  id: "adr_work",
  label: "Work",
  addressLine1: "Charles Malek Ave",
  addressLine2: null,
  isDefault: false,
};
const APPS = [
  { id: "dap_wasel", name: "Wasel", customerId: "cus_app_wasel", orderNumberRequired: true },
  { id: "dap_sahtein", name: "Sahtein Go", customerId: "cus_app_sahtein", orderNumberRequired: false },
];
const CARD: LoyaltyCard = { cardNumber: "LOY-000117", pointsBalance: 1250, currentTier: "Silver", program: null };

function standIn() {
  const customers = [NOUR, CEDAR, BYBLOS];
  const server = {
    deliveryApps: { forTill: { query: vi.fn(async () => APPS) } },
    loyalty: {
      card: {
        getByCustomer: { query: vi.fn<() => Promise<LoyaltyCard | null>>(async () => CARD) },
        enroll: {
          mutate: vi.fn<() => Promise<LoyaltyCard>>(async () => ({
            ...CARD,
            cardNumber: "LOY-000118",
            pointsBalance: 0,
            currentTier: null,
          })),
        },
      },
    },
    business: {
      orderTypes: { get: { query: vi.fn(async () => ({ enabled: ["takeaway", "dine_in", "delivery", "pickup"], default: "takeaway" })) } },
    },
    restaurant: {
      tables: {
        areaList: { query: vi.fn(async () => [{ id: "area_inside", name: "Inside" }]) },
        tableList: {
          query: vi.fn(async () => [
            { id: "tbl_1", name: "1", hasOpenOrder: true },
            { id: "tbl_2", name: "2", hasOpenOrder: false },
          ]),
        },
      },
    },
    customer: {
      search: {
        query: vi.fn(async ({ query }: { query: string }) =>
          customers.filter(
            (c) => c.name.toLowerCase().includes(query.toLowerCase()) || (query.length >= 3 && (c.phone ?? "").includes(query)),
          ),
        ),
      },
      get: { query: vi.fn(async ({ id }: { id: string }) => customers.find((c) => c.id === id)!) },
      create: { mutate: vi.fn(async (input: { name: string; phone: string }) => ({ ...NOUR, id: "cus_new", ...input })) },
      addresses: {
        list: { query: vi.fn(async () => [HOME]) },
        add: {
          mutate: vi.fn<(input: object) => Promise<object>>(async (input) => ({ ...HOME, ...input, id: "adr_new", isDefault: false })),
        },
        update: { mutate: vi.fn(async (input: object) => ({ ...HOME, ...input })) },
        setDefault: { mutate: vi.fn(async () => [HOME, WORK]) },
        delete: { mutate: vi.fn(async () => [WORK]) },
      },
      locations: {
        list: {
          query: vi.fn(async ({ customerId }: { customerId: string }) =>
            customerId === "cus_byblos"
              ? [{ id: "loc_byblos", label: "Guesthouse", addressLine1: "Old Souk 3", city: "Byblos", isDefault: true }]
              : [
                  { id: "loc_kitchen", label: "Central kitchen", addressLine1: "Street 4", city: "Dekwaneh", isDefault: true },
                  { id: "loc_jounieh", label: "Jounieh branch", addressLine1: "Seaside Road 88", city: "Jounieh", isDefault: false },
                ],
          ),
        },
      },
    },
    pos: {
      cart: {
        get: { query: vi.fn() },
        setIdentity: { mutate: vi.fn(async () => ({})) },
        setCustomer: { mutate: vi.fn(async () => ({ success: true })) },
        setEmployee: { mutate: vi.fn<(input: object) => Promise<{ success: boolean }>>(async () => ({ success: true })) },
        setDeliveryApp: { mutate: vi.fn<(input: object) => Promise<Cart>>(async () => cartOf()) },
      },
      employeeSales: {
        config: { query: vi.fn(async () => ({ enabled: true })) },
        employees: {
          query: vi.fn(async ({ search }: { search?: string }) =>
            EMPLOYEES.filter((e) => !search || e.name.toLowerCase().includes(search.toLowerCase()) || e.employeeNumber.includes(search)),
          ),
        },
      },
    },
  };
  return server;
}

function cartOf(overrides: Partial<Cart> = {}): Cart {
  return {
    cartId: "cart_1",
    items: [],
    priceCurrency: "USD",
    exchangeRateUsdToLbp: 89500,
    subtotalUsd: "0.00",
    subtotalLbp: "0",
    discountTotalUsd: "0.00",
    discountTotalLbp: "0",
    deliveryFeeUsd: "0.00",
    deliveryFeeLbp: "0",
    deliveryFeeWaivedUsd: "0.00",
    deliveryFeeWaivedLbp: "0",
    deliveryFreeOverUsd: null,
    deliveryFreeOverLbp: null,
    totalUsd: "0.00",
    totalLbp: "0",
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
    ...overrides,
  };
}

const withItem = { items: [{ itemId: "it_1" } as Cart["items"][number]] };

/** Shown as the sale screen shows them; narrow, the type is a drop-down in the bar above the products. */
function show(server: ReturnType<typeof standIn>, cart: Cart, onDeliveryDetails = vi.fn(), narrow = false) {
  const terminal = { ...pageObjects.terminal, use: () => ({ terminal: { businessId: "biz_demo" } }) };
  const objects: PageObjects = {
    ...pageObjects,
    server: server as unknown as PageObjects["server"],
    terminal: terminal as unknown as PageObjects["terminal"],
  };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>
        {narrow ? <OrderTypeBar registerId="reg_front" cart={cart} asSelect /> : null}
        <OrderDetails registerId="reg_front" cart={cart} onDeliveryDetails={onDeliveryDetails} withoutOrderType={narrow} />
        <AppNumberHost registerId="reg_front" cart={cart} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return onDeliveryDetails;
}

const lastToast = () => useToasts.getState().toasts[0];
const settle = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  resetToastsForTests();
  keepLastKnownModules(["pos-core", "customer-mgmt", "restaurant", "delivery"]);
  useSessionStore.setState({
    user: {
      id: "usr_cashier",
      email: "",
      name: "Lina Saad",
      role: "cashier",
      roleName: "Cashier",
      vertical: null,
      permissions: ["pos.customer.view", "pos.customer.create", "pos.customer.address.add", "pos.sale.employee"],
    },
  });
});
afterEach(() => {
  vi.useRealTimers();
  resetTillSettingsState();
  dropAppNumberAsk();
});

describe("the order type", () => {
  it("offers the business's types with their modules, and a new order stands on the default, on the server too", async () => {
    keepLastKnownModules(["pos-core", "customer-mgmt", "delivery"]);
    const server = standIn();
    show(server, cartOf({ cartId: "cart_untyped" }));
    const bar = await screen.findByRole("group", { name: "Order type" });
    await waitFor(() =>
      expect(
        within(bar)
          .getAllByRole("button")
          .map((b) => b.textContent),
      ).toEqual(["Takeaway", "Delivery", "Pickup"]),
    );
    expect(within(bar).getByRole("button", { name: "Takeaway" }).getAttribute("aria-pressed")).toBe("true");
    // The kitchen ticket, the receipt and the shift's figures read the type from the server's cart.
    await waitFor(() =>
      expect(server.pos.cart.setIdentity.mutate).toHaveBeenCalledWith({ registerId: "reg_front", orderType: "takeaway" }),
    );
  });

  it("leaves a basket rung while the server is out of reach as the cashier set it", async () => {
    connectivity.status = "disconnected";
    try {
      const server = standIn();
      show(server, cartOf({ cartId: "cart_untyped_offline" }));
      const bar = await screen.findByRole("group", { name: "Order type" });
      await waitFor(() => expect(within(bar).getByRole("button", { name: "Takeaway" }).getAttribute("aria-pressed")).toBe("true"));
      await settle(500);
      expect(server.pos.cart.setIdentity.mutate).not.toHaveBeenCalled();
    } finally {
      connectivity.status = "connected";
    }
  });

  it("asks before changing the type of an order with items", async () => {
    const server = standIn();
    show(server, cartOf({ ...withItem, orderType: "takeaway" }));
    fireEvent.click(await screen.findByRole("button", { name: "Delivery" }));
    expect(screen.getByText(/^This order already has items/).textContent).toBe(
      "This order already has items. Changing it from Takeaway to Delivery changes the order on screen. To start a separate order instead, use + New.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Keep it" }));
    expect(server.pos.cart.setIdentity.mutate).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Delivery" }));
    fireEvent.click(screen.getByRole("button", { name: "Change to Delivery" }));
    await waitFor(() =>
      expect(server.pos.cart.setIdentity.mutate).toHaveBeenCalledWith({ registerId: "reg_front", orderType: "delivery" }),
    );
  });

  it("on a narrow screen offers the types once, as a drop-down that stays on the order's type until a change is confirmed", async () => {
    const server = standIn();
    show(server, cartOf({ ...withItem, orderType: "takeaway" }), vi.fn(), true);
    const types = (await screen.findByRole("combobox", { name: "Order type" })) as HTMLSelectElement;
    await screen.findByRole("option", { name: "Delivery" });
    expect(screen.queryByRole("button", { name: "Delivery" })).toBeNull();
    fireEvent.change(types, { target: { value: "delivery" } });
    expect(types.value).toBe("takeaway");
    fireEvent.click(screen.getByRole("button", { name: "Change to Delivery" }));
    await waitFor(() =>
      expect(server.pos.cart.setIdentity.mutate).toHaveBeenCalledWith({ registerId: "reg_front", orderType: "delivery" }),
    );
  });

  it("sends an empty order's change at once, also by Alt and the digit's physical key", async () => {
    const server = standIn();
    show(server, cartOf({ orderType: "takeaway" }));
    await screen.findByRole("button", { name: "Pickup" });
    // Alt+4 on an Arabic layout: the key value is not a digit, the physical key is.
    fireEvent.keyDown(window, { key: "٤", code: "Digit4", altKey: true });
    await waitFor(() => expect(server.pos.cart.setIdentity.mutate).toHaveBeenCalledWith({ registerId: "reg_front", orderType: "pickup" }));
  });

  it("puts a dine-in order at a free table; a table with another order cannot be taken", async () => {
    const server = standIn();
    show(server, cartOf({ ...withItem, orderType: "takeaway" }));
    fireEvent.click(await screen.findByRole("button", { name: "Dine In" }));
    await screen.findByText("Pick the table this order is at. Its current table is ringed.");
    expect((await screen.findByRole("button", { name: "1" })).hasAttribute("disabled")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "2" }));
    await waitFor(() =>
      expect(server.pos.cart.setIdentity.mutate).toHaveBeenCalledWith({ registerId: "reg_front", orderType: "dine_in", tableId: "tbl_2" }),
    );
  });

  it("opens the delivery details only for a delivery order", async () => {
    const opened = show(standIn(), cartOf({ orderType: "takeaway" }));
    act(() => {
      offer("pos:delivery-details");
    });
    expect(lastToast()?.title).toBe("This order is not a delivery. Choose Delivery in the order types first.");
    expect(opened).not.toHaveBeenCalled();
  });
});

describe("the customer", () => {
  it("searches from two characters once typing settles, and chooses a person", async () => {
    const server = standIn();
    show(server, cartOf());
    act(() => {
      offer("pos:open-customer-picker");
    });
    const search = await screen.findByLabelText("Name, phone, or email");
    fireEvent.change(search, { target: { value: "n" } });
    await settle(400);
    expect(server.customer.search.query).not.toHaveBeenCalled();
    fireEvent.change(search, { target: { value: "no" } });
    fireEvent.change(search, { target: { value: "nou" } });
    await settle(400);
    expect(server.customer.search.query.mock.calls).toEqual([[{ query: "nou", limit: 10 }]]);
    fireEvent.click(await screen.findByRole("button", { name: /Nour Khalil/ }));
    await waitFor(() =>
      expect(server.pos.cart.setCustomer.mutate).toHaveBeenCalledWith({ registerId: "reg_front", customerId: "cus_nour" }),
    );
  });

  it("asks a company with several locations for its ship-to, and chooses one with a single location at once", async () => {
    const server = standIn();
    show(server, cartOf());
    fireEvent.click(await screen.findByRole("button", { name: /Select Customer/ }));
    fireEvent.change(await screen.findByLabelText("Name, phone, or email"), { target: { value: "byblos" } });
    await settle(300);
    fireEvent.click(await screen.findByRole("button", { name: /Byblos Guesthouse/ }));
    await waitFor(() =>
      expect(server.pos.cart.setCustomer.mutate).toHaveBeenCalledWith({ registerId: "reg_front", customerId: "cus_byblos" }),
    );
    expect(screen.queryByText("Select ship-to")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: /Select Customer/ }));
    fireEvent.change(await screen.findByLabelText("Name, phone, or email"), { target: { value: "cedar" } });
    await settle(300);
    const cedar = await screen.findByRole("button", { name: /Cedar Catering SARL/ });
    expect(cedar.textContent).toContain("Tax ID LB-3344556");
    fireEvent.click(cedar);
    await screen.findByText("Select ship-to");
    fireEvent.click(screen.getByRole("button", { name: /Jounieh branch/ }));
    await waitFor(() =>
      expect(server.pos.cart.setCustomer.mutate).toHaveBeenLastCalledWith({ registerId: "reg_front", customerId: "cus_cedar" }),
    );
  });

  it("shows the chosen customer with the default address, clears it, and says when pricing was not applied", async () => {
    const server = standIn();
    server.pos.cart.setCustomer.mutate.mockRejectedValueOnce(
      new ServerCallError("That customer does not exist.", { data: { code: "NOT_FOUND" } }),
    );
    show(server, cartOf({ customerId: "cus_nour" }));
    await screen.findByText("Nour Khalil");
    expect(await screen.findByText("\u2068Home\u2069 · \u2068Rue Hamra, Bldg 12, 3rd floor, Beirut\u2069")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Clear the customer" }));
    await waitFor(() =>
      expect(lastToast()).toMatchObject({ title: "Customer pricing not applied", description: "That customer does not exist." }),
    );
    expect(server.pos.cart.setCustomer.mutate).toHaveBeenCalledWith({ registerId: "reg_front", customerId: null });
  });

  it("creates a customer, blocking a half-typed address, and still chooses them when the address fails", async () => {
    const server = standIn();
    server.customer.addresses.add.mutate.mockRejectedValueOnce(new ServerCallError("Add the city.", { data: { code: "BAD_REQUEST" } }));
    show(server, cartOf());
    fireEvent.click(await screen.findByRole("button", { name: /Select Customer/ }));
    fireEvent.click(await screen.findByRole("button", { name: "Quick Create" }));
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "  Rami Haddad " } });
    fireEvent.change(screen.getByRole("textbox", { name: /Phone/ }), { target: { value: "71 234 568" } });
    fireEvent.change(screen.getByLabelText("Street"), { target: { value: "Mar Mikhael, Bldg 3" } });
    expect(screen.getByText("Add the street and the city, or clear the address to create the customer without one.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Create" }).hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByLabelText("City"), { target: { value: "Beirut" } });
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await waitFor(() =>
      expect(server.pos.cart.setCustomer.mutate).toHaveBeenCalledWith({ registerId: "reg_front", customerId: "cus_new" }),
    );
    expect(server.customer.create.mutate).toHaveBeenCalledWith({ name: "Rami Haddad", phone: expect.stringMatching(/^\+961/) });
    expect(server.customer.addresses.add.mutate).toHaveBeenCalledWith(
      expect.objectContaining({ addressLine1: "Mar Mikhael, Bldg 3", city: "Beirut", label: null }),
    );
    expect(lastToast()).toMatchObject({ title: "Could not save the address", description: "Add the city." });
  });

  it.each([
    [
      "an employee sale",
      ["customer-mgmt"],
      { employeeId: "emp_hadi", employeeName: "Hadi Salameh" },
      "This order is an employee sale: the employee is its customer.",
    ],
    ["no customer directory", ["pos-core"], {}, "The customer directory is not turned on for this business."],
  ])("refuses the picker on %s", async (_, modules, cart, message) => {
    keepLastKnownModules(modules);
    show(standIn(), cartOf(cart));
    await screen.findByRole("group", { name: "Order type" });
    act(() => {
      offer("pos:open-customer-picker");
    });
    expect(lastToast()?.title).toBe(message);
    expect(screen.queryByText("Search customers...")).toBeNull();
    expect(screen.queryByRole("button", { name: /Select Customer/ })).toBeNull();
  });
});

describe("the employee sale", () => {
  it("picks the one employee the settled search finds on Enter, through a supervisor when it is oneself", async () => {
    const server = standIn();
    server.pos.cart.setEmployee.mutate
      .mockRejectedValueOnce(
        new ServerCallError("Selling to yourself at employee prices needs a supervisor.", {
          data: { code: "FORBIDDEN", domainCode: "EMPLOYEE_OWN_SALE" },
        }),
      )
      .mockRejectedValueOnce(new ServerCallError("That PIN is not a supervisor's who may approve this.", { data: { code: "FORBIDDEN" } }));
    show(server, cartOf());
    fireEvent.click(await screen.findByRole("button", { name: "Sell to employee" }));
    const search = await screen.findByLabelText("Search by name or number");
    fireEvent.change(search, { target: { value: "E-003" } });
    // Not settled yet: Enter does nothing.
    fireEvent.keyDown(search, { key: "Enter" });
    expect(server.pos.cart.setEmployee.mutate).not.toHaveBeenCalled();
    await settle(300);
    await waitFor(() => expect(screen.getAllByRole("button", { name: /E-0/ })).toHaveLength(1));
    fireEvent.keyDown(search, { key: "Enter" });
    await screen.findByText("Supervisor Override Required");
    fireEvent.change(screen.getByLabelText("Supervisor PIN"), { target: { value: "1111" } });
    fireEvent.change(screen.getByLabelText("Reason for Override"), { target: { value: "ok" } });
    expect(screen.getByRole("button", { name: "Approve Override" }).hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByLabelText("Reason for Override"), { target: { value: "staff lunch" } });
    fireEvent.click(screen.getByRole("button", { name: "Approve Override" }));
    await screen.findByText("That PIN is not a supervisor's who may approve this.");
    fireEvent.change(screen.getByLabelText("Supervisor PIN"), { target: { value: "4826" } });
    fireEvent.click(screen.getByRole("button", { name: "Approve Override" }));
    await waitFor(() => expect(screen.queryByText("Supervisor Override Required")).toBeNull());
    expect(server.pos.cart.setEmployee.mutate.mock.calls.map(([input]) => input)).toEqual([
      { registerId: "reg_front", employeeId: "emp_lina" },
      { registerId: "reg_front", employeeId: "emp_lina", override: { supervisorPin: "1111", reason: "staff lunch" } },
      { registerId: "reg_front", employeeId: "emp_lina", override: { supervisorPin: "4826", reason: "staff lunch" } },
    ]);
  });

  it("shows the employee sale with its stop button, and refuses a second one", async () => {
    const server = standIn();
    show(server, cartOf({ employeeId: "emp_hadi", employeeName: "Hadi Salameh" }));
    await screen.findByText("Employee prices");
    act(() => {
      offer("pos:sell-to-employee");
    });
    expect(lastToast()?.title).toBe("This order is already sold to \u2068Hadi Salameh\u2069.");
    fireEvent.click(screen.getByRole("button", { name: "Stop the employee sale" }));
    await waitFor(() => expect(server.pos.cart.setEmployee.mutate).toHaveBeenCalledWith({ registerId: "reg_front", employeeId: null }));
  });

  it("refuses the event while employee sales are off", async () => {
    const server = standIn();
    server.pos.employeeSales.config.query.mockResolvedValue({ enabled: false });
    show(server, cartOf());
    await waitFor(() => expect(server.pos.employeeSales.config.query).toHaveBeenCalled());
    await settle(0);
    act(() => {
      offer("pos:sell-to-employee");
    });
    expect(lastToast()?.title).toBe("Employee sales are turned off. They are turned on in Settings, Employee sales.");
    expect(screen.queryByRole("button", { name: "Sell to employee" })).toBeNull();
  });
});

const signedInWith = (...permissions: string[]) =>
  useSessionStore.setState({
    user: { id: "usr_x", email: "", name: "Karim Nassar", role: "manager", roleName: "Manager", vertical: null, permissions },
  });

describe("the delivery apps", () => {
  beforeEach(() => keepLastKnownModules(["pos-core", "customer-mgmt", "delivery", "delivery-apps"]));

  it("rings an order up for an app with the number as it is kept, and says how it was kept", async () => {
    const server = standIn();
    show(server, cartOf({ ...withItem, orderType: "takeaway" }));
    fireEvent.click(await screen.findByRole("button", { name: "\u2068Wasel\u2069" }));
    expect(screen.getByText(/^Type the order number/).textContent).toBe(
      "Type the order number the \u2068Wasel\u2069 tablet shows. It is how the order is matched to \u2068Wasel\u2069's statement.",
    );
    const field = screen.getByLabelText("\u2068Wasel\u2069 order number");
    const ringUp = screen.getByRole("button", { name: "Ring up for \u2068Wasel\u2069" });
    expect(ringUp.hasAttribute("disabled")).toBe(true);
    fireEvent.change(field, { target: { value: "12!" } });
    expect(screen.getByText("That is not a \u2068Wasel\u2069 order number. Use letters and digits only.")).toBeTruthy();
    expect(ringUp.hasAttribute("disabled")).toBe(true);
    fireEvent.change(field, { target: { value: "#  ab 12" } });
    expect(screen.getByRole("status").textContent).toBe("Saved as \u2068AB 12\u2069");
    fireEvent.click(ringUp);
    await waitFor(() => expect(screen.queryByLabelText("\u2068Wasel\u2069 order number")).toBeNull());
    expect(server.pos.cart.setDeliveryApp.mutate).toHaveBeenCalledWith({
      registerId: "reg_front",
      appId: "dap_wasel",
      orderNumber: "AB 12",
    });
  });

  it("rings up an app that needs no number without one, and shows a failure in the dialog", async () => {
    const server = standIn();
    server.pos.cart.setDeliveryApp.mutate.mockRejectedValueOnce(
      new ServerCallError("That delivery app is not connected to this business.", { data: { code: "NOT_FOUND" } }),
    );
    show(server, cartOf({ orderType: "takeaway" }));
    fireEvent.click(await screen.findByRole("button", { name: "\u2068Sahtein Go\u2069" }));
    fireEvent.click(screen.getByRole("button", { name: "Continue without a number" }));
    expect((await screen.findByRole("alert")).textContent).toBe("That delivery app is not connected to this business.");
    fireEvent.change(screen.getByLabelText("\u2068Sahtein Go\u2069 order number"), { target: { value: "s-9" } });
    fireEvent.click(screen.getByRole("button", { name: "Ring up for \u2068Sahtein Go\u2069" }));
    await waitFor(() => expect(server.pos.cart.setDeliveryApp.mutate).toHaveBeenCalledTimes(2));
    expect(server.pos.cart.setDeliveryApp.mutate.mock.calls.map(([input]) => input)).toEqual([
      { registerId: "reg_front", appId: "dap_sahtein", orderNumber: null },
      { registerId: "reg_front", appId: "dap_sahtein", orderNumber: "S-9" },
    ]);
  });

  it("shows the order's app with its number, takes it off when chosen again or when the type changes", async () => {
    const server = standIn();
    show(server, cartOf({ orderType: "online_order", deliveryAppId: "dap_wasel", appOrderNumber: "AB 12", customerId: "cus_app_wasel" }));
    const active = await screen.findByRole("button", { name: "\u2068Wasel\u2069 #\u2068AB 12\u2069" });
    expect(active.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(active);
    await waitFor(() => expect(server.pos.cart.setDeliveryApp.mutate).toHaveBeenCalledWith({ registerId: "reg_front", appId: null }));
    fireEvent.click(screen.getByRole("button", { name: "Pickup" }));
    await waitFor(() => expect(server.pos.cart.setIdentity.mutate).toHaveBeenCalledWith({ registerId: "reg_front", orderType: "pickup" }));
    // The app leaves before the type changes: its account goes with it.
    expect(server.pos.cart.setDeliveryApp.mutate).toHaveBeenCalledTimes(2);
    expect(server.pos.cart.setDeliveryApp.mutate.mock.invocationCallOrder[1]!).toBeLessThan(
      server.pos.cart.setIdentity.mutate.mock.invocationCallOrder[0]!,
    );
  });

  it("takes the cached apps when the server cannot say, and names an app the list does not have", async () => {
    const server = standIn();
    server.deliveryApps.forTill.query.mockRejectedValue(
      new ServerCallError("Module 'delivery-apps' is not enabled", { data: { code: "FORBIDDEN" } }),
    );
    useTillSettings.setState({ businessId: "biz_demo", settings: { deliveryApps: [APPS[1]] } as unknown as TenderSettings });
    show(server, cartOf({ deliveryAppId: "dap_gone", appOrderNumber: "7" }));
    expect((await screen.findByRole("button", { name: "\u2068Delivery app\u2069 #\u20687\u2069" })).getAttribute("aria-pressed")).toBe(
      "true",
    );
    expect(screen.getByRole("button", { name: "\u2068Sahtein Go\u2069" }).getAttribute("aria-pressed")).toBe("false");
    expect(screen.queryByRole("button", { name: "\u2068Wasel\u2069" })).toBeNull();
  });

  it("goes on with what was waiting once the app is set, and not when it fails", async () => {
    const server = standIn();
    server.pos.cart.setDeliveryApp.mutate.mockRejectedValueOnce(
      new ServerCallError("Try again.", { data: { code: "INTERNAL_SERVER_ERROR" } }),
    );
    show(server, cartOf({ ...withItem, orderType: "online_order", deliveryAppId: "dap_wasel" }));
    await screen.findByRole("button", { name: "\u2068Wasel\u2069" });
    const pay = vi.fn();
    // Asked for an order no longer on screen: not shown here.
    act(() => askAppNumber("cart_before", "dap_wasel", pay));
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => askAppNumber("cart_1", "dap_wasel", pay));
    fireEvent.change(screen.getByLabelText("\u2068Wasel\u2069 order number"), { target: { value: "W 55" } });
    fireEvent.click(screen.getByRole("button", { name: "Ring up for \u2068Wasel\u2069" }));
    await screen.findByText("Try again.");
    expect(pay).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Ring up for \u2068Wasel\u2069" }));
    await waitFor(() => expect(pay).toHaveBeenCalledTimes(1));
    expect(screen.queryByLabelText("\u2068Wasel\u2069 order number")).toBeNull();
  });
});

describe("the customer's addresses", () => {
  const openAddresses = async () => {
    fireEvent.click(await screen.findByRole("button", { name: "\u2068Home\u2069 · \u2068Rue Hamra, Bldg 12, 3rd floor, Beirut\u2069" }));
    return screen.findByRole("dialog");
  };

  it.each([
    [["pos.customer.update", "pos.customer.address.add"], "Pick a default, edit one, or add another.", true, true],
    [["pos.customer.update"], "Pick a default, edit one, or add another.", true, false],
    [["pos.customer.address.add"], "Pick the address for this order, or add another.", false, true],
    [[], "Pick the address for this order.", false, false],
  ])("with %j: %s", async (permissions, lead, manages, adds) => {
    signedInWith("pos.customer.view", ...permissions);
    const server = standIn();
    server.customer.addresses.list.query.mockResolvedValue([HOME, WORK]);
    show(server, cartOf({ customerId: "cus_nour" }));
    const dialog = within(await openAddresses());
    expect(dialog.getByText(lead)).toBeTruthy();
    expect(dialog.queryAllByRole("button", { name: "Edit" })).toHaveLength(manages ? 2 : 0);
    expect(dialog.queryAllByRole("button", { name: "Delete" })).toHaveLength(manages ? 2 : 0);
    expect(dialog.queryAllByRole("button", { name: "Make default" })).toHaveLength(manages ? 1 : 0);
    expect(dialog.queryByRole("button", { name: "New address" }) !== null).toBe(adds);
    // The default is picked when nothing is.
    await waitFor(() => expect(dialog.getByRole("button", { name: /^\u2068Home/ }).getAttribute("aria-pressed")).toBe("true"));
  });

  it("says when a customer has no address, adds one with its optional fields as null, and picks it", async () => {
    signedInWith("pos.customer.view", "pos.customer.address.add");
    const server = standIn();
    server.customer.addresses.list.query.mockResolvedValue([]);
    show(server, cartOf({ customerId: "cus_nour" }));
    fireEvent.click(await screen.findByRole("button", { name: "No saved addresses yet" }));
    const dialog = within(await screen.findByRole("dialog"));
    fireEvent.click(dialog.getByRole("button", { name: "New address" }));
    const save = dialog.getByRole("button", { name: "Save" });
    fireEvent.change(dialog.getByLabelText("Street and landmarks"), { target: { value: " Mar Mikhael, Bldg 3 " } });
    expect(save.hasAttribute("disabled")).toBe(true);
    fireEvent.change(dialog.getByLabelText("City"), { target: { value: "Beirut" } });
    fireEvent.change(dialog.getByLabelText("Label"), { target: { value: "  " } });
    server.customer.addresses.add.mutate.mockRejectedValueOnce(new ServerCallError("Add the city.", { data: { code: "BAD_REQUEST" } }));
    fireEvent.click(save);
    expect((await dialog.findByRole("alert")).textContent).toBe("Could not save the address Add the city.");
    const added: CustomerAddress = { ...WORK, id: "adr_new", label: null, addressLine1: "Mar Mikhael, Bldg 3", isDefault: true };
    server.customer.addresses.list.query.mockResolvedValue([added]);
    fireEvent.click(save);
    await dialog.findByRole("button", { name: /Mar Mikhael, Bldg 3, Beirut/ });
    expect(server.customer.addresses.add.mutate).toHaveBeenLastCalledWith({
      customerId: "cus_nour",
      label: null,
      addressLine1: "Mar Mikhael, Bldg 3",
      city: "Beirut",
      deliveryInstructions: null,
    });
    await waitFor(() =>
      expect(dialog.getByRole("button", { name: /Mar Mikhael, Bldg 3, Beirut/ }).getAttribute("aria-pressed")).toBe("true"),
    );
  });

  it("edits an address keeping the fields the form does not show, and deleting the picked one picks what is left", async () => {
    signedInWith("pos.customer.view", "pos.customer.update");
    const server = standIn();
    server.customer.addresses.list.query.mockResolvedValue([HOME, WORK]);
    show(server, cartOf({ customerId: "cus_nour" }));
    const dialog = within(await openAddresses());
    fireEvent.click(dialog.getAllByRole("button", { name: "Edit" })[0]!);
    fireEvent.change(dialog.getByLabelText("Directions for the driver"), { target: { value: "Ring twice" } });
    fireEvent.click(dialog.getByRole("button", { name: "Save" }));
    await waitFor(() =>
      expect(server.customer.addresses.update.mutate).toHaveBeenCalledWith({
        customerId: "cus_nour",
        id: "adr_home",
        label: "Home",
        addressLine1: "Rue Hamra, Bldg 12",
        addressLine2: "3rd floor",
        city: "Beirut",
        region: null,
        deliveryInstructions: "Ring twice",
      }),
    );
    await waitFor(() => expect(dialog.getByRole("button", { name: /^\u2068Home/ }).getAttribute("aria-pressed")).toBe("true"));
    server.customer.addresses.delete.mutate.mockRejectedValueOnce(
      new ServerCallError("That address does not exist.", { data: { code: "NOT_FOUND" } }),
    );
    fireEvent.click(dialog.getAllByRole("button", { name: "Delete" })[0]!);
    expect((await dialog.findByRole("alert")).textContent).toBe("Could not delete the address That address does not exist.");
    fireEvent.click(dialog.getAllByRole("button", { name: "Delete" })[0]!);
    await waitFor(() => expect(dialog.getByRole("button", { name: /^\u2068Work/ }).getAttribute("aria-pressed")).toBe("true"));
    expect(dialog.queryByRole("button", { name: /^\u2068Home/ })).toBeNull();
  });
});

describe("the loyalty row", () => {
  beforeEach(() => keepLastKnownModules(["pos-core", "customer-mgmt", "loyalty"]));

  it("shows the card's number, points and tier", async () => {
    signedInWith("pos.customer.view", "pos.loyalty.view");
    show(standIn(), cartOf({ customerId: "cus_nour" }));
    expect((await screen.findByText("\u2068LOY-000117\u2069")).parentElement!.textContent).toBe(
      "\u2068LOY-000117\u20691250 pts\u2068Silver\u2069",
    );
  });

  it.each([
    ["without the right to adjust loyalty", ["pos.loyalty.view"], ["pos-core", "customer-mgmt", "loyalty"]],
    ["without the right to see it", ["pos.loyalty.adjust"], ["pos-core", "customer-mgmt", "loyalty"]],
    ["without the module", ["pos.loyalty.view", "pos.loyalty.adjust"], ["pos-core", "customer-mgmt"]],
  ])("offers no enrolment %s", async (_, permissions, modules) => {
    keepLastKnownModules(modules);
    signedInWith("pos.customer.view", ...permissions);
    const server = standIn();
    server.loyalty.card.getByCustomer.query.mockResolvedValue(null);
    show(server, cartOf({ customerId: "cus_nour" }));
    await screen.findByText("Nour Khalil");
    await settle(0);
    expect(screen.queryByRole("button", { name: "Enroll" })).toBeNull();
  });

  it("enrolls a customer without a card, and shows a refusal", async () => {
    signedInWith("pos.customer.view", "pos.loyalty.view", "pos.loyalty.adjust");
    const server = standIn();
    server.loyalty.card.getByCustomer.query.mockResolvedValue(null);
    let answer!: (card: LoyaltyCard) => void;
    server.loyalty.card.enroll.mutate
      .mockRejectedValueOnce(new ServerCallError("Nour Khalil already has the loyalty card LOY-000117.", { data: { code: "CONFLICT" } }))
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    show(server, cartOf({ customerId: "cus_nour" }));
    fireEvent.click(await screen.findByRole("button", { name: "Enroll" }));
    expect((await screen.findByRole("alert")).textContent).toBe("Nour Khalil already has the loyalty card LOY-000117.");
    fireEvent.click(screen.getByRole("button", { name: "Enroll" }));
    expect((await screen.findByRole("button", { name: "Enrolling..." })).hasAttribute("disabled")).toBe(true);
    act(() => answer({ ...CARD, cardNumber: "LOY-000118", pointsBalance: 0, currentTier: null }));
    expect((await screen.findByText("\u2068LOY-000118\u2069")).parentElement!.textContent).toBe("\u2068LOY-000118\u20690 pts");
    expect(server.loyalty.card.enroll.mutate).toHaveBeenCalledWith({ customerId: "cus_nour" });
  });
});
