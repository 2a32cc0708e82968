import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import type { CatalogueProduct, Deal, LookupResult, ProductComposition, ProductDetails } from "../../../../../contract/server";
import { keepLastKnownModules, resetModules } from "../../../platform/access/modules";
import { i18n } from "../../../platform/i18n";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { ProductDetailsSheet } from "./product-details";
import { DealChooser } from "./deal-chooser";
import { SizesChooser } from "./sizes-chooser";
import { WeightDialog } from "./weight-dialog";
import { SplitChooser } from "./split-chooser";
import { lookupResult } from "../../../test/lookup-results";

function product(id: string, name: string, extra: Partial<CatalogueProduct> = {}): ProductDetails {
  return {
    id,
    name,
    nameAr: null,
    nameFr: null,
    slug: id,
    category: "Café",
    images: [],
    basePriceUsd: "5.00",
    basePriceLbp: null,
    variants: [
      {
        id: `${id}_v1`,
        sku: `SKU-${id}`,
        barcode: null,
        pluCode: null,
        extraBarcodes: [],
        priceUsd: "5.00",
        priceLbp: null,
        attributes: {},
        nameAr: null,
        nameFr: null,
        availableStock: null,
        uomAbbreviation: "pc",
      },
    ],
    productType: "simple",
    stockTracking: "not_tracked",
    sellsFromRecipe: false,
    availableServings: null,
    hasModifiers: false,
    uomAbbreviation: "pc",
    uomDecimalPrecision: 0,
    status: "active",
    classification: "sellable",
    description: null,
    ...extra,
  };
}

function lookup(extra: Partial<LookupResult>): LookupResult {
  return lookupResult({
    variantId: "var_scanned",
    sku: "SKU-S",
    priceUsd: "4.00",
    productId: "prd_scanned",
    productName: "Zaatar manoushe",
    ...extra,
  });
}

const FALAFEL = product("prd_falafel", "Falafel wrap");
const SHAWARMA = product("prd_shawarma", "Chicken shawarma wrap");
const MENU = [FALAFEL, SHAWARMA];

/** The stand-in's catalogue search: by name, over the café's menu. */
function standIn(found: () => Promise<LookupResult | null>) {
  return {
    catalog: {
      list: {
        query: vi.fn(async ({ search, limit }: { search?: string; limit: number }) => {
          const items = MENU.filter((p) => !search || p.name.toLowerCase().includes(search.toLowerCase())).slice(0, limit);
          return { items, nextCursor: null, total: items.length };
        }),
      },
      get: { query: vi.fn() },
    },
    pos: { lookupBarcode: { query: vi.fn(found) } },
    production: { bom: { getProductComposition: { query: vi.fn() } } },
  };
}
type StandIn = ReturnType<typeof standIn>;

function mount(server: StandIn, children: ReactNode) {
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>{children}</PageObjectsProvider>
    </QueryClientProvider>,
  );
}

