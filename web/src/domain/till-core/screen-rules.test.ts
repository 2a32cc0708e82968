import { describe, expect, it } from "vitest";
import { backspace, clearField, insertText } from "./osk";
import {
  cartRowLayout,
  cataloguePageSize,
  cataloguePercentKey,
  clampCataloguePercent,
  isAvailable,
  isDenseScreen,
  isSoldOut,
  percentAfterKey,
  percentAtPointer,
} from "./catalogue-layout";
import { amountText, lineAmountShown, lineCurrencyLabels, rateLine } from "./display";
import { type ChooserVariant, attributeOrder, chooseFilter, gridVariants, initialFilters, valuesOf } from "./variant-order";

describe("on-screen keyboard keys", () => {
  it("types over the selection, at the caret, or at the end", () => {
    expect(insertText({ value: "abcd", selectionStart: 1, selectionEnd: 3 }, "X")).toEqual({ value: "aXd", caret: 2 });
    expect(insertText({ value: "ab", selectionStart: 1, selectionEnd: 1 }, "لا")).toEqual({ value: "aلاb", caret: 3 });
    expect(insertText({ value: "ab", selectionStart: null, selectionEnd: null }, "c")).toEqual({ value: "abc", caret: 3 });
  });

  it("changes nothing past the maximum length", () => {
    expect(insertText({ value: "1234", selectionStart: 4, selectionEnd: 4, maxLength: 4 }, "5")).toBeNull();
    expect(insertText({ value: "1234", selectionStart: 0, selectionEnd: 4, maxLength: 4 }, "5")).toEqual({ value: "5", caret: 1 });
    expect(insertText({ value: "12", selectionStart: 2, selectionEnd: 2, maxLength: -1 }, "3")).toEqual({ value: "123", caret: 3 });
  });

  it("deletes backwards, and nothing at the start", () => {
    expect(backspace({ value: "abc", selectionStart: 0, selectionEnd: 0 })).toBeNull();
    expect(backspace({ value: "abc", selectionStart: 2, selectionEnd: 2 })).toEqual({ value: "ac", caret: 1 });
    expect(backspace({ value: "abcd", selectionStart: 1, selectionEnd: 3 })).toEqual({ value: "ad", caret: 1 });
    expect(backspace({ value: "abc", selectionStart: null, selectionEnd: null })).toEqual({ value: "ab", caret: 2 });
    expect(clearField({ value: "", selectionStart: 0, selectionEnd: 0 })).toBeNull();
    expect(clearField({ value: "x", selectionStart: 1, selectionEnd: 1 })).toEqual({ value: "", caret: 0 });
  });
});

describe("catalogue layout", () => {
  const wide = { width: 1920, height: 1080 };
  it("fills the visible grid plus a few rows, within 12 and 100", () => {
    // 6 tile columns of 160 + 8, 3 rows of 130 + 8, and 2 rows ahead.
    expect(cataloguePageSize("full", { width: 1000, height: 420 }, wide)).toBe(30);
    expect(cataloguePageSize("compact", { width: 900, height: 600 }, wide)).toBe(68);
    expect(cataloguePageSize("full", { width: 100, height: 100 }, wide)).toBe(12);
    expect(cataloguePageSize("compact", { width: 3000, height: 3000 }, wide)).toBe(100);
    expect(cataloguePageSize("full", null, wide)).toBe(20);
  });

  it("tells a dense screen", () => {
    expect([
      isDenseScreen({ width: 1024, height: 900 }),
      isDenseScreen({ width: 1400, height: 700 }),
      isDenseScreen({ width: 1400, height: 900 }),
      isDenseScreen({ width: 700, height: 500 }),
    ]).toEqual([true, true, false, false]);
    expect(cataloguePageSize("full", { width: 1000, height: 420 }, { width: 1024, height: 768 })).toBe(35);
  });

  it.each([
    [588, false, false, "row"],
    [587, false, false, "stacked"],
    [422, false, false, "stacked"],
    [421, false, false, "narrow"],
    [651, true, false, "stacked"],
    [636, false, true, "row"],
    [635, false, true, "stacked"],
  ] as const)("lays a cart line out at %s px (lira %s, packs %s) as %s", (width, lira, packs, layout) => {
    expect(cartRowLayout(width, lira, packs)).toBe(layout);
  });

  it("knows what can be sold", () => {
    expect(isAvailable({ id: "1", name: "Tea", stockTracking: "not_tracked" })).toBe(true);
    expect(isAvailable({ id: "1", name: "Tea", stockTracking: "tracked", variants: [{ availableStock: 0 }] })).toBe(false);
    expect(isSoldOut({ id: "1", name: "Pie", stockTracking: "tracked", sellsFromRecipe: true, availableServings: 0 })).toBe(true);
  });
});

