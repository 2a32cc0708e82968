import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { CustomerRecord, EntrySearchHit, SupplierHit } from "../../../../../contract/server";
import { SEARCH_RULES } from "../../../domain/kit/money-entry/search-rules";
import { renderWithQueries } from "../../../test/queries";
import { type PageObjects, PageObjectsProvider, pageObjects } from "../../session/page-objects";
import { CustomerSearchCell, SupplierSearchCell } from "./party-search";
import { ProductPicker } from "./product-picker";

const customer = (id: string, name: string, phone: string | null, email: string | null = null): CustomerRecord => ({
  id,
  name,
  phone,
  email,
  taxId: null,
  customerType: "individual",
});
const CUSTOMERS = [customer("c1", "Karim Nassar", "+961 3 111 222"), customer("c2", "Karima Aziz", null, "karima@demo.test")];

function standIn(answers: { customers?: (input: { query: string }) => Promise<CustomerRecord[]> } = {}) {
  const customerSearch = vi.fn(
    answers.customers ??
      (async ({ query }: { query: string }) => CUSTOMERS.filter((c) => c.name.toLowerCase().includes(query.toLowerCase()))),
  );
  const supplierSearch = vi.fn(async (): Promise<SupplierHit[]> => [
    {
      id: "s1",
      name: "Bekaa Valley Dairy",
      contactName: "Rami Haddad",
      phone: "+961 8 543 210",
      email: null,
      defaultCurrency: "USD",
      paymentTermsDays: 30,
      isActive: true,
    },
  ]);
  const entrySearch = vi.fn(async (): Promise<EntrySearchHit[]> => [
    {
      variantId: "v1",
      productId: "p1",
      productName: "Americano",
      variantName: "Large",
      sku: "CAF-00005-L",
      barcode: null,
      priceUsd: "3.5",
      basePriceUsd: "2.5",
    },
  ]);
  const server = {
    customer: { search: { query: customerSearch } },
    suppliers: { search: { query: supplierSearch } },
    catalog: { entrySearch: { query: entrySearch } },
  };
  return { objects: { ...pageObjects, server: server as unknown as PageObjects["server"] }, customerSearch, supplierSearch, entrySearch };
}

async function show(stand: ReturnType<typeof standIn>, ui: React.ReactElement) {
  await renderWithQueries(<PageObjectsProvider objects={stand.objects}>{ui}</PageObjectsProvider>);
}

const cell = (name: string) => screen.getByRole("combobox", { name }) as HTMLInputElement;
const type = (name: string, value: string) => fireEvent.change(cell(name), { target: { value } });
const key = (name: string, which: string) => fireEvent.keyDown(cell(name), { key: which });
const optionTexts = () => screen.queryAllByRole("option").map((o) => o.textContent);

