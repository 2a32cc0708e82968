import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { resetToastsForTests, useToasts } from "../../platform/notify/toast-store";
import { bus } from "../../platform/bus/bus";
import { resetRateWarningsForTests, useRateChangeWarning } from "./rate-warning";

describe("a re-rated order", () => {
  afterEach(() => {
    resetToastsForTests();
    resetRateWarningsForTests();
  });

  it("says so once per cart with both rates, and asks for the warm-up at once", () => {
    const warmups = vi.fn();
    const stopHearing = bus.register("offline:warm-up", () => void warmups());
    type Shown = { cartId: string; exchangeRateWas?: number; exchangeRateUsdToLbp: number };
    const held: Shown = { cartId: "cart_held", exchangeRateWas: 89000, exchangeRateUsdToLbp: 89500 };
    const { rerender } = renderHook((cart: Shown) => useRateChangeWarning(cart), {
      initialProps: held,
    });
    rerender({ ...held });
    rerender({ cartId: "cart_new", exchangeRateUsdToLbp: 89500 });
    rerender(held);
    stopHearing();
    const titles = useToasts.getState().toasts.map((toast) => toast.title);
    expect(titles).toEqual(["Rate updated: this order was quoted at 89,000 LBP/$, now 89,500"]);
    expect(warmups).toHaveBeenCalledTimes(1);
  });
});
