import { describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import type { Cart } from "../../../../contract/server";
import { CartSheet, CartSummary } from "./narrow-sale";

const cart = (items: number, totalUsd: string): Cart =>
  ({
    cartId: "cart_1",
    items: Array.from({ length: items }, (_, i) => ({ itemId: `it_${i}` })),
    priceCurrency: "USD",
    exchangeRateUsdToLbp: 0,
    totalUsd,
    totalLbp: "0",
  }) as unknown as Cart;

describe("the narrow screen's cart summary and sheet", () => {
  it("asks for a first scan while the order is empty, and offers no checkout", () => {
    const onCheckout = vi.fn();
    render(<CartSummary cart={cart(0, "0.00")} onOpen={vi.fn()} onCheckout={onCheckout} />);
    expect(screen.getByText("Scan an item to begin")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Checkout" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("shows the count and the total, opens the sheet on a tap and checks out from the summary", () => {
    const onOpen = vi.fn();
    const onCheckout = vi.fn();
    render(<CartSummary cart={cart(2, "14.76")} onOpen={onOpen} onCheckout={onCheckout} />);
    const summary = screen.getByRole("button", { name: /2 items/ });
    expect(summary.textContent).toContain("$14.76");
    fireEvent.click(summary);
    fireEvent.click(screen.getByRole("button", { name: "Checkout" }));
    expect(onOpen).toHaveBeenCalledOnce();
    expect(onCheckout).toHaveBeenCalledOnce();
  });

  it("closes the sheet by its button, by Escape and by a press beside it, not by a press inside it", () => {
    const onClose = vi.fn();
    render(
      <CartSheet onClose={onClose}>
        <p>the lines</p>
      </CartSheet>,
    );
    fireEvent.click(screen.getByText("the lines"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Close", hidden: true }));
    const sheet = document.querySelector("dialog.cart-sheet")!;
    sheet.dispatchEvent(new Event("cancel", { cancelable: true }));
    fireEvent.click(sheet);
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});
