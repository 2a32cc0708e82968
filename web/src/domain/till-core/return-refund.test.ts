import { describe, expect, it } from "vitest";
import { toCents } from "../../../../contract/rules/decimal";
import type { ReturnSaleLine } from "./return-lines";
import { handBackRows, lineRefund, returnAmount, returnLiraValue, returnRefund, returnRequest, type RefundLeg } from "./return-refund";

function line(
  id: string,
  quantity: number | string,
  unitPriceUsd: string,
  returnedQuantity: number | string = 0,
  discountAmount: string | null = null,
): ReturnSaleLine {
  return {
    id,
    variantId: `v-${id}`,
    productName: id,
    quantity,
    unitPriceUsd,
    discountAmount,
    returnedQuantity,
    availableQuantity: quantity,
  };
}

describe("the refund of a line", () => {
  it("gives back one of three at a time so that the three add up to what was paid", () => {
    const refunds = [0, 1, 2].map((before) => lineRefund(line("a", 3, "3.3333", before, null), "1"));
    // 3 × 3.3333 is 9.9999, paid as 10.00.
    expect(refunds).toEqual(["3.33", "3.34", "3.33"]);
    expect([0, 1, 2].map((before) => lineRefund(line("b", 3, "4.00", before, "2.00"), "1"))).toEqual(["3.33", "3.34", "3.33"]);
  });

  it.each([
    ["all of a line", line("a", 2, "5.00"), "2", "10.00"],
    ["the rest after an earlier return", line("a", 3, "3.3333", 1), "2", "6.67"],
    ["part of a weighed line", line("w", "1.25", "8.00"), "0.5", "4.00"],
    ["more than is left", line("a", 2, "5.00", 1), "5", "5.00"],
    ["nothing", line("a", 2, "5.00"), "0", "0.00"],
    ["a line of no quantity", line("z", 0, "5.00"), "1", "0.00"],
  ])("%s", (_name, sold, returning, refund) => {
    expect(lineRefund(sold, returning)).toBe(refund);
  });
});

describe("the refund of a return", () => {
  const ten = line("a", 3, "4.00", 0, "2.00");

  it("is cumulative over the earlier returns of the sale", () => {
    const refunds = [0, 1, 2].map((before) => returnRefund([{ ...ten, returnedQuantity: before }], { a: "1" }, "0.00"));
    expect(refunds).toEqual(["3.33", "3.34", "3.33"]);
  });

  it.each([
    ["a sale rounded up, returned whole", [line("a", 1, "9.99")], { a: "1" }, "0.01", "10.00"],
    ["a sale rounded down, returned whole", [line("a", 1, "10.01")], { a: "1" }, "-0.01", "10.00"],
    ["no rounding recorded", [line("a", 1, "9.99")], { a: "1" }, null, "9.99"],
    // The rounding goes with the lines in proportion to what each cost: 0.03 over 3.00 and 6.00.
    ["one of two lines", [line("a", 1, "3.00"), line("b", 1, "6.00")], { b: "1" }, "0.03", "6.02"],
    ["the other line afterwards", [line("a", 1, "3.00"), line("b", 1, "6.00", 1)], { a: "1" }, "0.03", "3.01"],
    ["a line unchosen", [line("a", 1, "3.00")], {}, "0.01", "0.00"],
    ["a sale given away", [line("a", 1, "2.00", 0, "2.00")], { a: "1" }, "0.01", "0.00"],
  ])("%s", (_name, lines, chosen, rounding, refund) => {
    expect(returnRefund(lines, chosen, rounding)).toBe(refund);
  });

  it("adds up to the sale's total over successive returns, rounding included", () => {
    const lines = [line("a", 3, "3.33"), line("b", 2, "1.25")];
    const steps: Record<string, string>[] = [{ a: "1" }, { a: "1", b: "1" }, { a: "1", b: "1" }];
    let returned = lines;
    const refunds = steps.map((chosen) => {
      const refund = returnRefund(returned, chosen, "0.01");
      returned = returned.map((sold) => ({ ...sold, returnedQuantity: Number(sold.returnedQuantity) + Number(chosen[sold.id] ?? 0) }));
      return refund;
    });
    // 9.99 + 2.50 rounded to 12.50.
    expect(refunds.reduce((sum, refund) => sum + toCents(refund, "amount"), 0n)).toBe(1250n);
  });

  it.each([
    ["by the sale's own totals", { totalUsd: "10.00", totalLbp: "900000", exchangeRateUsdToLbp: "89500" }, "3.33", "299700"],
    ["by its rate when it has no lira total", { totalUsd: "10.00", totalLbp: "0", exchangeRateUsdToLbp: "89500.0000" }, "3.33", "298035"],
    ["by its rate when it has no dollar total", { totalUsd: "0", totalLbp: "0", exchangeRateUsdToLbp: 89500 }, "0.01", "895"],
    ["halves upward", { totalUsd: "2.00", totalLbp: "179001", exchangeRateUsdToLbp: "89500" }, "1.00", "89501"],
  ])("is worth its lira %s", (_name, sale, usd, lira) => {
    expect(returnLiraValue(usd, sale)).toBe(lira);
  });
});

