import { describe, expect, it } from "vitest";
import {
  type PricingBook,
  type PriceQuery,
  basketDeliveryFee,
  priceLine,
  priceLineLira,
  priceLineUsd,
  refreshRate,
  resolvePrice,
  utcDay,
} from "./pricing";
import { cleanQuantityText, commitQuantity, formatQuantity, quantityPrecision, typedDecimalsAllowed } from "./quantity";

const TODAY = "2025-06-15";
const list = (priceListId: string, extra: object = {}) => ({ priceListId, listPriority: 0, listCreatedAtMs: 1000, ...extra });
const entry = (id: string, priceListId: string, priceUsd: number, extra: object = {}) => ({
  id,
  priceListId,
  variantId: "v1",
  minQuantity: 1,
  priceUsd,
  ...extra,
});
const query = (extra: Partial<PriceQuery> = {}): PriceQuery => ({
  variantId: "v1",
  productId: "p1",
  quantity: 1,
  asOf: TODAY,
  fallbackUsd: 9.99,
  ...extra,
});

function book(extra: Partial<PricingBook>): PricingBook {
  return { lists: [], entries: [], assignments: [], customerParents: {}, ...extra };
}

describe("choosing a unit price", () => {
  it("inherits the lists assigned to a parent account, up to ten levels", () => {
    const chain = Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`c${i}`, `c${i + 1}`]));
    const b = book({
      lists: [list("L")],
      entries: [entry("e", "L", 5)],
      assignments: [
        { customerId: "c9", priceListId: "L", priority: 1 },
        { customerId: "c11", priceListId: "L", priority: 1 },
      ],
      customerParents: chain,
    });
    expect(resolvePrice(b, query({ customerId: "c0" }))).toEqual({
      unitPriceUsd: 5,
      source: "assigned",
      priceListId: "L",
      priceListEntryId: "e",
    });
    expect(resolvePrice(b, query({ customerId: "c1" })).source).toBe("assigned");
    const tooFar = book({ ...b, assignments: [{ customerId: "c11", priceListId: "L", priority: 1 }] });
    expect(resolvePrice(tooFar, query({ customerId: "c0" })).source).toBe("base");
  });

  it("stops at a loop in the parent accounts", () => {
    const b = book({ lists: [list("L")], entries: [entry("e", "L", 5)], customerParents: { a: "b", b: "a" } });
    expect(resolvePrice(b, query({ customerId: "a" }))).toMatchObject({ unitPriceUsd: 9.99, source: "base", priceListEntryId: null });
  });

  it("ignores a list that ended yesterday", () => {
    const b = book({
      lists: [list("old", { isDefault: true, validTo: "2025-06-14" }), list("new", { isDefault: true })],
      entries: [entry("a", "old", 1), entry("b", "new", 2)],
    });
    expect(resolvePrice(b, query()).priceListId).toBe("new");
  });

  it.each([
    [12, 8],
    [10, 8],
    [3, 9],
    [0.5, 9],
  ])("takes the tier a quantity of %s reaches", (quantity, price) => {
    const b = book({ lists: [list("L", { isDefault: true })], entries: [entry("t1", "L", 9), entry("t10", "L", 8, { minQuantity: 10 })] });
    expect(resolvePrice(b, query({ quantity })).unitPriceUsd).toBe(price);
  });

  it("prefers assigned lists, then priorities, then the older list", () => {
    const b = book({
      lists: [
        list("young", { isDefault: true, listCreatedAtMs: 2000 }),
        list("old", { isDefault: true, listCreatedAtMs: 1000 }),
        list("vip", { listPriority: -5 }),
      ],
      entries: [entry("y", "young", 3), entry("o", "old", 4), entry("v", "vip", 1)],
      assignments: [{ customerId: "c", priceListId: "vip", priority: 0 }],
    });
    expect(resolvePrice(b, query()).priceListId).toBe("old");
    expect(resolvePrice(b, query({ customerId: "c" })).priceListId).toBe("vip");
  });

  it("prefers a variant's own entry to its product's, then the later start", () => {
    const b = book({
      lists: [list("L", { isDefault: true })],
      entries: [
        entry("p", "L", 7, { variantId: null, productId: "p1" }),
        entry("v-old", "L", 6, { validFrom: "2025-01-01" }),
        entry("v-new", "L", 5, { validFrom: "2025-06-01" }),
        entry("later", "L", 4, { validFrom: "2025-07-01" }),
      ],
    });
    expect(resolvePrice(b, query()).priceListEntryId).toBe("v-new");
    expect(resolvePrice(b, query({ variantId: "v2" })).priceListEntryId).toBe("p");
  });
});

