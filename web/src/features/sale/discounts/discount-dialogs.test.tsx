import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CartItem } from "../../../../../contract/server";
import { ServerCallError } from "../../../domain/lib/call-error";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { BulkDiscountDialog } from "./bulk-discount-dialog";
import { LineDiscountDialog } from "./line-discount-dialog";

function line(itemId: string, unitPriceUsd: string, quantity: number): CartItem {
  return {
    itemId,
    variantId: `var_${itemId}`,
    productName: `Item ${itemId}`,
    unitPriceUsd,
    unitPriceLbp: null,
    quantity,
    packName: null,
  } as CartItem;
}

function standIn() {
  const applyLine = vi.fn(async (input: { override?: unknown }) => {
    if (!input.override)
      throw new ServerCallError("Over your limit of 10%.", { data: { code: "FORBIDDEN", domainCode: "DISCOUNT_OVER_LIMIT" } });
    return { success: true as const };
  });
  const applyBulk = vi.fn(async () => ({ success: true as const }));
  const server = {
    discount: {
      applyLineDiscount: { mutate: applyLine },
      applyBulkLineDiscount: { mutate: applyBulk },
      rules: { list: { query: async () => [{ id: "drl_bogo", name: "Buy 2, get 1", type: "bogo", value: "2", maxDiscountUsd: null }] } },
      reasonCodes: { list: { query: async () => [{ id: "rsn_match", code: "MATCH", description: "Price match" }] } },
    },
    pos: { cart: { get: { query: async () => null } } },
  };
  return { applyLine, applyBulk, server };
}

function wrap(stand: ReturnType<typeof standIn>, children: ReactNode) {
  const objects: PageObjects = { ...pageObjects, server: stand.server as unknown as PageObjects["server"] };
  const queries = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  return render(
    <QueryClientProvider client={queries}>
      <PageObjectsProvider objects={objects}>{children}</PageObjectsProvider>
    </QueryClientProvider>,
  );
}

const button = (name: string) => screen.getByRole("button", { name, hidden: true }) as HTMLButtonElement;
const preview = () => screen.queryByRole("region", { name: "Preview", hidden: true })?.textContent ?? null;
const field = (label: string) => screen.getByLabelText(label);

let stand: ReturnType<typeof standIn>;
beforeEach(() => {
  stand = standIn();
});

describe("the line discount dialog", () => {
  it("previews the price a line is set to, and refuses one that is no discount with its reason", async () => {
    wrap(stand, <LineDiscountDialog registerId="reg_front" item={line("a", "3.00", 7)} liraRate={null} onClose={() => {}} />);
    expect(screen.getByText("Item a — $3.00 x 7")).toBeTruthy();
    fireEvent.change(field("Sell at (per unit)"), { target: { value: "2.50" } });
    expect(screen.getByText("16.7% off")).toBeTruthy();
    expect(preview()).toBe("PreviewOriginal Price$21.00Discount-$3.50New Price$17.50");
    fireEvent.change(field("Sell at (per unit)"), { target: { value: "3.00" } });
    expect(screen.getByText("Must be less than $3.00")).toBeTruthy();
    expect(preview()).toBeNull();
    expect(button("Apply Discount").disabled).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: "Percentage", hidden: true }));
    fireEvent.change(field("Discount %"), { target: { value: "abc" } });
    expect(screen.getByRole("alert", { hidden: true }).textContent).toBe("Type a number, such as 10 or 2.50.");
    expect(button("Apply Discount").disabled).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: "Predefined Rule", hidden: true }));
    fireEvent.click(await screen.findByRole("radio", { name: /Buy 2, get 1/, hidden: true }));
    expect(preview()).toBe("PreviewOriginal Price$21.00Discount-$6.00New Price$15.00");
    expect(stand.applyLine).not.toHaveBeenCalled();
  });

  it("hides behind the supervisor dialog when over the limit, and closes once approved with the same discount", async () => {
    const onClose = vi.fn();
    wrap(stand, <LineDiscountDialog registerId="reg_front" item={line("a", "3.00", 7)} liraRate={null} onClose={onClose} />);
    fireEvent.change(field("Sell at (per unit)"), { target: { value: "0" } });
    await act(async () => fireEvent.click(button("Apply Discount")));
    expect(screen.queryByText("Apply Discount")).toBeNull();
    fireEvent.change(screen.getByPlaceholderText("Enter supervisor PIN"), { target: { value: "582914" } });
    fireEvent.change(screen.getByPlaceholderText("Why is this needed?"), { target: { value: "damaged" } });
    await act(async () => fireEvent.click(button("Approve Override")));
    expect(stand.applyLine).toHaveBeenLastCalledWith({
      registerId: "reg_front",
      variantId: "var_a",
      itemId: "a",
      type: "percentage",
      value: 100,
      override: { supervisorPin: "582914", reason: "damaged" },
    });
    expect(onClose).toHaveBeenCalled();
  });
});

describe("the bulk discount dialog", () => {
  it("previews the sum over its lines and sends their ids with the percentage and reason", async () => {
    const onClose = vi.fn();
    const items = [line("a", "3.00", 7), line("b", "0.10", 3)];
    wrap(stand, <BulkDiscountDialog registerId="reg_front" items={items} liraRate={89500} onClose={onClose} />);
    expect(screen.getByText("Apply discount to 2 items")).toBeTruthy();
    fireEvent.change(field("Discount %"), { target: { value: "10" } });
    // No lira prices on these lines: the dialog stays in dollars.
    expect(preview()).toBe("PreviewOriginal Price$21.30Discount-$2.13New Price$19.17");
    await screen.findByRole("option", { name: "MATCH - Price match", hidden: true });
    fireEvent.change(screen.getByRole("combobox", { name: "Reason Code", hidden: true }), { target: { value: "rsn_match" } });
    await act(async () => fireEvent.click(button("Apply Discount")));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(stand.applyBulk).toHaveBeenCalledWith({
      registerId: "reg_front",
      itemIds: ["a", "b"],
      type: "percentage",
      value: 10,
      reasonCodeId: "rsn_match",
    });
    expect(onClose).toHaveBeenCalled();
  });
});
