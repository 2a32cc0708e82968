import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CatalogueProduct, SharedCatalogueSuggestions } from "../../../../../contract/server";
import { ServerCallError } from "../../../domain/lib/call-error";
import type { ServerClient } from "../../../platform/server/client";
import { pageObjects, PageObjectsProvider } from "../../../platform/session/page-objects";
import { useSessionStore } from "../../../platform/session/session-store";
import { linkChoices, UnknownCodeDialog } from "./unknown-code-dialog";

// The server answers; the real monitor would probe a server that is not there.
vi.mock("../../../platform/server/use-connectivity", () => ({
  useConnectivity: () => ({ status: "connected", lastPingMs: 5, lastSuccessAt: 0 }),
}));

const CODE = "5012345678900";

function person(permissions: string[]) {
  return { id: "usr_mgr", email: "m@demo.test", name: "Maya", role: "manager", roleName: "Manager", permissions, vertical: null };
}

const suggested: SharedCatalogueSuggestions = {
  enabled: true,
  unchecked: [],
  suggestions: [
    {
      code: CODE,
      fields: {
        name: { value: "Sparkling Water Lemon", sourceId: "merchants", support: 3 },
        brand: { value: "Sohat" },
        quantity: { value: "500 ml" },
      },
      candidates: [
        { name: "Sparkling Water Lemon" },
        { name: "Lemon Sparkling Water" },
        { name: "Sohat Lemon 0.5 L" },
        { name: "Lemon Water" },
        { name: "Fizzy Lemon" },
      ],
    },
  ],
};

function mount({
  permissions = ["pos.product.quick_add"],
  suggest = async () => suggested,
  quickAdd = async () => ({ success: true as const }),
}: {
  permissions?: string[];
  suggest?: () => Promise<SharedCatalogueSuggestions>;
  quickAdd?: (input: { override?: unknown }) => Promise<{ success: true }>;
} = {}) {
  useSessionStore.setState({ user: person(permissions), token: "t" });
  const calls = { suggest: 0, quickAdd: [] as unknown[] };
  const server = {
    catalog: {
      sharedCatalogue: {
        suggest: {
          query: () => {
            calls.suggest++;
            return suggest();
          },
        },
      },
    },
    pos: {
      unknownScans: {
        record: { mutate: async () => ({ recorded: true }) },
        quickAddAvailable: { query: async () => ({ available: true, maxPriceUsd: "50.00", requireManagerPin: true }) },
        quickAdd: {
          mutate: (input: { override?: unknown }) => {
            calls.quickAdd.push(input);
            return quickAdd(input);
          },
        },
      },
    },
  } as unknown as ServerClient;
  const lookAgain = vi.fn();
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <PageObjectsProvider objects={{ ...pageObjects, server }}>
        <UnknownCodeDialog code={CODE} registerId="reg_front" onLookAgain={lookAgain} onClose={() => {}} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { calls, lookAgain };
}

const button = (name: string) => screen.getByRole("button", { name, hidden: true });
const press = (name: string) =>
  act(async () => {
    fireEvent.click(button(name));
  });

beforeEach(() => {
  document.body.innerHTML = "";
});

describe("the shared catalogue's suggestion for an unknown code", () => {
  it("shows the name, brand and quantity, and the new product starts with the suggested name and its other names", async () => {
    mount();
    await screen.findByText("Sparkling Water Lemon · Sohat · 500 ml");
    expect(screen.getByText("Suggested by other shops")).toBeTruthy();
    await press("Add it as a new product");
    const name = screen.getByLabelText("Name") as HTMLInputElement;
    expect(name.value).toBe("Sparkling Water Lemon");
    expect(screen.getByText("Suggested by other shops · 3 shops")).toBeTruthy();
    const others = screen.getByRole("group", { name: "Other names for this code", hidden: true });
    expect([...others.querySelectorAll("button")].map((b) => b.textContent)).toEqual([
      "Lemon Sparkling Water",
      "Sohat Lemon 0.5 L",
      "Lemon Water",
    ]);
    fireEvent.click(button("Sohat Lemon 0.5 L"));
    expect(name.value).toBe("Sohat Lemon 0.5 L");
    expect(screen.queryByText(/Suggested by/)).toBeNull();
  });

  it.each([
    [
      "the service could not look it up",
      { enabled: true, unchecked: [CODE], suggestions: [] },
      "Could not check this code with Open Food Facts just now.",
    ],
    [
      "nobody knows it",
      { enabled: true, unchecked: [], suggestions: [] },
      "Neither Open Food Facts nor other shops on Tivra know this code.",
    ],
  ])("says so when %s", async (_case, answer, said) => {
    mount({ suggest: async () => answer });
    await screen.findByText(said);
  });

  it("is not asked for someone who may neither add nor view products, nor shown when the service is off", async () => {
    const { calls } = mount({ permissions: [] });
    await screen.findByText("Sell it another way for now and tell the back office.");
    expect(calls.suggest).toBe(0);
    document.body.innerHTML = "";
    mount({ permissions: ["admin.catalog.view"], suggest: async () => ({ enabled: false, unchecked: [], suggestions: [] }) });
    await waitFor(() => expect(screen.queryByText("Looking this code up…")).toBeNull());
    expect(screen.queryByText(/Open Food Facts/)).toBeNull();
  });
});