describe("the party search cell", () => {
  it("asks from 2 characters once typing pauses, moves with the arrows, picks with Enter, and clears", async () => {
    const stand = standIn();
    const onChange = vi.fn();
    await show(stand, <CustomerSearchCell label="Customer" value={null} onChange={onChange} status="all" />);
    type("Customer", "k");
    expect(screen.getByText("Keep typing…")).toBeTruthy();
    type("Customer", " ka");
    type("Customer", " kar ");
    await waitFor(() => expect(optionTexts()).toEqual(["Karim Nassar+961 3 111 222", "Karima Azizkarima@demo.test"]));
    expect(stand.customerSearch).toHaveBeenCalledTimes(1);
    expect(stand.customerSearch).toHaveBeenCalledWith({ query: "kar", limit: 12, status: "all" });

    key("Customer", "ArrowDown");
    key("Customer", "ArrowDown");
    expect(screen.getAllByRole("option").map((o) => o.getAttribute("aria-selected"))).toEqual(["false", "true"]);
    key("Customer", "ArrowUp");
    key("Customer", "ArrowDown");
    key("Customer", "Enter");
    expect(onChange).toHaveBeenLastCalledWith(CUSTOMERS[1]);
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("names the chosen party, and its clear button empties the cell", async () => {
    const onChange = vi.fn();
    await show(standIn(), <CustomerSearchCell label="Customer" value={{ id: "c1", name: "Karim Nassar" }} onChange={onChange} />);
    expect(cell("Customer").value).toBe("Karim Nassar");
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(onChange).toHaveBeenLastCalledWith(null);
  });

  it("creates the typed name with Enter when no one matched, or with F2 at any time, only when creating is allowed", async () => {
    const onCreate = vi.fn();
    await show(standIn(), <CustomerSearchCell label="Customer" value={null} onChange={() => {}} onCreate={onCreate} />);
    type("Customer", " Nadia Saleh ");
    await screen.findByText("No matches");
    expect(screen.getByRole("button", { name: 'Create "Nadia Saleh"' })).toBeTruthy();
    key("Customer", "Enter");
    expect(onCreate).toHaveBeenLastCalledWith("Nadia Saleh");

    type("Customer", "kar");
    await waitFor(() => expect(optionTexts()).toHaveLength(2));
    key("Customer", "F2");
    expect(onCreate).toHaveBeenLastCalledWith("kar");
    expect(onCreate).toHaveBeenCalledTimes(2);

    cleanup();
    await show(standIn(), <CustomerSearchCell label="Customer" value={null} onChange={() => {}} />);
    type("Customer", "zz");
    await screen.findByText("No matches");
    expect(screen.queryByRole("button", { name: /Create/ })).toBeNull();
    key("Customer", "Enter");
    key("Customer", "F2");
    expect(screen.getByText("No matches")).toBeTruthy();
    key("Customer", "Escape");
    expect(screen.queryByText("No matches")).toBeNull();
    expect(cell("Customer").value).toBe("");
  });

  it("shows only the answer for the text now typed, and says when the search failed", async () => {
    let answerFirst: (found: CustomerRecord[]) => void = () => {};
    const stand = standIn({
      customers: ({ query }) =>
        query === "ka"
          ? new Promise((resolve) => (answerFirst = resolve))
          : query === "kx"
            ? Promise.reject(new Error("down"))
            : Promise.resolve(CUSTOMERS.slice(0, 1)),
    });
    await show(stand, <CustomerSearchCell label="Customer" value={null} onChange={() => {}} />);
    type("Customer", "ka");
    await waitFor(() => expect(stand.customerSearch).toHaveBeenCalledTimes(1));
    type("Customer", "kar");
    answerFirst(CUSTOMERS);
    expect(screen.getByText("Searching…")).toBeTruthy();
    await waitFor(() => expect(optionTexts()).toEqual(["Karim Nassar+961 3 111 222"]));
    type("Customer", "kx");
    await screen.findByText("The search failed. Keep typing to try again.");
    expect(optionTexts()).toEqual([]);
  });

  it("finds suppliers by the picker's rule, each with its contact and phone", async () => {
    const stand = standIn();
    const onChange = vi.fn();
    await show(
      stand,
      <SupplierSearchCell label="Supplier" value={null} onChange={onChange} rule={SEARCH_RULES.partyFilter} status="active" />,
    );
    type("Supplier", "be");
    await waitFor(() => expect(optionTexts()).toEqual(["Bekaa Valley DairyRami Haddad · +961 8 543 210"]));
    expect(stand.supplierSearch).toHaveBeenCalledWith({ query: "be", limit: 8, status: "active" });
    fireEvent.click(screen.getByRole("option"));
    expect(onChange).toHaveBeenCalledWith(expect.objectContaining({ id: "s1" }));
  });
});

describe("the product picker", () => {
  it("asks from 3 characters for 12 variants, each with its options, SKU and price, and offers a quick add", async () => {
    const stand = standIn();
    const onPick = vi.fn();
    const onCreate = vi.fn();
    await show(stand, <ProductPicker label="Item" value={null} onPick={onPick} onCreate={onCreate} />);
    type("Item", "am");
    expect(screen.getByText("Keep typing…")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /Create/ })).toBeNull();
    type("Item", "ame");
    await waitFor(() => expect(optionTexts()).toEqual(["Americano · LargeCAF-00005-L · $3.50"]));
    expect(stand.entrySearch).toHaveBeenCalledWith({ query: "ame", limit: 12 });
    expect(stand.customerSearch).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: 'Create "ame"' }));
    expect(onCreate).toHaveBeenCalledWith("ame");
    type("Item", "ame");
    await waitFor(() => expect(optionTexts()).toHaveLength(1));
    key("Item", "Enter");
    expect(onPick).toHaveBeenCalledWith(expect.objectContaining({ variantId: "v1" }));
  });
});
