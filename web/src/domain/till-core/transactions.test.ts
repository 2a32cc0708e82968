import { describe, expect, it } from "vitest";
import {
  type HistoryFilters,
  type TransactionRowFacts,
  NO_FILTERS,
  canVoid,
  filtersInUse,
  historyDays,
  historyStatsView,
  historyFilterInput,
  inclusiveSubtotal,
  kitchenTicketToReprint,
  lineMargin,
  lineNetOfVat,
  lineTotalUsd,
  paymentMethodsOf,
  transactionLifecycle,
  transactionSearch,
  voidReasonReady,
} from "./transactions";

function row(
  over: Partial<Omit<TransactionRowFacts, "glance">> = {},
  glance: Partial<TransactionRowFacts["glance"]> = {},
): TransactionRowFacts {
  return {
    type: "sale",
    status: "completed",
    paymentMethod: "cash",
    ...over,
    glance: { refund: "none", buyer: "walk_in", paymentLegs: [], orderType: null, ...glance },
  };
}

describe("a transaction row", () => {
  it.each([
    [row(), "completed", true],
    [row({}, { refund: "partial" }), "partly_refunded", false],
    [row({}, { refund: "full" }), "refunded", false],
    [row({ status: "voided" }, { refund: "full" }), "voided", false],
    [row({ status: "pending" }), "pending", false],
    [row({ status: "suspended" }), "suspended", false],
    [row({ type: "return" }), "completed", false],
  ])("%o is %s, voidable: %s", (given, lifecycle, voidable) => {
    expect(transactionLifecycle(given)).toBe(lifecycle);
    expect(canVoid(given)).toBe(voidable);
  });

  it.each([
    [row({ paymentMethod: "card" }), true, ["card"]],
    [row({ paymentMethod: "split" }), false, []],
    [row({ paymentMethod: "split" }, { paymentLegs: ["cash", "card", "cash"] }), false, ["cash", "card"]],
    [row({ paymentMethod: "cod" }, { buyer: "customer" }), true, ["on_account"]],
    [row({ paymentMethod: "cod" }, { buyer: "walk_in" }), true, ["cod"]],
    [row({ paymentMethod: "cod" }, { buyer: "customer", orderType: "delivery" }), true, ["cod"]],
    [row({ paymentMethod: "cod" }, { buyer: "customer", orderType: "takeaway" }), true, ["on_account"]],
    [row({ paymentMethod: "cod" }, { buyer: "employee" }), false, ["cod"]],
    [row({ paymentMethod: "split" }, { buyer: "customer", paymentLegs: ["cod", "on_account", "cash"] }), true, ["on_account", "cash"]],
  ])("%o, with cash on delivery a charge: %s, was paid by %o", (given, codIsCharge, methods) => {
    expect(paymentMethodsOf(given, codIsCharge)).toEqual(methods);
  });
});

describe("the history's search and filters", () => {
  it("cuts a search of 60 characters to 50 and leaves out an empty one", () => {
    expect(transactionSearch(` ${"7".repeat(60)} `)).toBe("7".repeat(50));
    expect(transactionSearch("   ")).toBeUndefined();
  });

  it.each<[Partial<HistoryFilters>, object, number]>([
    [{}, {}, 0],
    [{ status: "completed" }, { status: "completed", refund: "none" }, 1],
    [{ status: "partly_refunded" }, { status: "completed", refund: "partial" }, 1],
    [{ status: "refunded", discount: "any" }, { status: "completed", refund: "full", hasDiscount: true }, 2],
    [{ status: "voided", discount: "promo" }, { status: "voided", discountKind: "promo" }, 2],
    [
      { buyer: "employee", orderType: "delivery", payment: "lira", delivery: "awaiting_hand_in", approved: true },
      { buyer: "employee", orderType: "delivery", payment: "lira", delivery: "awaiting_hand_in", approved: true },
      5,
    ],
  ])("asks for %o as %o, counting %i in use", (filters, input, inUse) => {
    const all = { ...NO_FILTERS, ...filters };
    expect(historyFilterInput(all)).toEqual(input);
    expect(filtersInUse(all)).toBe(inUse);
  });
});

