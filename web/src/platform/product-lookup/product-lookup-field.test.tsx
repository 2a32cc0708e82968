import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { LookupResult } from "../../../../contract/server";
import type { PickedProduct } from "../../domain/till-core/quick-stock";
import { lookupResult } from "../../test/lookup-results";
import { resetToastsForTests, useToasts } from "../notify/toast-store";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../session/page-objects";
import { ProductLookupField } from "./product-lookup-field";

const FIELD = "Scan, or type a barcode, SKU or product name";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((done, fail) => {
    resolve = done;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const labneh = (sizes: string[]) => ({
  items: sizes.map((size, i) => ({
    name: `Labneh ${size}`,
    stockTracking: "tracked",
    variants: [{ id: `lab-${i}`, sku: `DAI-${i}`, attributes: {} }],
  })),
});

// Each code lookup and search answers when the test says, so that their answers can overlap.
function standIn() {
  const codes = new Map<string, ReturnType<typeof deferred<LookupResult | null>>>();
  const searches = new Map<string, ReturnType<typeof deferred<unknown>>>();
  const at = <T,>(map: Map<string, ReturnType<typeof deferred<T>>>, key: string) => {
    if (!map.has(key)) map.set(key, deferred<T>());
    return map.get(key)!;
  };
  const server = {
    pos: { lookupBarcode: { query: ({ sku }: { sku: string }) => at(codes, sku).promise } },
    catalog: { list: { query: ({ search }: { search: string }) => at(searches, search).promise } },
  };
  return { server, code: (sku: string) => at(codes, sku), search: (query: string) => at(searches, query) };
}

function show(stand: ReturnType<typeof standIn>, onPick: (product: PickedProduct) => void) {
  const objects: PageObjects = { ...pageObjects, server: stand.server as unknown as PageObjects["server"] };
  render(
    <PageObjectsProvider objects={objects}>
      <ProductLookupField title="Quick Count" addLabel="Add" onPick={onPick} />
    </PageObjectsProvider>,
  );
  return screen.getByRole("searchbox", { name: FIELD });
}

function submit(field: HTMLElement, text: string) {
  fireEvent.change(field, { target: { value: text } });
  fireEvent.keyDown(field, { key: "Enter" });
}

const settle = () => act(async () => {});

describe("the product lookup field", () => {
  beforeEach(() => resetToastsForTests());

  it("hands over every product its scans find, whichever answer comes first, and empties the field at once", async () => {
    const stand = standIn();
    const onPick = vi.fn<(product: PickedProduct) => void>();
    const field = show(stand, onPick);
    submit(field, " 111 ");
    expect((field as HTMLInputElement).value).toBe("");
    submit(field, "222");
    stand.code("222").resolve(lookupResult({ variantId: "v2", sku: "S2", productName: "Tahini" }));
    await settle();
    stand.code("111").resolve(lookupResult({ variantId: "v1", sku: "S1", productName: "Rice" }));
    await settle();
    expect(onPick.mock.calls.map(([product]) => product.variantId)).toEqual(["v2", "v1"]);
  });

  it("lists the products a name matches, moves through them with the arrows and picks with Enter or a click", async () => {
    const stand = standIn();
    const onPick = vi.fn();
    const field = show(stand, onPick);
    submit(field, "Labneh");
    stand.code("Labneh").resolve(null);
    stand.search("Labneh").resolve(labneh(["200 g", "500 g", "1 kg"]));
    const list = await screen.findByRole("listbox", { name: "Several products match “Labneh”. Pick one." });
    const selected = () => list.querySelector('[aria-selected="true"] span')?.textContent;
    expect(selected()).toBe("Labneh 200 g");
    fireEvent.keyDown(field, { key: "ArrowUp" });
    expect(selected()).toBe("Labneh 1 kg");
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onPick).toHaveBeenLastCalledWith({ variantId: "lab-1", sku: "DAI-1", productName: "Labneh 500 g" });
    expect(screen.queryByRole("listbox")).toBeNull();

    submit(field, "Labneh");
    fireEvent.click(await screen.findByText("Labneh 1 kg"));
    expect(onPick).toHaveBeenLastCalledWith({ variantId: "lab-2", sku: "DAI-2", productName: "Labneh 1 kg" });
    submit(field, "Labneh");
    await screen.findByRole("listbox");
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("shows the newest lookup's list, not an older one that answers later", async () => {
    const stand = standIn();
    const field = show(stand, vi.fn());
    stand.code("Lab").resolve(null);
    stand.code("Labneh").resolve(null);
    submit(field, "Lab");
    submit(field, "Labneh");
    stand.search("Labneh").resolve(labneh(["200 g", "500 g"]));
    await screen.findByRole("listbox", { name: "Several products match “Labneh”. Pick one." });
    stand.search("Lab").resolve(labneh(["1 kg", "2 kg", "5 kg"]));
    await settle();
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["Labneh 200 gDAI-0", "Labneh 500 gDAI-1"]);
  });

  it("says under the screen's title when nothing matches, or the search fails", async () => {
    const stand = standIn();
    const onPick = vi.fn();
    const field = show(stand, onPick);
    submit(field, "zzz");
    stand.code("zzz").resolve(null);
    stand.search("zzz").resolve({ items: [] });
    submit(field, "broken");
    stand.code("broken").resolve(null);
    stand.search("broken").reject(new Error("Cannot connect"));
    await settle();
    expect(useToasts.getState().toasts.map((toast) => [toast.type, toast.title, toast.description])).toEqual([
      ["error", "Quick Count", "No product has the code or name “zzz”."],
      ["error", "Quick Count", "No product has the code or name “broken”."],
    ]);
    expect(onPick).not.toHaveBeenCalled();
  });
});
