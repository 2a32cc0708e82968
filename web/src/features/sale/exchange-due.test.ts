import { describe, expect, it } from "vitest";
import { exchangeCreditOf as creditOf } from "../../platform/session/pending-exchange";
import { exchangeDue } from "./exchange-due";

const dollars = (total: number) => ({ liraPriced: false, dollars: total, liraRounded: total * 89500, rate: 89500 });
const lira = (rounded: number) => ({ liraPriced: true, dollars: rounded / 89500, liraRounded: rounded, rate: 89500 });

describe("what an exchange leaves to pay", () => {
  it.each([
    [
      "a dollar order above the credit",
      { amount: "5.25", amountLbp: null },
      dollars(22.48),
      { currency: "USD", credit: "5.25", kind: "due", amount: "17.23" },
    ],
    [
      "a dollar order below the credit",
      { amount: "30", amountLbp: null },
      dollars(22.48),
      { currency: "USD", credit: "30", kind: "refund", amount: "7.52" },
    ],
    [
      "an order equal to the credit is a refund of nothing",
      { amount: "22.48", amountLbp: null },
      dollars(22.48),
      { currency: "USD", credit: "22.48", kind: "refund", amount: "0.00" },
    ],
    [
      "a lira order takes the credit's own lira figure",
      { amount: "10", amountLbp: "900000" },
      lira(2010000),
      { currency: "LBP", credit: "900000", kind: "due", amount: "1110000" },
    ],
    [
      "a lira order without one converts the dollars at the cart's rate",
      { amount: "10", amountLbp: null },
      lira(500000),
      { currency: "LBP", credit: "895000", kind: "refund", amount: "395000" },
    ],
  ])("%s", (_name, credit, total, due) => {
    expect(exchangeDue(credit, total)).toEqual(due);
  });

  it("takes a pending return's answer as the credit only when its amount reads as money", () => {
    const pending = { id: "ret_1", returnNumber: "R-0007", refundAmountUsd: "12.50", creditLbp: "1118750", originalTransactionId: "txn_9" };
    expect(creditOf(pending)).toEqual({
      amount: "12.50",
      amountLbp: "1118750",
      returnNumber: "R-0007",
      originalTransactionId: "txn_9",
      returnId: "ret_1",
    });
    expect(creditOf({ ...pending, creditLbp: "lots" })?.amountLbp).toBeNull();
    expect(creditOf({ ...pending, refundAmountUsd: "-3" })).toBeNull();
    expect(creditOf({ ...pending, refundAmountUsd: "1e9" })).toBeNull();
    expect(creditOf(null)).toBeNull();
  });
});
