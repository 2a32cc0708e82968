import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Cart, CustomerRecord } from "../../../contract/server";
import { setModules } from "../access/modules";
import { resetToastsForTests, useToasts } from "../notify/toast-store";
import { ServerCallError } from "../server/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { useSessionStore } from "../session/session-store";
import { raiseTillEvent } from "../till-events/till-events";
import { OrderDetails } from "./order-details";
import { OrderTypeBar } from "./order-type-bar";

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

function standIn() {
  const customers = [NOUR, CEDAR, BYBLOS];
  const server = {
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
        list: {
          query: vi.fn(async () => [
            {
              id: "adr_home",
              label: "Home",
              addressLine1: "Rue Hamra, Bldg 12",
              addressLine2: null,
              city: "Beirut",
              region: null,
              deliveryInstructions: null,
              isDefault: true,
            },
          ]),
        },
        add: { mutate: vi.fn(async () => ({})) },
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
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>
        {narrow ? <OrderTypeBar registerId="reg_front" cart={cart} asSelect /> : null}
        <OrderDetails registerId="reg_front" cart={cart} onDeliveryDetails={onDeliveryDetails} withoutOrderType={narrow} />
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
  setModules(["pos-core", "customer-mgmt", "restaurant", "delivery"]);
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
afterEach(() => vi.useRealTimers());

describe("the order type", () => {
  it("offers the business's types with their modules, and a new order stands on the default", async () => {
    setModules(["pos-core", "customer-mgmt", "delivery"]);
    show(standIn(), cartOf());
    const bar = await screen.findByRole("group", { name: "Order type" });
    await waitFor(() =>
      expect(
        within(bar)
          .getAllByRole("button")
          .map((b) => b.textContent),
      ).toEqual(["Takeaway", "Delivery", "Pickup"]),
    );
    expect(within(bar).getByRole("button", { name: "Takeaway" }).getAttribute("aria-pressed")).toBe("true");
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
    act(() => raiseTillEvent("pos:delivery-details"));
    expect(lastToast()?.title).toBe("This order is not a delivery. Choose Delivery in the order types first.");
    expect(opened).not.toHaveBeenCalled();
  });
});

describe("the customer", () => {
  it("searches from two characters once typing settles, and chooses a person", async () => {
    const server = standIn();
    show(server, cartOf());
    act(() => raiseTillEvent("pos:open-customer-picker"));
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
    expect(await screen.findByText("Home · Rue Hamra, Bldg 12, Beirut")).toBeTruthy();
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
    setModules(modules);
    show(standIn(), cartOf(cart));
    await screen.findByRole("group", { name: "Order type" });
    act(() => raiseTillEvent("pos:open-customer-picker"));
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
    act(() => raiseTillEvent("pos:sell-to-employee"));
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
    act(() => raiseTillEvent("pos:sell-to-employee"));
    expect(lastToast()?.title).toBe("Employee sales are turned off. They are turned on in Settings, Employee sales.");
    expect(screen.queryByRole("button", { name: "Sell to employee" })).toBeNull();
  });
});
