import { describe, expect, it } from "vitest";
import { type BillCartTotals, type BillLineSource, billRows, billTotals } from "./bill";
import { DEFAULT_CASH_ROUNDING } from "../../../../contract/rules/cash-rounding";

const line = (over: Partial<BillLineSource>): BillLineSource => ({
  itemId: "i1",
  productName: "Tea",
  variantSku: "TEA-1",
  quantity: 1,
  uomAbbreviation: "unit",
  unitPriceUsd: "1.50",
  unitPriceLbp: null,
  bundleGroupId: null,
  bundleName: null,
  ...over,
});

const cartTotals = (over: Partial<BillCartTotals>): BillCartTotals => ({
  priceCurrency: "USD",
  exchangeRateUsdToLbp: 89500,
  subtotalUsd: "0",
  subtotalLbp: "0",
  discountTotalUsd: "0",
  discountTotalLbp: "0",
  deliveryFeeUsd: "0",
  deliveryFeeLbp: "0",
  deliveryFeeWaivedUsd: "0",
  deliveryFeeWaivedLbp: "0",
  deliveryFreeOverUsd: null,
  deliveryFreeOverLbp: null,
  totalUsd: "0",
  totalLbp: "0",
  ...over,
});

describe("bill rows", () => {
  it("groups a deal's lines into one row where its first line stood, and keeps the others apart", () => {
    const rows = billRows(
      [
        line({ itemId: "a", productName: "Burger", unitPriceUsd: "6.00", bundleGroupId: "g1", bundleName: "Combo" }),
        line({ itemId: "b", productName: "Rice", quantity: 0.75, uomAbbreviation: "kg", unitPriceUsd: "3.10", variantSku: "RICE" }),
        line({ itemId: "c", productName: "Fries", quantity: 2, unitPriceUsd: "1.25", bundleGroupId: "g1", bundleName: "Combo" }),
        line({ itemId: "d", productName: "Water", quantity: 3, unitPriceUsd: "0.50", variantSku: "H2O" }),
      ],
      false,
    );
    expect(rows).toEqual([
      { kind: "deal", key: "g1", name: "Combo", contents: ["Burger", "2 × Fries"], gross: "8.50" },
      // 0.75 × 3.10 = 2.325: half a cent rounds up.
      { kind: "item", key: "b", name: "Rice", sku: "RICE", quantity: "0.75 kg", gross: "2.33" },
      { kind: "item", key: "d", name: "Water", sku: "H2O", quantity: "3", gross: "1.50" },
    ]);
  });

  it("shows a lira-priced cart's lines in whole lira", () => {
    const rows = billRows([line({ quantity: 3, unitPriceLbp: "45250", unitPriceUsd: "0.51" })], true);
    expect(rows[0]).toMatchObject({ gross: "135750", quantity: "3" });
  });
});

describe("bill totals", () => {
  it("rounds a lira-priced cart's total by the lira cash rule and shows the difference as a rounding row", () => {
    // 135,750 + 45,250 = 181,000 less a 3,000 discount plus a 10,000 fee = 188,000; cash in 5,000s: 190,000.
    const totals = billTotals(
      cartTotals({
        priceCurrency: "LBP",
        subtotalLbp: "181000",
        discountTotalLbp: "3000",
        deliveryFeeLbp: "10000",
        totalLbp: "188000",
        totalUsd: "2.10",
        subtotalUsd: "2.02",
      }),
      DEFAULT_CASH_ROUNDING,
      true,
    );
    expect(totals).toMatchObject({
      currency: "LBP",
      subtotal: "181000",
      discount: "3000",
      fee: { kind: "charged", amount: "10000" },
      rounding: "2000",
      total: "190000",
      totalLbp: "190000",
    });
    // The dollar figure is what the lira asked for are worth, not the server's dollar total.
    expect(totals.other).toEqual({ currency: "USD", amount: totals.totalUsd });
    expect(Number(totals.totalUsd)).toBeCloseTo(188000 / 89500, 2);
  });

  it("has no rounding row when the lira total is already a cash amount, nor ever for a dollar cart", () => {
    expect(
      billTotals(
        cartTotals({ priceCurrency: "LBP", subtotalLbp: "180000", totalLbp: "180000", totalUsd: "2.01" }),
        DEFAULT_CASH_ROUNDING,
        true,
      ).rounding,
    ).toBeNull();
    const dollars = billTotals(cartTotals({ subtotalUsd: "10.01", totalUsd: "10.01", totalLbp: "895895" }), DEFAULT_CASH_ROUNDING, true);
    expect(dollars).toMatchObject({ currency: "USD", rounding: null, total: "10.01", other: { currency: "LBP", amount: "895000" } });
  });

  it("names a waived fee by its threshold and leaves the second currency out when the till has none", () => {
    const totals = billTotals(
      cartTotals({ subtotalUsd: "60", totalUsd: "60", deliveryFeeWaivedUsd: "3", deliveryFreeOverUsd: "50" }),
      DEFAULT_CASH_ROUNDING,
      false,
    );
    expect(totals).toMatchObject({ fee: { kind: "free", over: "50" }, discount: null, other: null });
  });
});
