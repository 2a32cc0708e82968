import { describe, expect, it } from "vitest";
import { type ExchangeCredit, ClientRequestIds, planPayment } from "../../domain/till-core";
import { type CashRoundingConfig } from "../../../../contract/rules/cash-rounding";
import { type PaymentFactsForDraft, type PaymentInputs, newSplitLeg, paymentDraft } from "./payment-draft";
import { storedRequestIds } from "./request-ids";

const ROUNDING: CashRoundingConfig = {
  rules: { USD: { step: "0.01", mode: "nearest" }, LBP: { step: "5000", mode: "nearest" } },
  tenders: "cash",
};
const RATE = 89_500;

function factsFor(totalUsd: string, more: Partial<PaymentFactsForDraft> & { credit?: ExchangeCredit } = {}): PaymentFactsForDraft {
  const totalLbp = String(Math.round(Number(totalUsd) * RATE));
  const plan = planPayment({
    totalUsd: Number(totalUsd),
    totalLbp: Number(totalLbp),
    exchangeRate: RATE,
    exchangeCredit: more.credit ?? null,
    liraOffered: true,
    config: ROUNDING,
  });
  return {
    plan,
    language: "en",
    config: ROUNDING,
    totalUsd,
    totalLbp,
    liraOffered: true,
    customerId: null,
    delivery: false,
    orderType: null,
    exchangeReturnId: null,
    serials: [],
    serialsComplete: true,
    roundingFetching: false,
    reachable: true,
    cartChangePending: false,
    paymentInFlight: false,
    ...more,
  };
}

const cash: PaymentInputs = { method: "cash", payCurrency: "USD", changeCurrency: null, tendered: "", split: false, legs: [], paidNow: "" };

describe("the request a payment sends", () => {
  it("pays dollars with change in lira through the settlement path", () => {
    const draft = paymentDraft(factsFor("13.50"), { ...cash, tendered: "20", changeCurrency: "LBP" });
    expect(draft.block).toBeNull();
    expect(draft.path).toBe("tender");
    // 6.50 at 89,500 is 581,750 lira, rounded to the shop's 5,000 with ties up.
    expect(draft.change).toEqual({ currency: "LBP", amount: "580000" });
    expect(draft.request).toMatchObject({
      paymentMethod: "cash",
      expectedCartTotalUsd: "13.50",
      payments: [{ method: "cash", currency: "USD", amountNative: "20", changeCurrency: "LBP" }],
      cashRounding: ROUNDING,
    });
  });

  it("sends a plain cash sale with the due as tendered when nothing was typed, and the typed amount otherwise", () => {
    expect(paymentDraft(factsFor("13.50"), cash).request).toEqual({
      paymentMethod: "cash",
      amountTendered: 13.5,
      expectedCartTotalUsd: "13.50",
    });
    const typed = paymentDraft(factsFor("13.50"), { ...cash, tendered: "15" });
    expect([typed.path, typed.request.amountTendered, typed.change]).toEqual(["plain", 15, { currency: "USD", amount: "1.50" }]);
  });

  it("turns an account sale with a part paid now into legs, or into cash when all of it was paid", () => {
    const account: PaymentInputs = { ...cash, method: "cod" };
    const facts = factsFor("50.00", { customerId: "cus_nour" });
    const part = paymentDraft(facts, { ...account, paidNow: "20" });
    expect(part.path).toBe("legs");
    expect(part.request.payments).toEqual([
      { method: "cash", amountUsd: 20, amountTendered: 20 },
      { method: "cod", amountUsd: 30 },
    ]);
    expect(part.request.customerId).toBe("cus_nour");
    const all = paymentDraft(facts, { ...account, paidNow: "50" });
    expect(all.request).toMatchObject({ paymentMethod: "cash", amountTendered: 50 });
    expect(all.request.payments).toBeUndefined();
    expect(paymentDraft(facts, account).request).toMatchObject({ paymentMethod: "cod" });
    expect(paymentDraft(factsFor("50.00"), account).block).toBe("customer");
  });

  it("settles an exchange whose credit covers everything with no tender at all", () => {
    const draft = paymentDraft(factsFor("20.00", { credit: { amount: 25 }, exchangeReturnId: "ret_1" }), { ...cash, tendered: "5" });
    expect(draft.block).toBeNull();
    expect(draft.request).toEqual({
      paymentMethod: "cash",
      expectedCartTotalUsd: "20.00",
      exchangeCreditUsd: 25,
      exchangeReturnId: "ret_1",
    });
  });

  it("sends a split of card dollars and lira cash as legs with their currencies", () => {
    const facts = factsFor("30.00");
    const card = newSplitLeg(facts.plan, { method: "card", currency: "USD", amount: "10", tendered: "" }, "30.00");
    const lira = newSplitLeg(facts.plan, { method: "cash", currency: "LBP", amount: "1790000", tendered: "" }, null);
    const draft = paymentDraft(facts, { ...cash, split: true, legs: [card, lira] });
    expect(draft.splitComplete).toBe(true);
    expect(draft.block).toBeNull();
    expect(draft.request.payments).toEqual([
      { method: "card", amountUsd: 10, currency: "USD", amountNative: "10.00" },
      { method: "cash", amountUsd: 20, currency: "LBP", amountNative: "1790000" },
    ]);
    expect(draft.request.cashRounding).toEqual(ROUNDING);
    const short = paymentDraft(facts, { ...cash, split: true, legs: [card] });
    expect([short.splitComplete, short.block]).toEqual([false, "split"]);
  });
});

