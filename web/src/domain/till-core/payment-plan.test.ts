import { describe, expect, it } from "vitest";
import { DEFAULT_CASH_ROUNDING } from "../../../../contract/rules/cash-rounding";
import {
  ClientRequestIds,
  type CompletionFacts,
  canAddSplit,
  completionBlock,
  nextLegDue,
  offlineAccountSentenceKey,
  paidNowPlan,
  paymentPath,
  planPayment,
  tenderBeyondCeiling,
  plainSplitComplete,
  splitLegProblem,
  splitNeedsSettlement,
} from "./payment-plan";

const config = DEFAULT_CASH_ROUNDING;

describe("planning a payment", () => {
  it("takes exchange and loyalty credit off a dollar sale, exactly", () => {
    const plan = planPayment({
      totalUsd: 30.3,
      totalLbp: 2711850,
      exchangeRate: 89500,
      exchangeCredit: { amount: 10.1 },
      loyaltyCreditUsd: 0.1,
      liraOffered: true,
      config,
    });
    expect(plan).toMatchObject({ dueUsd: 20.1, amountDueUsd: 20.1, liraMode: false, refund: 0, nothingDue: false });
    // 20.10 dollars at the cart's rate is 1,798,950 lira, shown rounded for cash.
    expect(plan.liraShownDue).toBe(1800000);
  });

  it("owes a refund when the credit exceeds the new items", () => {
    const plan = planPayment({
      totalUsd: 5,
      totalLbp: 447500,
      exchangeRate: 89500,
      exchangeCredit: { amount: 12.5 },
      liraOffered: true,
      config,
    });
    expect(plan).toMatchObject({ dueUsd: 0, refund: 7.5, nothingDue: true });
  });

  it("settles a lira-priced cart in lira, with the credit in lira", () => {
    const plan = planPayment({
      totalUsd: 27.96,
      totalLbp: 2502500,
      exchangeRate: 89500,
      priceCurrency: "LBP",
      exchangeCredit: { amount: 1, amountLbp: 89500 },
      liraOffered: true,
      config,
    });
    expect(plan).toMatchObject({ liraMode: true, liraCredit: 89500, dueLbp: 2413000, amountDueUsd: 26.96, liraShownDue: 2415000 });
  });

  it("takes a credit's dollars at the rate when its lira is null, and leaves lira mode when its lira is unknown", () => {
    const base = { totalUsd: 27.96, totalLbp: 2502500, exchangeRate: 89500, priceCurrency: "LBP" as const, liraOffered: true, config };
    expect(planPayment({ ...base, exchangeCredit: { amount: 1, amountLbp: null } }).liraCredit).toBe(89500);
    const unknown = planPayment({ ...base, exchangeCredit: { amount: 1 } });
    expect(unknown).toMatchObject({ liraCredit: null, dueLbp: 0, liraMode: false, amountDueUsd: 26.96 });
    expect(planPayment({ ...base, liraOffered: false }).liraMode).toBe(false);
  });

  it("derives the rate from the totals when the cart has none", () => {
    expect(planPayment({ totalUsd: 10, totalLbp: 895000, liraOffered: false, config }).rate).toBe(89500);
    expect(planPayment({ totalUsd: 0, totalLbp: 0, liraOffered: false, config }).rate).toBe(0);
  });
});

describe("account sales with a part paid now", () => {
  it.each([
    [
      "20.00",
      {
        kind: "legs",
        legs: [
          { method: "cash", amountUsd: "20.00", amountTendered: "20.00" },
          { method: "cod", amountUsd: "30.00" },
        ],
      },
    ],
    ["50.00", { kind: "cash", amountTendered: "50.00" }],
    ["49.996", { kind: "cash", amountTendered: "50.00" }],
    ["", { kind: "account" }],
  ])("50.00 due with %j paid now", (paid, plan) => {
    expect(paidNowPlan(50, paid)).toEqual(plan);
  });
});