describe("the sizes chooser's order", () => {
  const v = (id: string, size: string, colour: string, price: number, available = true): ChooserVariant => ({
    id,
    attributes: { size, colour },
    price,
    available,
  });
  const variants = [
    v("a", "10", "Red", 5, false),
    v("b", "9", "Red", 4, false),
    v("c", "10", "blue", 6),
    v("d", "9", "Blue", 3),
    v("e", "XL", "Red", 7),
  ];

  it("makes the attribute with the fewest values the filter and orders values", () => {
    const two = [v("a", "S", "Red", 1), v("b", "M", "Red", 1), v("c", "L", "Blue", 1)];
    expect(attributeOrder(two)).toEqual(["colour", "size"]);
    expect(valuesOf(variants, "size")).toEqual(["9", "10", "XL"]);
    expect(valuesOf(variants, "colour")).toEqual(["blue", "Blue", "Red"]);
  });

  it("starts each filter on a value that leaves something to sell, and resets later filters", () => {
    const filters = ["colour", "size"];
    expect(initialFilters(variants.slice(0, 2), ["colour"])).toEqual({ colour: "Red" });
    expect(initialFilters(variants, filters)).toEqual({ colour: "blue", size: "10" });
    expect(chooseFilter(variants, filters, { colour: "blue", size: "10" }, "colour", "Red")).toEqual({ colour: "Red", size: "9" });
  });

  it("lists the grid cheapest first", () => {
    expect(gridVariants(variants, { colour: "Red" }, "size").map((x) => x.id)).toEqual(["b", "a", "e"]);
  });
});

describe("amount display", () => {
  it.each([
    [12.5, "USD", undefined, "$12.50"],
    ["1250000", "LBP", undefined, "1,250,000 LBP"],
    [-3, "USD", "auto", "-$3.00"],
    [0, "LBP", "auto", "+0 LBP"],
    [-3, "USD", "+", "+$3.00"],
    ["abc", "USD", undefined, "$0.00"],
  ] as const)("%j in %s with sign %s reads %s", (value, currency, sign, text) => {
    expect(amountText(value, currency, sign)).toBe(text);
  });

  it("writes the rate and picks a line's currency", () => {
    expect(rateLine(89500)).toBe("1 USD = LL 89,500");
    expect(lineCurrencyLabels(true)).toEqual({ primary: "LBP", secondary: "USD" });
    expect(lineAmountShown({ usd: 1.5 }, false, "secondary", 89500)).toEqual({ amount: "134250", currency: "LBP" });
    expect(lineAmountShown({ usd: 1.5, lbp: 134000 }, true, "primary", 89500)).toEqual({ amount: "134000", currency: "LBP" });
    expect(lineAmountShown({ usd: 1.5, lbp: 134000 }, true, "secondary", 89500)).toEqual({ amount: "1.5", currency: "USD" });
  });
});

describe("the catalogue's share of the sale screen", () => {
  it("is kept per till and person, clamped to 10..75, 60 when unreadable", () => {
    expect(cataloguePercentKey("term-1", "u-7")).toBe("pos:sale:catalogPercent:term-1:u-7");
    expect(cataloguePercentKey(null, null)).toBe("pos:sale:catalogPercent:browser:anyone");
    expect([null, "", "wide", "5", "90", "42.25", 33].map(clampCataloguePercent)).toEqual([60, 60, 60, 10, 75, 42.3, 33]);
  });

  it("follows the pointer from the start side, which is the right in right-to-left", () => {
    const box = { left: 100, width: 1000 };
    expect(percentAtPointer(500, box, false)).toBe(40);
    expect(percentAtPointer(500, box, true)).toBe(60);
    expect(percentAtPointer(1090, box, false)).toBe(75);
    expect(percentAtPointer(0, { left: 0, width: 0 }, false)).toBe(60);
  });

  it.each([
    ["ArrowRight", false, 62],
    ["ArrowLeft", false, 58],
    ["ArrowLeft", true, 62],
    ["Enter", false, 60],
    ["Home", false, null],
  ])("%s (right-to-left %s) from 60 gives %s", (key, rtl, expected) => {
    expect(percentAfterKey(60, key, rtl)).toBe(expected);
  });

  it("stops at the ends", () => {
    expect(percentAfterKey(75, "ArrowRight", false)).toBe(75);
    expect(percentAfterKey(10, "ArrowLeft", false)).toBe(10);
  });
});