describe("the half-and-half chooser's typed or scanned code", () => {
  const openChooser = async (server: StandIn) => {
    mount(server, <SplitChooser registerId="reg_front" category="Café" first={null} onAdd={vi.fn(async () => null)} onClose={vi.fn()} />);
    await screen.findByRole("button", { name: /Falafel wrap/, hidden: true });
    return screen.getByRole("searchbox", { hidden: true });
  };
  // A scanner types faster than the search's pause: Enter comes before the list has searched.
  const scan = (field: HTMLElement, code: string) => {
    fireEvent.change(field, { target: { value: code } });
    fireEvent.keyDown(field, { key: "Enter" });
  };
  const partOne = () => screen.getByRole("button", { name: /Part 1/, hidden: true }).textContent;

  it("takes the one product a search finds, before the list has caught up with the typing", async () => {
    const server = standIn(async () => null);
    const field = await openChooser(server);
    scan(field, "shawarma");
    await waitFor(() => expect(partOne()).toContain("Chicken shawarma wrap"));
    expect(server.catalog.list.query).toHaveBeenCalledWith(expect.objectContaining({ search: "shawarma", limit: 2 }));
    expect(server.pos.lookupBarcode.query).not.toHaveBeenCalled();
    expect((field as HTMLInputElement).value).toBe("");
    expect(document.activeElement).toBe(field);
  });

  it("waits for more typing when several products match", async () => {
    const server = standIn(async () => null);
    const field = await openChooser(server);
    scan(field, "wrap");
    await waitFor(() => expect(server.catalog.list.query).toHaveBeenCalledWith(expect.objectContaining({ search: "wrap", limit: 2 })));
    expect(server.pos.lookupBarcode.query).not.toHaveBeenCalled();
    expect(partOne()).toContain("Choose a flavour");
    expect((field as HTMLInputElement).value).toBe("wrap");
  });

  it("looks up a code no product's name holds, and takes the item it scans as, with its size", async () => {
    const server = standIn(async () => lookup({ attributes: { Size: "Large" } }));
    const field = await openChooser(server);
    scan(field, "5280000012345");
    await waitFor(() => expect(partOne()).toContain("Zaatar manoushe · Large"));
    expect(server.pos.lookupBarcode.query).toHaveBeenCalledWith({ sku: "5280000012345" });
    expect(screen.getByRole("button", { name: /Part 2/, hidden: true }).getAttribute("aria-pressed")).toBe("true");
  });

  it.each([
    ["a code no product has", async () => null, "No product has the code “999”."],
    ["a lookup that fails", () => Promise.reject(new Error("offline")), "That code could not be looked up"],
    ["a pack", async () => lookup({ packConfigId: "pck_6", productName: "Cola" }), "Cola is a pack or a deal, not a single item"],
    [
      "a deal",
      async () => lookup({ variantId: null, bundleId: "bnd_1", productName: "Breakfast deal" }),
      "Breakfast deal is a pack or a deal",
    ],
    [
      "a blocked expired pack",
      async () =>
        lookup({
          packConfigId: "pck_1",
          productName: "Labneh",
          gs1: { gtin: "1", expiry: "2026-01-01", lot: null, serial: null, expired: true, blocked: true },
        }),
      "This pack of Labneh expired on 2026-01-01. It cannot be sold",
    ],
    [
      "goods sold by weight",
      async () => lookup({ productType: "weighted", productName: "Olives" }),
      "Olives is sold by weight and cannot be split",
    ],
  ])("warns about %s and chooses nothing", async (_case, found, warning) => {
    const server = standIn(found as () => Promise<LookupResult | null>);
    const field = await openChooser(server);
    scan(field, "999");
    expect((await screen.findByRole("status", { hidden: true })).textContent).toContain(warning);
    expect(partOne()).toContain("Choose a flavour");
  });
});

describe("the product details sheet's composition", () => {
  const composition: ProductComposition = {
    ingredients: [
      { variantId: "ing_halloumi", name: "Halloumi", quantity: 80, uom: "g" },
      { variantId: "ing_bread", name: "Markouk bread", quantity: 1, uom: null },
    ],
    availableServings: 7,
  };
  const sandwich = product("prd_halloumi", "Halloumi sandwich", { sellsFromRecipe: true, availableServings: 3 });
  const open = (server: StandIn) =>
    mount(
      server,
      <ProductDetailsSheet
        productId="prd_halloumi"
        name="Halloumi sandwich"
        registerId="reg_front"
        businessId="biz_cafe"
        pricing={{ currency: "USD" }}
        onClose={vi.fn()}
      />,
    );
  beforeEach(() => resetModules());
  afterEach(() => resetModules());

  it("lists what the product is made with, and the servings its ingredients still give", async () => {
    keepLastKnownModules(["pos-core", "production"]);
    const server = standIn(async () => null);
    server.catalog.get.query.mockResolvedValue(sandwich);
    server.production.bom.getProductComposition.query.mockResolvedValue(composition);
    open(server);
    const heading = await screen.findByRole("heading", { name: "Made with", hidden: true });
    const section = heading.closest("section")!;
    const rows = within(section)
      .getAllByRole("listitem", { hidden: true })
      .map((row) => row.textContent);
    expect(rows).toEqual(["Halloumi80 g", "Markouk bread1"]);
    expect(screen.getByText("7 servings left")).toBeTruthy();
    expect(server.production.bom.getProductComposition.query).toHaveBeenCalledWith({ productId: "prd_halloumi" });
  });

  it("asks nothing of production where the business does not make its own products", async () => {
    keepLastKnownModules(["pos-core"]);
    const server = standIn(async () => null);
    server.catalog.get.query.mockResolvedValue(sandwich);
    open(server);
    expect(await screen.findByText("3 servings left")).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "Made with", hidden: true })).toBeNull();
    expect(server.production.bom.getProductComposition.query).not.toHaveBeenCalled();
  });
});

