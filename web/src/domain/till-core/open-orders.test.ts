import { describe, expect, it } from "vitest";
import {
  type HeldOrder,
  type HeldOrderItem,
  cancelReason,
  cardDetails,
  cardItems,
  cardTotals,
  listedOpenOrders,
  openOrderActions,
  openOrderAges,
  openOrderCount,
  openOrderLabel,
} from "./open-orders";

function order(over: Partial<HeldOrder> = {}): HeldOrder {
  return {
    cartId: "c-1",
    isCurrent: false,
    label: null,
    tableName: null,
    customerName: null,
    orderType: null,
    itemCount: 2,
    totalUsd: "10.00",
    totalLbp: "895000",
    priceCurrency: "USD",
    heldAt: null,
    cashierName: "Rana",
    ...over,
  };
}

describe("a held order's label", () => {
  it.each([
    [
      { label: "  Birthday  ", tableName: "4", customerName: "Sami" },
      { kind: "label", text: "Birthday" },
    ],
    [
      { label: "   ", tableName: " 4 ", customerName: "Sami" },
      { kind: "table", name: "4" },
    ],
    [
      { tableName: " ", customerName: " Sami " },
      { kind: "customer", text: "Sami" },
    ],
    [
      { customerName: "  ", orderType: "takeaway" },
      { kind: "orderType", orderType: "takeaway" },
    ],
    [{}, { kind: "none" }],
  ] as const)("of %o is %o", (fields, label) => {
    expect(openOrderLabel(order(fields))).toEqual(label);
  });
});

describe("the held orders listed", () => {
  it("leaves out orders without items from the list and the count", () => {
    const orders = [order({ cartId: "a" }), order({ cartId: "empty", itemCount: 0 }), order({ cartId: "b", heldOnServer: "elsewhere" })];
    expect(listedOpenOrders(orders).map((o) => o.cartId)).toEqual(["a", "b"]);
    expect(openOrderCount(orders)).toBe(2);
  });

  it.each([
    [
      { heldOnServer: "elsewhere", isCurrent: false },
      { kind: "unavailable", mark: "elsewhere" },
    ],
    [
      { heldOnServer: "needsConnection", isCurrent: true },
      { kind: "unavailable", mark: "needsConnection" },
    ],
    [{ heldOnServer: "here", isCurrent: true }, { kind: "current" }],
    [{ isCurrent: false }, { kind: "held", canCancel: true }],
  ] as const)("gives an order %o the actions %o", (fields, actions) => {
    expect(openOrderActions(order(fields))).toEqual(actions);
  });

  it("tells how long ago an order was opened and held, rounded down", () => {
    const now = Date.UTC(2026, 11, 18, 12, 0, 0);
    const ago = (seconds: number) => new Date(now - seconds * 1000);
    expect(openOrderAges(order({ openedAt: ago(3600), heldAt: ago(59) }), now)).toEqual({
      opened: { unit: "h", count: 1 },
      held: { unit: "s", count: 59 },
    });
    expect(openOrderAges(order({ openedAt: ago(3599.9), heldAt: null }), now)).toEqual({ opened: { unit: "m", count: 59 }, held: null });
  });
});

describe("a held order's card", () => {
  it.each([
    [
      { orderType: "dine_in", tableName: "4", guestCount: 3 },
      { orderType: null, table: "4", guests: 3, customer: null },
    ],
    [
      { label: "Birthday", customerName: "Sami", orderType: "dine_in", guestCount: 0 },
      { orderType: "dine_in", table: null, guests: null, customer: "Sami" },
    ],
    [
      { customerName: "Sami", orderType: "delivery" },
      { orderType: "delivery", table: null, guests: null, customer: null },
    ],
  ] as const)("shows under %o the details %o", (fields, details) => {
    expect(cardDetails(order(fields))).toEqual(details);
  });

  it("totals a lira-priced order in lira as cash rounds it, and any other in dollars", () => {
    const round = (lbp: string) => (lbp === "897300" ? "897500" : lbp);
    expect(cardTotals(order({ priceCurrency: "LBP", totalLbp: "897300" }), round)).toEqual({
      main: { currency: "LBP", amount: "897500" },
      below: { currency: "USD", amount: "10.00" },
    });
    expect(cardTotals(order({ priceCurrency: "LBP", totalLbp: "897300" }), null).main.amount).toBe("897300");
    expect(cardTotals(order(), round)).toEqual({
      main: { currency: "USD", amount: "10.00" },
      below: { currency: "LBP", amount: "895000" },
    });
    expect(cardTotals(order({ totalLbp: "0.00" }), round).below).toBeNull();
  });

  it("shows four items and counts the rest", () => {
    const items = Array.from({ length: 6 }, (_, i): HeldOrderItem => ({
      itemId: `i${i}`,
      productName: `P${i}`,
      quantity: 1,
      lineTotalUsd: "1.00",
      discountUsd: "0.00",
      lineTotalLbp: "89500",
      discountLbp: "0",
    }));
    expect(cardItems(items)).toMatchObject({ more: 2, shown: items.slice(0, 4) });
    expect(cardItems(items.slice(0, 4)).more).toBe(0);
  });

  it.each([
    ["  duplicate  ", "duplicate"],
    ["   ", undefined],
    [`${"x".repeat(199)} y`, "x".repeat(199)],
  ])("sends the cancel reason %j as %j", (typed, sent) => {
    expect(cancelReason(typed)).toBe(sent);
  });
});
