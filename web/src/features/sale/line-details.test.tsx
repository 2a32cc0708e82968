import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { savingsPercent, stockAfterSale } from "./line-details";
import { resetSalePrefsForTests, useSalePrefs } from "./sale-prefs";

describe("what an opened line tells", () => {
  it.each([
    ["a single unit", { availableStock: 12, quantity: 1, packUnitsPerPack: null }, { left: 11, tone: "plenty" }],
    ["a pack counts its units", { availableStock: 30, quantity: 2, packUnitsPerPack: 12 }, { left: 6, tone: "low" }],
    ["ten left is already low", { availableStock: 11, quantity: 1, packUnitsPerPack: null }, { left: 10, tone: "low" }],
    ["selling the last one empties the shelf", { availableStock: 1, quantity: 1, packUnitsPerPack: null }, { left: 0, tone: "out" }],
    ["a weight to the gram", { availableStock: 0.3, quantity: 0.1, packUnitsPerPack: null }, { left: 0.2, tone: "low" }],
  ])("%s", (_name, item, after) => {
    expect(stockAfterSale(item)).toEqual(after);
  });

  it("says nothing of stock the till does not know, nor of savings on an undiscounted line", () => {
    expect(stockAfterSale({ availableStock: null, quantity: 1, packUnitsPerPack: null })).toBeNull();
    expect(savingsPercent("10.00", "0")).toBeNull();
    expect(savingsPercent("0", "1.00")).toBeNull();
    expect(savingsPercent("8.75", "1.75")).toBe(20);
  });
});

describe("the sale screen's choices on the device", () => {
  afterEach(() => {
    localStorage.clear();
    resetSalePrefsForTests();
    vi.restoreAllMocks();
  });

  it("reads detailed lines and hidden out-of-stock products by default, and follows a change made in another window", () => {
    const { result } = renderHook(() => useSalePrefs());
    expect(result.current.cartDensity).toBe("detailed");
    expect(result.current.hideOutOfStock).toBe(true);
    act(() => {
      localStorage.setItem("pos:sale:cartDensity", "compact");
      window.dispatchEvent(new StorageEvent("storage", { key: "pos:sale:cartDensity" }));
    });
    expect(result.current.cartDensity).toBe("compact");
  });

  it("keeps a choice the storage refuses until the page closes, with a warning", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const { result } = renderHook(() => useSalePrefs());
    act(() => result.current.setHideOutOfStock(false));
    expect(result.current.hideOutOfStock).toBe(false);
    expect(warn).toHaveBeenCalled();
    expect(renderHook(() => useSalePrefs()).result.current.hideOutOfStock).toBe(false);
  });
});