describe("pricing a line", () => {
  const b = book({ lists: [list("L", { isDefault: true })], entries: [entry("e", "L", 0.333)] });

  it("prices a pack by its units to the cent, or at its fixed price", () => {
    expect(priceLineUsd(b, { unitsPerPack: 6, sellPriceUsd: null }, 1, [], query())).toBe(2);
    expect(priceLineUsd(b, { unitsPerPack: 6, sellPriceUsd: 1.5 }, 1, [{ priceAdjustmentUsd: "1" }], query())).toBe(1.5);
    expect(priceLineUsd(b, null, 2, [{ priceAdjustmentUsd: "0.50" }, { priceAdjustmentUsd: "0.25" }], query())).toBe(1.083);
  });

  it("prices in lira from the variant's own lira price or the dollars at the rate", () => {
    const none = book({});
    expect(
      priceLineLira(
        none,
        null,
        1,
        [{ priceAdjustmentUsd: "1", priceAdjustmentLbp: "50000" }, { priceAdjustmentUsd: "0.10" }],
        query(),
        "89500.0000",
        900000,
      ),
    ).toBe(958950);
    expect(priceLineLira(b, null, 1, [], query(), "89500.0000", 900000)).toBe(29804);
    expect(priceLineLira(b, { unitsPerPack: 6, sellPriceUsd: null }, 1, [], query(), "89500.0000")).toBe(178824);
  });

  it("prices a basket line in its basket's currency", () => {
    const facts = { pack: null, quantity: 1, options: [], query: query() };
    expect(priceLine(facts, b, { currency: "USD", rate: 89500 })).toEqual({ usd: 0.333, lbp: 29803.5 });
    expect(priceLine(facts, b, { currency: "LBP", rate: 89500 })).toEqual({ usd: 0.33, lbp: 29804 });
    expect(priceLine({ ...facts, pack: { unitsPerPack: 6, sellPriceUsd: null } }, b, { currency: "LBP", rate: 89500 }, 180000).lbp).toBe(
      180000,
    );
  });

  it("re-mirrors a dollar basket at a new rate, never a lira one", () => {
    const basket = { priceCurrency: "USD" as const, exchangeRateUsdToLbp: 89500, lines: [{ unitPriceUsd: 1.5, unitPriceLbp: 134250 }] };
    expect(refreshRate(basket, 90000).lines[0]!.unitPriceLbp).toBe(135000);
    expect(refreshRate(basket, 89500)).toBe(basket);
    expect(refreshRate({ ...basket, priceCurrency: "LBP" as const }, 90000).exchangeRateUsdToLbp).toBe(89500);
  });

  it("checks a basket's delivery fee", () => {
    expect(basketDeliveryFee(-2, 50, { fee: 100000 })).toEqual({
      deliveryFeeUsd: 0,
      deliveryFreeOverUsd: 50,
      deliveryFeeLbp: 100000,
      deliveryFreeOverLbp: null,
    });
    expect(() => basketDeliveryFee("2", null)).toThrow("Delivery fee is not a number (received 2)");
    expect(() => basketDeliveryFee(2, Number.NaN)).toThrow("Free-delivery threshold is not a number (received NaN)");
    expect(() => basketDeliveryFee(2, null, { freeOver: 1.5 })).toThrow("A lira delivery fee is a whole number of lira (received 1.5)");
  });

  it("prices baskets as of today in UTC", () => {
    expect(utcDay(Date.UTC(2025, 5, 15, 23, 30))).toBe("2025-06-15");
  });
});

describe("quantities", () => {
  it.each([
    ["١٢٫٥", 3, "12.5"],
    ["۱,۲۵", 3, "1.25"],
    ["1.2.3", 3, "1.23"],
    ["0012", 0, "12"],
    ["00.5", 2, "0.5"],
    [".5", 2, "0.5"],
    ["1.23456", 4, "1.2345"],
    ["12abc", 2, "12"],
  ])("cleans %j to %j with %s decimals", (typed, decimals, cleaned) => {
    expect(cleanQuantityText(typed, decimals)).toBe(cleaned);
  });

  it("knows a product's precision and what may be typed", () => {
    expect([
      quantityPrecision({ productType: "weighted" }),
      quantityPrecision({}),
      quantityPrecision({ decimalPrecision: 2, productType: "weighted" }),
    ]).toEqual([3, 0, 2]);
    expect([typedDecimalsAllowed(0), typedDecimalsAllowed(2), typedDecimalsAllowed(9)]).toEqual([4, 2, 4]);
    expect([formatQuantity(2.5, 3), formatQuantity("3.000", 3), formatQuantity(1.23456, 4)]).toEqual(["2.5", "3", "1.2346"]);
  });

  it("refuses decimals for a whole-unit product and cancels what is not above zero", () => {
    expect(commitQuantity("2.5", 0)).toEqual({ kind: "refuse", key: "quantity.wholeOnly" });
    expect(commitQuantity("2.50", 1)).toEqual({ kind: "commit", quantity: 2.5 });
    expect(commitQuantity("0", 0)).toEqual({ kind: "cancel" });
    expect(commitQuantity("", 0)).toEqual({ kind: "cancel" });
    expect(commitQuantity("3", 0)).toEqual({ kind: "commit", quantity: 3 });
  });
});