describe("the history's date presets", () => {
  // 2026-12-18 is a Friday.
  const today = "2026-12-18";
  it.each([
    ["all", 1, undefined, { kind: "all" }],
    ["today", 1, undefined, { kind: "days", from: today, to: today }],
    ["yesterday", 1, undefined, { kind: "days", from: "2026-12-17", to: "2026-12-17" }],
    ["this_week", 1, undefined, { kind: "days", from: "2026-12-14", to: today }],
    ["this_week", 6, undefined, { kind: "days", from: "2026-12-12", to: today }],
    ["this_week", 5, undefined, { kind: "days", from: today, to: today }],
    ["this_week", 7, undefined, { kind: "days", from: "2026-12-13", to: today }],
    ["this_month", 1, undefined, { kind: "days", from: "2026-12-01", to: today }],
    ["custom", 1, { from: "2026-11-01", to: "2026-11-01" }, { kind: "days", from: "2026-11-01", to: "2026-11-01" }],
    ["custom", 1, { from: "2026-11-02", to: "2026-11-01" }, { kind: "invalid" }],
    ["custom", 1, { from: "2026-11-02" }, { kind: "invalid" }],
  ] as const)("reads %s with weeks starting on day %i and %o as %o", (preset, weekStartsOn, custom, days) => {
    expect(historyDays(preset, today, weekStartsOn, custom)).toEqual(days);
  });
});

describe("voiding", () => {
  it.each([
    ["ab", false],
    ["  ab  ", false],
    ["abc", true],
    [" ok! ", true],
    ["عطل", true],
  ])("takes the reason %j: %s", (reason, ready) => {
    expect(voidReasonReady(reason)).toBe(ready);
  });
});

describe("the kitchen ticket printed again", () => {
  const fired = { firedItems: [{ productName: "Burger" }] };
  it.each([
    ["a ticket with fired lines on a till with a kitchen printer", fired, true, fired],
    ["the same ticket on a till without one", fired, false, null],
    ["a ticket that handed the kitchen nothing", { firedItems: [] }, true, null],
    ["a sale without a ticket", null, true, null],
    ["a record that never said", undefined, true, null],
  ])("%s", (_case, ticket, hasKitchenPrinter, expected) => {
    expect(kitchenTicketToReprint(ticket, hasKitchenPrinter)).toBe(expected);
  });
});

describe("a line's amounts", () => {
  it.each([
    ["2.50", "3", "0", "7.50"],
    ["1.99", "1.333", "0", "2.65"],
    ["10.00", "2", "1.50", "18.50"],
  ])("totals %s × %s − %s as %s", (unit, quantity, discount, total) => {
    expect(lineTotalUsd(unit, quantity, discount)).toBe(total);
  });

  it("takes the sale's share of VAT out of the line before its margin", () => {
    // A sale of 110.00 of which 10.00 is VAT: a line of 11.00 is 10.00 net.
    expect(lineNetOfVat("11.00", "10.00", "110.00")).toBe("10.00");
    expect(lineNetOfVat("0.10", "1.00", "3.00")).toBe("0.07");
    expect(lineNetOfVat("5.00", "0", "0")).toBe("5.00");
    expect(lineMargin("11.00", "10.00", "110.00", "7.50")).toEqual({
      netUsd: "10.00",
      marginUsd: "2.50",
      percent: "25.0",
      negative: false,
    });
    expect(lineMargin("11.00", "10.00", "110.00", "12.00")).toEqual({
      netUsd: "10.00",
      marginUsd: "-2.00",
      percent: "-20.0",
      negative: true,
    });
    expect(lineMargin("3.00", "0", "9.00", "2.00").percent).toBe("33.3");
    expect(lineMargin("0.00", "0", "9.00", "1.00")).toMatchObject({ percent: null, negative: true });
  });

  it("works the tax-inclusive subtotal back from the total", () => {
    expect(inclusiveSubtotal("20.00", "0.05", "2.00", "3.00")).toBe("18.95");
    expect(inclusiveSubtotal("20.00", "-0.04", "0", "0")).toBe("20.04");
  });
});

describe("the history's statistics", () => {
  const profit = { grossProfitUsd: "-12.5", marginPercent: 12.25, salesWithoutCost: 3 };
  it.each([
    [{ grossSalesUsd: "100", refundedUsd: "0" }, true, { takenAndRefunded: null, profit: null }],
    [
      { grossSalesUsd: "100", refundedUsd: "20.5", profit },
      true,
      {
        takenAndRefunded: { gross: "100.00", refunded: "20.50" },
        profit: { grossProfitUsd: "-12.50", margin: "12.3", withoutCost: 3, negative: true },
      },
    ],
    [{ grossSalesUsd: "100", refundedUsd: "0", profit }, false, { takenAndRefunded: null, profit: null }],
    [
      { grossSalesUsd: "9", refundedUsd: "0", profit: { grossProfitUsd: "4", marginPercent: "44.44", salesWithoutCost: 0 } },
      true,
      { takenAndRefunded: null, profit: { grossProfitUsd: "4.00", margin: "44.4", withoutCost: null, negative: false } },
    ],
  ])("shows %o, costs seen: %s, as %o", (stats, seesCosts, view) => {
    expect(historyStatsView(stats, seesCosts)).toEqual(view);
  });
});
