import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Cart, CartItem } from "../../../../../contract/server";
import type { PrintHook } from "../../../platform/printing/print-hook";
import type { ServerClient } from "../../../platform/server/client";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { BillDialog } from "./bill-dialog";
import { newerLanguage } from "./bill-language";

const hook = vi.hoisted(() => ({ current: null as unknown as PrintHook }));
vi.mock("../../../platform/printing/print-hook", () => ({ usePrintHook: () => hook.current }));
// The till's cached receipt context: never read unless a test says what it holds.
const cachedContext = vi.hoisted(() => ({ read: vi.fn((): Promise<unknown> => new Promise(() => {})) }));
vi.mock("../../../domain/offline/settings-caches", () => ({
  getReceiptContextCached: cachedContext.read,
  getTenderSettingsCached: async () => null,
}));

const item = (over: Partial<CartItem>) =>
  ({
    itemId: "i",
    productName: "Tea",
    variantSku: "TEA",
    quantity: 1,
    uomAbbreviation: "unit",
    unitPriceUsd: "0.50",
    unitPriceLbp: "45000",
    bundleGroupId: null,
    bundleName: null,
    ...over,
  }) as CartItem;

// A lira-priced table order: 2 × 45,000 + 93,000 = 183,000, to be paid in cash as 185,000.
const cart = {
  cartId: "cart_1",
  items: [item({ itemId: "a", quantity: 2 }), item({ itemId: "b", productName: "Mezze", variantSku: "MZ", unitPriceLbp: "93000" })],
  priceCurrency: "LBP",
  exchangeRateUsdToLbp: 89500,
  subtotalUsd: "2.04",
  subtotalLbp: "183000",
  discountTotalUsd: "0",
  discountTotalLbp: "0",
  deliveryFeeUsd: "0",
  deliveryFeeLbp: "0",
  deliveryFeeWaivedUsd: "0",
  deliveryFeeWaivedLbp: "0",
  deliveryFreeOverUsd: null,
  deliveryFreeOverLbp: null,
  totalUsd: "2.04",
  totalLbp: "183000",
  tableName: "4",
  orderType: "dine_in",
} as unknown as Cart;

const SHOP_ROUNDING = { rules: { LBP: { step: "5000", mode: "nearest" } }, tenders: "cash" };

function mount(language: string | null, rounding: unknown = SHOP_ROUNDING) {
  let resolveLanguage: (value: { forThisTill: string | null }) => void = () => {};
  const calls: string[] = [];
  const server = {
    business: {
      cashRounding: { get: { query: async () => rounding } },
      paymentMethods: { get: { query: async () => [] } },
      denominations: { get: { query: async () => ({ value: null }) } },
    },
    pos: {
      businessInfo: { query: async () => ({ name: "Cedar Corner", logoUrl: null }) },
      receiptTemplate: {
        get: { query: async () => ({ paperWidth: "80mm" }) },
        language: { query: () => new Promise((resolve) => (resolveLanguage = resolve)) },
      },
      cart: { recordBillPrint: { mutate: async () => void calls.push("recordBillPrint") } },
    },
  } as unknown as ServerClient;
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const terminal = { ...pageObjects.terminal, use: () => ({ terminal: { businessId: "biz_demo" } }) } as unknown as PageObjects["terminal"];
  render(
    <QueryClientProvider client={client}>
      <PageObjectsProvider objects={{ ...pageObjects, server, terminal }}>
        <BillDialog cart={cart} registerId="reg_front" onClose={() => {}} />
      </PageObjectsProvider>
    </QueryClientProvider>,
  );
  return { calls, answerLanguage: () => act(() => resolveLanguage({ forThisTill: language })) };
}

beforeEach(() => {
  cachedContext.read.mockImplementation(() => new Promise(() => {}));
  let release: () => void = () => {};
  hook.current = {
    isThermalAvailable: true,
    isReceiptPrinterKnown: true,
    isPrinting: false,
    printReceipt: vi.fn(async () => true),
    // The first print stays running until the test lets it end.
    printBill: vi.fn(() => new Promise<boolean>((resolve) => (release = () => resolve(true)))),
    printReport: vi.fn(async () => true),
    printPage: vi.fn(async () => {}),
    openCashDrawer: vi.fn(async () => {}),
    isKitchenPrinterAvailable: false,
    kitchenPrinterLanguage: null,
    printKitchenTicket: vi.fn(async () => false),
    printLabel: vi.fn(async () => "no-printer" as const),
  };
  (hook.current as unknown as { release: () => void }).release = () => release();
});