describe("adding the code as a product", () => {
  const approvalNeeded = new ServerCallError("A manager must approve products added at the till.", {
    data: { code: "FORBIDDEN", domainCode: "SUPERVISOR_APPROVAL_REQUIRED" },
  });

  it("asks a manager's PIN when the server wants one, naming the product and its price, then adds it and looks the code up again", async () => {
    const { calls, lookAgain } = mount({
      quickAdd: async (input) => {
        if (!input.override) throw approvalNeeded;
        return { success: true };
      },
    });
    await screen.findByText("Sparkling Water Lemon · Sohat · 500 ml");
    await press("Add it as a new product");
    fireEvent.change(screen.getByLabelText("Price (USD)"), { target: { value: "١٫٢٥" } });
    await press("Add and sell");
    expect(screen.getByText("A manager’s PIN is needed to add a product at the till")).toBeTruthy();
    expect(screen.getByText("Sparkling Water Lemon at $1.25")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Enter supervisor PIN"), { target: { value: "582914" } });
    fireEvent.change(screen.getByPlaceholderText("Why is this needed?"), { target: { value: "new line" } });
    await press("Approve Override");
    await waitFor(() => expect(lookAgain).toHaveBeenCalledWith(CODE));
    expect(calls.quickAdd).toEqual([
      { registerId: "reg_front", code: CODE, name: "Sparkling Water Lemon", priceUsd: "1.25" },
      {
        registerId: "reg_front",
        code: CODE,
        name: "Sparkling Water Lemon",
        priceUsd: "1.25",
        override: { supervisorPin: "582914", reason: "new line" },
      },
    ]);
  });

  it("sends a double press once, and shows another refusal in the dialog", async () => {
    let answer: (value: never) => void = () => {};
    const { calls, lookAgain } = mount({
      quickAdd: () =>
        new Promise((_, reject) => {
          answer = reject;
        }),
    });
    await screen.findByText("Sparkling Water Lemon · Sohat · 500 ml");
    await press("Add it as a new product");
    fireEvent.change(screen.getByLabelText("Price (USD)"), { target: { value: "2" } });
    await act(async () => {
      fireEvent.click(button("Add and sell"));
      fireEvent.click(button("Add and sell"));
    });
    expect(calls.quickAdd).toHaveLength(1);
    await act(async () => answer(new ServerCallError("That code already belongs to a product.") as never));
    expect(screen.getByRole("alert", { hidden: true }).textContent).toBe("That code already belongs to a product.");
    expect(lookAgain).not.toHaveBeenCalled();
  });
});

describe("a new product that cannot be added as typed", () => {
  it.each([
    [
      "a price in lira",
      "Sparkling Water Lemon",
      "15000 LBP",
      "Type the price in dollars, above zero, with at most two decimals, such as 2.50.",
    ],
    [
      "a price with a dollar sign",
      "Sparkling Water Lemon",
      "$2",
      "Type the price in dollars, above zero, with at most two decimals, such as 2.50.",
    ],
    ["a price of zero", "Sparkling Water Lemon", "0", "Type the price in dollars, above zero, with at most two decimals, such as 2.50."],
    [
      "a price of three decimals",
      "Sparkling Water Lemon",
      "1.255",
      "Type the price in dollars, above zero, with at most two decimals, such as 2.50.",
    ],
    ["no name", "  ", "2", "Type the product’s name."],
    ["its own code for a name", CODE, "2", "Type the product’s name, not its code."],
  ])("says what is wrong with %s and sends nothing", async (_case, name, price, said) => {
    const { calls } = mount();
    await screen.findByText("Sparkling Water Lemon · Sohat · 500 ml");
    await press("Add it as a new product");
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: name } });
    fireEvent.change(screen.getByLabelText("Price (USD)"), { target: { value: price } });
    expect(screen.queryByText(said)).toBeNull();
    await press("Add and sell");
    expect(screen.getByText(said)).toBeTruthy();
    expect(calls.quickAdd).toEqual([]);
  });
});

describe("what a code may be linked to", () => {
  const variant = (id: string, attributes: Record<string, string>) => ({ id, attributes }) as CatalogueProduct["variants"][number];
  it("is each variant, named by its attributes only when the product has several", () => {
    const products = [
      { id: "p1", name: "Olive Oil", variants: [variant("v1", {})] },
      { id: "p2", name: "T-shirt", variants: [variant("v2", { Size: "M", Colour: "Red" }), variant("v3", { Size: "L", Colour: "" })] },
    ] as CatalogueProduct[];
    expect(linkChoices(products, (p) => p.name)).toEqual([
      { variantId: "v1", label: "Olive Oil" },
      { variantId: "v2", label: "T-shirt (M / Red)" },
      { variantId: "v3", label: "T-shirt (L)" },
    ]);
  });
});