describe("the amount of a return", () => {
  it("is the same refund, in both currencies, whether refunded or kept as exchange credit", () => {
    const sale = { totalUsd: "10.00", totalLbp: "895000", exchangeRateUsdToLbp: "89000", roundingUsd: "0.01" };
    const lines = [line("a", 1, "9.99")];
    expect(returnAmount(lines, { a: "1" }, sale, "refund")).toEqual({ kind: "refund", usd: "10.00", lbp: "895000" });
    expect(returnAmount(lines, { a: "1" }, sale, "exchange")).toEqual({ kind: "exchange", usd: "10.00", lbp: "895000" });
  });
});

describe("recording the return", () => {
  it("trims the reason and leaves out what is empty", () => {
    const base = { originalTransactionId: "t-1", chosen: { a: "2", w: "1.25" }, type: "refund" as const };
    expect(returnRequest({ ...base, reason: "   ", serials: [], registerId: null })).toEqual({
      originalTransactionId: "t-1",
      lines: [
        { itemId: "a", quantity: 2 },
        { itemId: "w", quantity: 1.25 },
      ],
      type: "refund",
    });
    expect(
      returnRequest({ ...base, type: "exchange", reason: " Broken ", serials: [{ variantId: "v", serial: "S1" }], registerId: "r-1" }),
    ).toMatchObject({
      type: "exchange",
      reason: "Broken",
      serials: [{ variantId: "v", serial: "S1" }],
      registerId: "r-1",
    });
  });
});

describe("what is handed back", () => {
  const leg = (method: RefundLeg["method"], currency: string, amountUsd: string, amountNative: string): RefundLeg => ({
    method,
    currency,
    amountUsd,
    amountNative,
  });

  it("sums cash per currency in its own money, then the card and the account, skipping legs of 0", () => {
    const legs = [
      leg("cash", "USD", "5.00", "5.00"),
      leg("cash", "LBP", "2.00", "179000.4"),
      leg("card", "USD", "1.50", "1.50"),
      leg("cash", "USD", "0.25", "0.25"),
      leg("cash", "LBP", "1.00", "89500"),
      leg("card", "USD", "0.50", "0.50"),
      leg("cod", "USD", "0.00", "0.00"),
    ];
    expect(handBackRows(legs)).toEqual([
      { kind: "cash", currency: "USD", amount: "5.25" },
      { kind: "cash", currency: "LBP", amount: "268500" },
      { kind: "card", amount: "2.00" },
    ]);
    expect(handBackRows([leg("cod", "USD", "4.00", "4.00")])).toEqual([{ kind: "account", amount: "4.00" }]);
    expect(handBackRows([])).toEqual([]);
  });
});