describe("the cash legs of a split with lira", () => {
  const facts = factsFor("40.60");
  const lira = (amount: string) => newSplitLeg(facts.plan, { method: "cash", currency: "LBP", amount, tendered: "" }, null);
  const dollars = (amount: string, tendered: string) =>
    newSplitLeg(facts.plan, { method: "cash", currency: "USD", amount, tendered }, "40.60");

  it("settles the last dollar leg's cash as handed over, with its change shown and sent", () => {
    const draft = paymentDraft(facts, { ...cash, split: true, legs: [lira("1000000"), dollars("29.43", "50")] });
    expect([draft.splitComplete, draft.block, draft.lastDue]).toEqual([true, null, null]);
    expect(draft.legChanges).toEqual([null, { currency: "USD", amount: "20.57" }]);
    expect(draft.request.payments).toEqual([
      { method: "cash", amountUsd: 11.17, currency: "LBP", amountNative: "1000000" },
      { method: "cash", amountUsd: 29.43, currency: "USD", amountNative: "50.00", amountTendered: 50 },
    ]);
  });

  it("keeps an earlier dollar leg's tender and change without taking it for the last leg", () => {
    const first = paymentDraft(facts, { ...cash, split: true, legs: [dollars("20", "50")] });
    expect(first.splitComplete).toBe(false);
    const draft = paymentDraft(facts, { ...cash, split: true, legs: [dollars("20", "50"), lira("1845000")] });
    expect(draft.splitComplete).toBe(true);
    expect(draft.legChanges[0]).toEqual({ currency: "USD", amount: "30.00" });
    expect(draft.request.payments?.[0]).toEqual({
      method: "cash",
      amountUsd: 20,
      currency: "USD",
      amountNative: "20.00",
      amountTendered: 50,
    });
  });

  it("says what the last leg must be only once the legs cover the due", () => {
    const partial = paymentDraft(facts, { ...cash, split: true, legs: [lira("1000000")] });
    expect([partial.splitComplete, partial.lastDue]).toEqual([false, null]);
    const card = newSplitLeg(facts.plan, { method: "card", currency: "USD", amount: "30", tendered: "" }, "40.60");
    const short = paymentDraft(facts, { ...cash, split: true, legs: [card, lira("948700")] });
    expect([short.splitComplete, short.lastDue]).toEqual([false, { currency: "LBP", amount: "950000" }]);
  });
});

describe("a tender the dialog refuses", () => {
  it.each([
    ["abc", "invalid"],
    ["-5", "invalid"],
    ["12.345", "invalid"],
    ["10", "short"],
    ["99999999", "tooLarge"],
  ] as const)("%s is %s and blocks completing", (tendered, error) => {
    const draft = paymentDraft(factsFor("13.50"), { ...cash, tendered });
    expect(draft.tenderError).toBe(error);
    expect(draft.block).toBe("tender");
  });

  it("reads a comma as the decimal mark only in French, and never drops it", () => {
    const english = paymentDraft(factsFor("10.00"), { ...cash, tendered: "12,50" });
    expect([english.tenderError, english.block, english.change]).toEqual(["invalid", "tender", null]);
    const french = paymentDraft(factsFor("10.00", { language: "fr" }), { ...cash, tendered: "12,50" });
    expect([french.tenderError, french.block, french.change]).toEqual([null, null, { currency: "USD", amount: "2.50" }]);
    expect(french.request.amountTendered).toBe(12.5);
    const grouped = paymentDraft(factsFor("1000.00"), { ...cash, tendered: "1,250" });
    expect([grouped.tenderError, grouped.request.amountTendered]).toEqual([null, 1250]);
    const lira = paymentDraft(factsFor("10.00"), { ...cash, payCurrency: "LBP", tendered: "1,000,000" });
    expect([lira.tenderError, lira.preview?.tenderedNative]).toEqual([null, "1000000"]);
  });

  it("holds the payment while the cart is still changing or one is on its way", () => {
    expect(paymentDraft(factsFor("13.50", { cartChangePending: true }), cash).block).toBe("cartPending");
    expect(paymentDraft(factsFor("13.50", { paymentInFlight: true }), cash).block).toBe("inFlight");
  });
});

describe("the request id of a cart", () => {
  function memoryStorage(): Storage {
    const items = new Map<string, string>();
    return {
      getItem: (k) => items.get(k) ?? null,
      setItem: (k, v) => void items.set(k, v),
      removeItem: (k) => void items.delete(k),
      clear: () => items.clear(),
      key: () => null,
      get length() {
        return items.size;
      },
    };
  }

  it("outlives a reload of the page and is forgotten only once the payment succeeded", () => {
    const storage = memoryStorage();
    let n = 0;
    const newId = () => `id-${++n}`;
    const before = new ClientRequestIds(
      newId,
      storedRequestIds(() => storage),
    );
    const first = before.forCart("cart_a");
    expect(before.forCart("cart_a")).toBe(first);
    const afterReload = new ClientRequestIds(
      newId,
      storedRequestIds(() => storage),
    );
    expect(afterReload.forCart("cart_a")).toBe(first);
    expect(afterReload.forCart("cart_b")).not.toBe(first);
    afterReload.paymentSucceeded("cart_a");
    expect(afterReload.forCart("cart_a")).not.toBe(first);
    expect(afterReload.forCart("cart_b")).toBe("id-2");
  });

  it("keeps the id for the page's life when the storage refuses it", () => {
    const broken = memoryStorage();
    broken.setItem = () => {
      throw new Error("quota");
    };
    const ids = new ClientRequestIds(
      () => crypto.randomUUID(),
      storedRequestIds(() => broken),
    );
    expect(ids.forCart("cart_a")).toBe(ids.forCart("cart_a"));
  });
});