describe("split payments", () => {
  const dollarPlan = planPayment({ totalUsd: 10.03, totalLbp: 897685, exchangeRate: 89500, liraOffered: true, config });
  const liraPlan = planPayment({
    totalUsd: 27.96,
    totalLbp: 2502500,
    exchangeRate: 89500,
    priceCurrency: "LBP",
    liraOffered: true,
    config,
  });

  it("gives the next leg's due in its currency and method", () => {
    const legs = [{ method: "card" as const, currency: "USD" as const, amountNative: "5" }];
    expect(nextLegDue(dollarPlan, legs, "cash", "LBP", config)).toBe("450000");
    expect(nextLegDue(dollarPlan, legs, "card", "USD", config)).toBe("5.03");
    expect(nextLegDue(liraPlan, [{ method: "cash", currency: "LBP", amountNative: "2000000" }], "cash", "LBP", config)).toBe("500000");
    expect(nextLegDue(dollarPlan, [{ method: "card", currency: "USD", amountNative: "10.03" }], "cash", "USD", config)).toBeNull();
  });

  it("refuses a lira leg above what remains and cash tendered below its leg", () => {
    expect(splitLegProblem({ currency: "LBP", method: "cash", amount: "600000" }, "500000")).toEqual({
      key: "payment.split.onlyRemains",
      amount: "500000",
    });
    expect(splitLegProblem({ currency: "USD", method: "cash", amount: "5.00", tendered: "4.99" }, "5.03")).toEqual({
      key: "payment.split.tenderedShort",
    });
    expect(splitLegProblem({ currency: "USD", method: "cash", amount: "5.00", tendered: "" }, "5.03")).toBeNull();
  });

  it("allows adding a leg with an amount, something remaining and a customer for an account leg", () => {
    const facts = {
      amount: "5",
      currency: "USD" as const,
      method: "cash" as const,
      liraMode: false,
      remaining: "10.03",
      remainingDue: "10.03",
      onAccountWithoutCustomer: false,
      problem: null,
    };
    expect(canAddSplit(facts)).toBe(true);
    expect(canAddSplit({ ...facts, amount: "0" })).toBe(false);
    expect(canAddSplit({ ...facts, remaining: "0.01" })).toBe(false);
    expect(canAddSplit({ ...facts, onAccountWithoutCustomer: true })).toBe(false);
    expect(canAddSplit({ ...facts, amount: "0", currency: "LBP", remainingDue: "0" })).toBe(true);
  });

  it("uses the settlement engine when the shop's rounding changes the last leg", () => {
    const usd = (amountNative: string, method: "cash" | "card" = "card") => ({ method, currency: "USD" as const, amountNative });
    expect(splitNeedsSettlement(dollarPlan, [usd("5"), usd("5.03")], config)).toBe(false);
    expect(splitNeedsSettlement(dollarPlan, [usd("5"), { method: "cash", currency: "LBP", amountNative: "450000" }], config)).toBe(true);
    const nickel = { ...config, rules: { ...config.rules, USD: { step: "0.05", mode: "nearest" as const } } };
    expect(splitNeedsSettlement(dollarPlan, [usd("5"), usd("5.05", "cash")], nickel)).toBe(true);
    expect(splitNeedsSettlement(liraPlan, [usd("5")], config)).toBe(true);
    expect([plainSplitComplete(10.03, [5, 5.03]), plainSplitComplete(10.03, [5, 5.02])]).toEqual([true, false]);
  });
});

describe("completing", () => {
  const ready: CompletionFacts = {
    split: false,
    tenderAcceptable: true,
    currencyAcceptable: true,
    splitComplete: false,
    roundingMatters: false,
    roundingFetching: false,
    waitingForRounding: false,
    paymentInFlight: false,
    liraAccountLegsSettle: true,
    accountSaleWithoutCustomer: false,
    cartChangePending: false,
    serialsComplete: true,
  };

  it.each([
    [{}, null],
    [{ cartChangePending: true }, "cartPending"],
    [{ roundingMatters: true, roundingFetching: true }, "rounding"],
    [{ roundingFetching: true }, null],
    [{ split: true, roundingFetching: true, splitComplete: true }, "rounding"],
    [{ split: true }, "split"],
    [{ split: true, splitComplete: true, tenderAcceptable: false }, null],
    [{ tenderAcceptable: false }, "tender"],
    [{ currencyAcceptable: false }, "currency"],
    [{ paymentInFlight: true }, "inFlight"],
    [{ accountSaleWithoutCustomer: true }, "customer"],
    [{ serialsComplete: false }, "serials"],
    [{ liraAccountLegsSettle: false }, "accountLegs"],
  ] as const)("with %j the block is %s", (change, block) => {
    expect(completionBlock({ ...ready, ...change })).toBe(block);
  });

  it("picks the request path", () => {
    const none = { split: false, accountLegsFormed: false, previewWithoutError: false, liraMode: false, previewNeedsSettlement: false };
    expect(paymentPath(none)).toBe("plain");
    expect(paymentPath({ ...none, previewWithoutError: true })).toBe("plain");
    expect(paymentPath({ ...none, previewWithoutError: true, previewNeedsSettlement: true })).toBe("tender");
    expect(paymentPath({ ...none, previewWithoutError: true, liraMode: true })).toBe("tender");
    expect(paymentPath({ ...none, accountLegsFormed: true, previewWithoutError: true, liraMode: true })).toBe("legs");
  });

  it("names the offline account sentence by readiness", () => {
    expect(offlineAccountSentenceKey("bandFull")).toBe("payment.offlineAccount.bandFull");
    expect(offlineAccountSentenceKey("strange")).toBe("payment.offlineAccount.unknown");
    expect(offlineAccountSentenceKey(null)).toBe("payment.offlineAccount.unknown");
  });

  it("keeps one request id per cart until its payment succeeds", () => {
    let n = 0;
    const ids = new ClientRequestIds(() => `id-${++n}`);
    expect([ids.forCart("a"), ids.forCart("a"), ids.forCart("b")]).toEqual(["id-1", "id-1", "id-2"]);
    ids.paymentSucceeded("a");
    expect([ids.forCart("a"), ids.forCart("b")]).toEqual(["id-3", "id-2"]);
  });
});

describe("a tender beyond the lira ceiling", () => {
  it.each([
    ["9999999999", "LBP", 89_500, false],
    ["10000000000", "LBP", 89_500, true],
    ["111731.84", "USD", 89_500, false],
    ["111731.85", "USD", 89_500, true],
    ["1e9", "USD", 89_500, false],
    ["5000000", "USD", 0, false],
  ] as const)("%s %s at %d: %s", (amount, currency, rate, beyond) => {
    expect(tenderBeyondCeiling(amount, currency, rate)).toBe(beyond);
  });
});
