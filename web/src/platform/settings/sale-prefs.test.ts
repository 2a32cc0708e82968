import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { readCatalogueLayouts, resetSalePrefsForTests, useSalePrefs } from "./sale-prefs";

describe("the sale screen's choices kept on the machine", () => {
  afterEach(() => {
    localStorage.clear();
    resetSalePrefsForTests();
    vi.restoreAllMocks();
  });

  it.each([
    [null, { catalogue: "full", pinned: "full" }],
    ['{"catalogue":"compact","pinned":"full"}', { catalogue: "compact", pinned: "full" }],
    ['{"catalogue":"tiny","pinned":7}', { catalogue: "full", pinned: "full" }],
    ["not json", { catalogue: "full", pinned: "full" }],
    ['"compact"', { catalogue: "full", pinned: "full" }],
    // the one word the sale screen kept before both layouts had their own
    ["compact", { catalogue: "compact", pinned: "compact" }],
  ])("reads the stored layouts %j as %j", (text, layouts) => {
    expect(readCatalogueLayouts(text)).toEqual(layouts);
  });

  it("changes one layout and keeps the other, and follows another window's change", () => {
    const { result } = renderHook(() => useSalePrefs());
    act(() => result.current.setCatalogueLayout("pinned", "compact"));
    expect(JSON.parse(localStorage.getItem("pos:sale:catalogueLayout")!)).toEqual({ catalogue: "full", pinned: "compact" });
    act(() => {
      localStorage.setItem("pos:sale:catalogueLayout", JSON.stringify({ catalogue: "compact", pinned: "compact" }));
      window.dispatchEvent(new StorageEvent("storage", { key: "pos:sale:catalogueLayout" }));
    });
    expect(result.current.catalogueLayout).toEqual({ catalogue: "compact", pinned: "compact" });
  });

  it("holds a layout the storage refuses until the app closes, and says so under its tag naming the key", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const { result } = renderHook(() => useSalePrefs());
    act(() => result.current.setCatalogueLayout("catalogue", "compact"));
    expect(result.current.catalogueLayout.catalogue).toBe("compact");
    expect(warn).toHaveBeenCalledWith("[sale-screen] pos:sale:catalogueLayout could not be saved; it holds until the app closes");
  });
});