describe("the bill", () => {
  it("shows a table's unpaid bill with its lira rounding, waits for the receipt language and prints once however often pressed", async () => {
    const { calls, answerLanguage } = mount("ar");
    expect(screen.getByRole("dialog", { name: "Table 4" })).toBeTruthy();
    expect(screen.getAllByText("NOT PAID — this is not a receipt").length).toBeGreaterThan(0);
    await waitFor(() => expect(screen.getAllByText("+2,000 LBP").length).toBeGreaterThan(0));
    const button = screen.getByRole("button", { name: "Print Bill" });
    fireEvent.click(button);
    expect(button.getAttribute("aria-busy")).toBe("true");
    expect(hook.current.printBill).not.toHaveBeenCalled();
    answerLanguage();
    await waitFor(() => expect(hook.current.printBill).toHaveBeenCalledTimes(1));
    fireEvent.click(button);
    fireEvent.click(button);
    const [bill, , options] = vi.mocked(hook.current.printBill).mock.calls[0]!;
    expect(options).toEqual({ businessName: "Cedar Corner" });
    expect(bill).toMatchObject({
      totalLbp: 185000,
      discountTotalLbp: 0,
      deliveryFeeLbp: 0,
      tableName: "4",
      language: "ar",
      notice: "غير مدفوعة — هذه ليست إيصالًا",
    });
    expect(
      (bill.items as { productName: string; quantity: number; unitPriceLbp: number }[]).map((l) => [
        l.productName,
        l.quantity,
        l.unitPriceLbp,
      ]),
    ).toEqual([
      ["Tea", 2, 45000],
      ["Mezze", 1, 93000],
    ]);
    await act(async () => (hook.current as unknown as { release: () => void }).release());
    expect(hook.current.printBill).toHaveBeenCalledTimes(1);
    expect(calls).toEqual(["recordBillPrint"]);
    expect(hook.current.openCashDrawer).not.toHaveBeenCalled();
  });

  it("rounds the lira total by the shop's own rule", async () => {
    const { answerLanguage } = mount("en", { rules: { LBP: { step: "10000", mode: "up" } }, tenders: "cash" });
    await waitFor(() => expect(screen.getAllByText("+7,000 LBP").length).toBeGreaterThan(0));
    answerLanguage();
    fireEvent.click(screen.getByRole("button", { name: "Print Bill" }));
    await waitFor(() => expect(hook.current.printBill).toHaveBeenCalledTimes(1));
    expect(vi.mocked(hook.current.printBill).mock.calls[0]![0]).toMatchObject({ totalLbp: 190000 });
  });

  it("prints in the cached receipt context's language when the till holds it before the server answers", async () => {
    cachedContext.read.mockResolvedValue({ businessId: "biz_demo", registerId: "reg_front", syncedAt: 1, context: { language: "fr" } });
    mount("ar");
    fireEvent.click(screen.getByRole("button", { name: "Print Bill" }));
    await waitFor(() => expect(hook.current.printBill).toHaveBeenCalledTimes(1));
    expect(vi.mocked(hook.current.printBill).mock.calls[0]![0]).toMatchObject({
      language: "fr",
      notice: "NON PAYÉ — ceci n’est pas un reçu",
    });
    expect(cachedContext.read).toHaveBeenCalledWith("biz_demo", "reg_front");
  });

  it.each<[string, Parameters<typeof newerLanguage>, string | null]>([
    [
      "the server's, heard after the cache",
      [
        { language: "ar", at: 20 },
        { language: "fr", at: 10 },
      ],
      "ar",
    ],
    [
      "the cache's, written after the server answered",
      [
        { language: "ar", at: 10 },
        { language: "fr", at: 20 },
      ],
      "fr",
    ],
    [
      "the one that names a language",
      [
        { language: null, at: 20 },
        { language: "fr", at: 10 },
      ],
      "fr",
    ],
    ["the cache's alone", [null, { language: "en", at: 10 }], "en"],
    ["none", [null, null], null],
  ])("takes %s", (_what, heard, expected) => {
    expect(newerLanguage(...heard)).toBe(expected);
  });
});