describe("the sizes chooser by keyboard", () => {
  // Two colours filter five sizes: the grid shows S, M, L and XL on its first row and XXL under S.
  const sizes = ["S", "M", "L", "XL", "XXL"];
  const shirt = product("prd_shirt", "Linen shirt", {
    variants: ["Red", "Blue"].flatMap((colour, c) =>
      sizes.map((size, i) => ({
        ...product("x", "x").variants[0]!,
        id: `var_${colour}_${size}`,
        sku: `SH-${colour}-${size}`,
        priceUsd: (20 + i + c).toFixed(2),
        attributes: { Colour: colour, Size: size },
      })),
    ),
  });
  const open = async () => {
    const server = standIn(async () => null);
    server.catalog.get.query.mockResolvedValue(shirt);
    mount(
      server,
      <SizesChooser
        productId="prd_shirt"
        registerId="reg_front"
        businessId="biz_cafe"
        pricing={{ currency: "USD" }}
        optionsAsked={false}
        onAdd={vi.fn(async () => null)}
        onOptions={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    await screen.findByRole("radio", { name: "Red", hidden: true });
  };
  const focused = () => (document.activeElement as HTMLElement).textContent;
  const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
  afterEach(() => {
    document.documentElement.dir = "ltr";
  });

  it.each([
    ["Right moves within the filter and goes round", "ltr", ["ArrowRight", "ArrowRight"], "Blue"],
    ["under a right-to-left page, Left moves forward", "rtl", ["ArrowLeft"], "Red"],
    ["Down goes from the last filter into the grid", "ltr", ["ArrowDown"], "S"],
    [
      "Left and Right move by a cell in the grid and stop at its end",
      "ltr",
      ["ArrowDown", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowRight"],
      "XL",
    ],
    ["Down moves by a row", "ltr", ["ArrowDown", "ArrowDown"], "XXL"],
    ["Down from a cell with none under it stays", "ltr", ["ArrowDown", "ArrowRight", "ArrowDown"], "M"],
    ["Up moves back a row", "ltr", ["ArrowDown", "ArrowDown", "ArrowUp"], "S"],
    ["Up from the first row goes back to the chosen value of the last filter", "ltr", ["ArrowRight", "ArrowDown", "ArrowUp"], "Blue"],
  ])("%s", async (_case, dir, keys, lands) => {
    document.documentElement.dir = dir;
    await open();
    // Blue comes first, so it is the colour chosen at the start.
    screen.getByRole("radio", { name: "Blue", hidden: true }).focus();
    for (const key of keys) press(key);
    expect(focused()).toContain(lands);
  });
});

describe("the deal chooser's cards", () => {
  const option = (productId: string, productName: string, variantLabel: string | null) => ({
    variantId: `${productId}_${variantLabel ?? "one"}`,
    productId,
    productName,
    variantLabel,
    sku: `SKU-${productId}`,
    images: [],
  });
  // Two drinks for the deal: a cola of one size, juices of three flavours, teas of two.
  const deal: Deal = {
    id: "bnd_lunch",
    name: "Lunch deal",
    priceUsd: "9.00",
    imageKey: null,
    items: [{ quantity: 1, productName: "Falafel wrap" }],
    slots: [
      {
        id: "slot_drinks",
        name: "Drinks",
        pickQuantity: 2,
        options: [
          option("prd_cola", "Cola", null),
          option("prd_juice", "Juice", "Orange"),
          option("prd_juice", "Juice", "Apple"),
          option("prd_tea", "Iced tea", "Peach"),
          option("prd_juice", "Juice", "Mango"),
          option("prd_tea", "Iced tea", "Lemon"),
        ],
      },
    ],
  };
  const open = () => {
    const onAdd = vi.fn(async () => null);
    const onClose = vi.fn();
    mount(
      standIn(async () => null),
      <DealChooser deal={deal} loading={false} onAdd={onAdd} onClose={onClose} />,
    );
    return { onAdd, onClose };
  };
  const button = (name: string | RegExp) => screen.getByRole("button", { name, hidden: true }) as HTMLButtonElement;

  it("groups a product's sizes into one card whose step picks them, and a full slot leaves only what is in it", async () => {
    const { onAdd, onClose } = open();
    expect(button(/^Juice3 options/).textContent).toBe("Juice3 options0");
    fireEvent.click(button(/^Juice/));
    expect(screen.queryByText("Cola")).toBeNull();
    fireEvent.click(button("Add one Orange"));
    fireEvent.click(button("Add one Orange"));
    expect(button("Add one Mango").disabled).toBe(true);
    // Escape leaves the step, not the deal.
    fireEvent(document.querySelector("dialog")!, new Event("cancel"));
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByText("2 of 2 chosen")).toBeTruthy();
    expect(button(/^Juice/).disabled).toBe(false);
    expect(button(/^Iced tea/).disabled).toBe(true);
    expect(button("Add one Cola").disabled).toBe(true);
    fireEvent.click(button("Add deal"));
    await waitFor(() => expect(onAdd).toHaveBeenCalledWith([{ slotId: "slot_drinks", variantId: "prd_juice_Orange", quantity: 2 }]));
  });

  it("takes one back in the step, and Back returns to the slots", () => {
    open();
    fireEvent.click(button(/^Iced tea/));
    fireEvent.click(button("Add one Lemon"));
    fireEvent.click(button("Remove one Lemon"));
    expect(button("Remove one Lemon").disabled).toBe(true);
    fireEvent.click(button("Back"));
    expect(screen.getByText("0 of 2 chosen")).toBeTruthy();
    expect(button("Add one Cola").disabled).toBe(false);
  });
});

describe("the weight dialog's typed weight", () => {
  const open = () => {
    const onConfirm = vi.fn(async () => null);
    mount(
      standIn(async () => null),
      <WeightDialog
        name="Halloumi"
        sku="DELI-1"
        unit="kg"
        priceUsd="12.00"
        pricing={{ currency: "USD" }}
        onConfirm={onConfirm}
        onClose={vi.fn()}
      />,
    );
    return { onConfirm, field: screen.getByLabelText("Weight (kg)") as HTMLInputElement };
  };
  const add = () => screen.getByRole("button", { name: "Add to Cart", hidden: true }) as HTMLButtonElement;

  it.each([
    ["an exponent", "1e9"],
    ["a sign", "-0"],
    ["a letter", "0.5kg"],
  ])("refuses %s with its sentence and keeps the weight typed before", (_case, typed) => {
    const { field } = open();
    fireEvent.change(field, { target: { value: "0.4" } });
    fireEvent.change(field, { target: { value: typed } });
    expect(field.value).toBe("0.4");
    expect(screen.getByRole("alert", { hidden: true }).textContent).toBe("Type the quantity in digits, such as 2 or 1.5.");
    fireEvent.change(field, { target: { value: "0.45" } });
    expect(screen.queryByRole("alert", { hidden: true })).toBeNull();
  });

  it("takes Arabic digits and a comma, cut to three decimals, and sends the weight once for a double press", async () => {
    const { field, onConfirm } = open();
    fireEvent.change(field, { target: { value: "١,٢٥٠٧" } });
    expect(field.value).toBe("1.250");
    fireEvent.click(add());
    fireEvent.click(add());
    await waitFor(() => expect(onConfirm).toHaveBeenCalledTimes(1));
    expect(onConfirm).toHaveBeenCalledWith(1.25);
  });

  it("adds nothing for a weight of zero", () => {
    const { field } = open();
    fireEvent.change(field, { target: { value: "0.000" } });
    expect(add().disabled).toBe(true);
  });
});

describe("the sizes chooser's cells and details", () => {
  // Sized by one attribute: its variants carry their own French names.
  const coffee: ProductDetails = {
    ...product("prd_coffee", "Americano", {
      variants: ["Small", "Large"].map((size, i) => ({
        ...product("x", "x").variants[0]!,
        id: `var_${size}`,
        priceUsd: (2 + i).toFixed(2),
        attributes: { Size: size },
        nameFr: size === "Small" ? "Petit" : null,
      })),
    }),
    description: "Espresso and hot water.",
  };
  afterEach(() => void i18n.changeLanguage("en"));

  it("names a one-attribute product's sizes in the cashier's language, and opens the details over the chooser", async () => {
    await i18n.changeLanguage("fr");
    const server = standIn(async () => null);
    server.catalog.get.query.mockResolvedValue(coffee);
    mount(
      server,
      <SizesChooser
        productId="prd_coffee"
        registerId="reg_front"
        businessId="biz_cafe"
        pricing={{ currency: "USD" }}
        optionsAsked={false}
        onAdd={vi.fn(async () => null)}
        onOptions={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    const cells = await screen.findAllByRole("button", { name: /\$/, hidden: true });
    expect(cells.map((cell) => cell.querySelector(".sizes-value")?.textContent)).toEqual(["Petit", "Large"]);
    fireEvent.click(screen.getByRole("button", { name: "Voir les détails", hidden: true }));
    await screen.findByText("Espresso and hot water.");
  });
});
