import { describe, expect, it } from "vitest";
import { cartTotals, cartTotalsLira, cartTotalsUsd, fixedLiraDiscountUsd, lineDiscount, lineDiscountLira, loyaltyCredit } from "./cart";

describe("cart totals", () => {
  it("adds a dollar cart and mirrors it in lira", () => {
    const totals = cartTotalsUsd(
      [
        { unitPriceUsd: 3, quantity: 2, discountAmount: 1 },
        { unitPriceUsd: "3.99", quantity: "1.234" },
      ],
      { deliveryFeeUsd: 2 },
      89500,
    );
    expect(totals).toMatchObject({
      subtotalUsd: 10.92366,
      discountTotalUsd: 1,
      deliveryFeeUsd: 2,
      totalUsd: 11.92366,
      totalLbp: 1067168,
      subtotalLbp: 977668,
      priceCurrency: "USD",
    });
  });

  it("waives the delivery fee from the free-over threshold, compared to the cent", () => {
    // 2.01 × 0.5 is 1.005: floating point makes it 100.49999… cents and keeps the fee.
    const totals = cartTotalsUsd([{ unitPriceUsd: 2.01, quantity: 0.5 }], { deliveryFeeUsd: 3, deliveryFreeOverUsd: 1.01 }, 89500);
    expect(totals).toMatchObject({
      deliveryFeeUsd: 0,
      deliveryFeeWaivedUsd: 3,
      totalUsd: 1.005,
      deliveryFreeOverUsd: 1.01,
      deliveryFreeOverLbp: null,
    });
    expect(cartTotalsUsd([{ unitPriceUsd: 1, quantity: 1 }], { deliveryFeeUsd: 3, deliveryFreeOverUsd: 1.01 }, 89500).deliveryFeeUsd).toBe(
      3,
    );
  });

  it("adds a lira cart exactly, with dollar mirrors that add up", () => {
    const lines = [
      { unitPriceLbp: 450000, quantity: 2, discountAmountLbp: 100000 },
      { unitPriceLbp: "150000", quantity: "0.5" },
    ];
    const totals = cartTotalsLira(lines, { deliveryFeeLbp: 100000, deliveryFreeOverLbp: 1000000 }, 89500);
    expect(totals).toMatchObject({ subtotalLbp: 975000, discountTotalLbp: 100000, deliveryFeeLbp: 100000, totalLbp: 975000 });
    expect(totals.totalUsd).toBe(10.89);
    expect(totals.deliveryFeeUsd).toBe(1.11);
    expect(totals.discountTotalUsd).toBe(1.11);
    expect(totals.subtotalUsd).toBe(10.89);
  });

  it("waives a lira fee at exactly the threshold", () => {
    const totals = cartTotalsLira(
      [{ unitPriceLbp: 1100000, quantity: 1, discountAmountLbp: 100000 }],
      { deliveryFeeLbp: 100000, deliveryFreeOverLbp: 1000000 },
      89500,
    );
    expect(totals).toMatchObject({ deliveryFeeLbp: 0, deliveryFeeWaivedLbp: 100000, totalLbp: 1000000 });
  });

  it("chooses by the cart's currency and fills lira fees from the dollar ones", () => {
    const lines = [{ unitPriceUsd: 10, unitPriceLbp: 895000, quantity: 1 }];
    const lira = cartTotals(lines, { deliveryFeeUsd: 1, deliveryFreeOverUsd: 5 }, "LBP", 89500);
    expect(lira).toMatchObject({
      priceCurrency: "LBP",
      deliveryFreeOverLbp: 447500,
      deliveryFeeWaivedLbp: 89500,
      deliveryFeeWaivedUsd: 1,
      deliveryFreeOverUsd: 5,
    });
    expect(cartTotals(lines, {}, "LBP", 0).priceCurrency).toBe("USD");
  });
});

describe("line discounts", () => {
  it.each([
    ["percentage", 10, 3, "15", null, 4.5],
    ["percentage", 10, 3, "150", null, 30],
    ["fixed", 10, 3, "40", null, 30],
    ["bogo", 3, 7, "2", null, 6],
    ["bogo", 3, 2, "2", null, 0],
    ["unit_price", 10, 3, "8.5", null, 4.5],
    ["unit_price", 10, 3, "12", null, 0],
    ["percentage", 10, 3, "50", "5", 5],
    ["percentage", 0.335, 1, "50", null, 0.17],
    ["mystery", 10, 3, "50", null, 0],
  ] as const)("%s on %s × %s with value %s and cap %s gives %s", (type, unit, quantity, value, cap, discount) => {
    expect(lineDiscount(unit, quantity, type, value, cap).discount).toBe(discount);
  });

  it("gives the effective unit price and line total, and nothing for negative inputs", () => {
    expect(lineDiscount(10, 3, "fixed", "1")).toEqual({ discount: 1, effectiveUnitPrice: 9.6666666667, lineTotal: 29 });
    expect(lineDiscount(10, 0, "fixed", "1")).toEqual({ discount: 0, effectiveUnitPrice: 0, lineTotal: 0 });
    expect(lineDiscount(-10, 3, "fixed", "1")).toEqual({ discount: 0, effectiveUnitPrice: -10, lineTotal: 0 });
  });

  it("discounts a lira line to the lira", () => {
    expect(lineDiscountLira(150000, 3, 450000, "percentage", "12.5")).toBe(56250);
    expect(lineDiscountLira(150000, 0.333, 49950, "percentage", "33.3")).toBe(16633);
    expect(lineDiscountLira(150000, 3, 450000, "bogo", "1", 100000)).toBe(100000);
    expect(lineDiscountLira(150000, 3, 450000, "fixed", "-1")).toBe(0);
  });

  it("sends at least a cent beside a fixed lira discount", () => {
    expect(fixedLiraDiscountUsd(100, 89500)).toBe(0.01);
    expect(fixedLiraDiscountUsd(895000, 89500)).toBe(10);
  });

  it("turns loyalty points into credit to the cent", () => {
    expect(loyaltyCredit(250, "100")).toBe(2.5);
    expect(loyaltyCredit(1, "3")).toBe(0.33);
    expect(loyaltyCredit(250, "0")).toBe(0);
  });
});
