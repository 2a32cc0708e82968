import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { DEFAULT_CASH_ROUNDING } from "../../../../contract/rules/cash-rounding";
import {
  type PaymentLeg,
  codLegInLira,
  liraQuickAmounts,
  liraSettlementOrLastDue,
  remainingLira,
  settleLiraPayment,
  settlePayment,
  settlementOrLastDue,
} from "../../../../contract/rules/settlement";
import { needsSettlementPath, previewTender } from "./tender-preview";

const RATE = "89500.0000";
const cash = (currency: "USD" | "LBP", amountNative: string): PaymentLeg => ({ method: "cash", currency, amountNative });
const card = (currency: "USD" | "LBP", amountNative: string): PaymentLeg => ({ method: "card", currency, amountNative });
const cod = (currency: "USD" | "LBP", amountNative: string): PaymentLeg => ({ method: "cod", currency, amountNative });

describe("settling a dollar sale", () => {
  it("gives change in lira for dollars handed over, rounded for the shop with ties up", () => {
    const settled = settlePayment("12.34", RATE, [cash("USD", "20")], DEFAULT_CASH_ROUNDING, "LBP");
    expect(settled).toEqual({
      legs: [{ amountUsd: "12.35", keptNative: "20" }],
      change: { currency: "LBP", amountNative: "685000", amountUsd: "7.65" },
      roundingUsd: "0.01",
    });
  });

  it("gives change in the tender's own currency out of the excess", () => {
    const settled = settlePayment("12.34", RATE, [cash("USD", "20.00")], DEFAULT_CASH_ROUNDING);
    expect(settled.change).toEqual({ currency: "USD", amountNative: "7.66", amountUsd: "7.66" });
    expect(settled.legs).toEqual([{ amountUsd: "12.34", keptNative: "12.34" }]);
  });

  it("takes lira cash for a dollar due at the shop's rounded amount", () => {
    const settled = settlePayment("10.03", RATE, [cash("LBP", "900000")], DEFAULT_CASH_ROUNDING);
    expect(settled).toEqual({ legs: [{ amountUsd: "10.06", keptNative: "900000" }], change: null, roundingUsd: "0.03" });
  });

  it("accepts a last cash leg of zero when the rounding leaves nothing to pay", () => {
    const settled = settlePayment("10.01", RATE, [cash("USD", "10.00"), cash("LBP", "0")], DEFAULT_CASH_ROUNDING);
    expect(settled.legs.map((leg) => leg.amountUsd)).toEqual(["10.00", "0.00"]);
    expect(settled.roundingUsd).toBe("-0.01");
  });

  it.each([
    [[], "A payment needs at least one leg"],
    [[cash("USD", "10"), cash("USD", "5")], "The payments before the last one already cover the sale"],
    [[card("USD", "0"), cash("USD", "10")], "Payment 1 must be more than zero"],
    [[card("USD", "5"), card("USD", "0")], "Payment 2 must be more than zero"],
    [[card("USD", "11")], "The last payment must be 10.00 USD: what remains, rounded by the shop's rule"],
    [[cash("LBP", "890000")], "The last payment must be 895000 LBP: what remains, rounded by the shop's rule"],
  ])("refuses %j", (legs, message) => {
    expect(() => settlePayment("10.00", RATE, legs, DEFAULT_CASH_ROUNDING)).toThrow(message);
  });

  it("says what the last leg must be when the legs do not settle", () => {
    const tried = settlementOrLastDue("10.03", RATE, [card("USD", "5"), cash("LBP", "445000")], DEFAULT_CASH_ROUNDING);
    expect(tried.settlement).toBeNull();
    // 5.03 is 450,185 lira, rounded to the nearest 5,000.
    expect(tried.lastDue).toEqual({ currency: "LBP", amount: "450000" });
    expect(settlementOrLastDue("10", RATE, [cash("USD", "10")], DEFAULT_CASH_ROUNDING).settlement).not.toBeNull();
  });
});

describe("settling a lira sale", () => {
  it("settles lira cash and a card in dollars for the rest, truncated to the cent", () => {
    const settled = settleLiraPayment("1000000", RATE, [cash("LBP", "500000"), card("USD", "5.58")], DEFAULT_CASH_ROUNDING);
    expect(settled).toMatchObject({
      legs: [
        { amountUsd: "5.59", keptNative: "500000" },
        { amountUsd: "5.58", keptNative: "5.58" },
      ],
      saleLbp: "999410",
      legsLbp: ["500000", "499410"],
      saleUsd: "11.17",
      dueValueUsd: "11.17",
      roundingUsd: "0.00",
      change: null,
    });
  });

  it("rounds lira cash for the shop and gives lira change", () => {
    const settled = settleLiraPayment("2502500", RATE, [cash("LBP", "3000000")], DEFAULT_CASH_ROUNDING);
    expect(settled.change).toEqual({ currency: "LBP", amountNative: "500000", amountUsd: "5.59" });
    expect(settled).toMatchObject({
      saleLbp: "2500000",
      legsLbp: ["2500000"],
      saleUsd: "27.93",
      dueValueUsd: "27.96",
      roundingUsd: "-0.03",
    });
  });

  it.each([
    [[cash("LBP", "1000000"), card("USD", "1")], "The payments before the last one already cover the sale"],
    [[cash("LBP", "999999"), card("USD", "0.01")], "What remains is less than a cent: the payments before the last one cover the sale"],
    [[card("LBP", "999999")], "The last payment must be 1000000 LBP: what remains, rounded by the shop's rule"],
  ])("refuses %j", (legs, message) => {
    expect(() => settleLiraPayment("1000000", RATE, legs, DEFAULT_CASH_ROUNDING)).toThrow(message);
  });

  it("refuses a due that is not whole lira above zero, and a rate of zero", () => {
    expect(() => settleLiraPayment("1000.5", RATE, [cash("LBP", "1000")], DEFAULT_CASH_ROUNDING)).toThrow(
      "What is due must be whole lira, more than zero (1000.5)",
    );
    expect(() => settleLiraPayment("0", RATE, [cash("LBP", "1000")], DEFAULT_CASH_ROUNDING)).toThrow("more than zero (0)");
    expect(() => settleLiraPayment("1000", "0", [cash("LBP", "1000")], DEFAULT_CASH_ROUNDING)).toThrow(
      "The exchange rate must be more than zero (0)",
    );
  });

  it("keeps an on-account remainder of a lira sale in lira", () => {
    const legs = [cash("LBP", "500000"), cod("USD", "5.58")];
    expect(remainingLira("1000000", RATE, legs.slice(0, 1))).toBe("500000.0000000000");
    expect(codLegInLira("1000000", RATE, legs)).toEqual([cash("LBP", "500000"), cod("LBP", "500000")]);
    expect(codLegInLira("1000000", RATE, [cash("LBP", "500000"), cod("USD", "5.00")])[1]!.currency).toBe("USD");
    const settled = settleLiraPayment("1000000", RATE, codLegInLira("1000000", RATE, legs), DEFAULT_CASH_ROUNDING);
    expect(settled.legs[1]).toEqual({ amountUsd: "5.58", keptNative: "500000" });
    expect(settled.saleLbp).toBe("1000000");
  });

  it("says what the last lira leg must be", () => {
    const tried = liraSettlementOrLastDue("2502500", RATE, [card("USD", "10"), cash("LBP", "1000")], DEFAULT_CASH_ROUNDING);
    // 1,607,500 lira remain: an exact half step, which goes down.
    expect(tried.lastDue).toEqual({ currency: "LBP", amount: "1605000" });
  });

  // Lira sales of up to four legs in both currencies and every method: the
  // lira per leg always adds up to the lira collected and the cents per leg
  // to the dollars collected, whatever the rounding did.
  it("always adds its legs up to the sale, in lira and in cents", () => {
    const leg = fc.record({
      method: fc.constantFrom<"cash" | "card" | "cod">("cash", "card", "cod"),
      currency: fc.constantFrom<"USD" | "LBP">("USD", "LBP"),
      share: fc.integer({ min: 1, max: 40 }),
    });
    fc.assert(
      fc.property(
        fc.integer({ min: 1000, max: 50_000_000 }),
        fc.integer({ min: 1, max: 150_000 }),
        fc.array(leg, { minLength: 1, maxLength: 4 }),
        (due, rateWhole, specs) => {
          const rate = `${rateWhole}.0000`;
          const legs: PaymentLeg[] = specs.slice(0, -1).map((s) => {
            const part = Math.max(1, Math.floor((due * s.share) / 200));
            return s.currency === "LBP"
              ? { ...s, amountNative: String(part) }
              : { ...s, amountNative: (Math.max(1, Math.floor((part * 100) / rateWhole)) / 100).toFixed(2) };
          });
          const last = specs[specs.length - 1]!;
          const tried = liraSettlementOrLastDue(String(due), rate, [...legs, { ...last, amountNative: "1" }], DEFAULT_CASH_ROUNDING);
          if (!tried.lastDue || Number(tried.lastDue.amount) <= 0) return;
          const settled = settleLiraPayment(
            String(due),
            rate,
            [...legs, { ...last, amountNative: tried.lastDue.amount }],
            DEFAULT_CASH_ROUNDING,
          );
          const lbp = settled.legsLbp.reduce((sum, x) => sum + BigInt(x), 0n);
          const cents = settled.legs.reduce((sum, x) => sum + BigInt(x.amountUsd.replace(".", "")), 0n);
          expect(lbp.toString()).toBe(settled.saleLbp);
          expect(cents).toBe(BigInt(settled.saleUsd.replace(".", "")));
          expect(BigInt(settled.saleUsd.replace(".", "")) - BigInt(settled.dueValueUsd.replace(".", ""))).toBe(
            BigInt(settled.roundingUsd.replace(".", "")),
          );
        },
      ),
      { numRuns: 400 },
    );
  });
});

describe("previewing one tender", () => {
  const base = { rate: 89500, changeCurrency: "LBP" as const, config: DEFAULT_CASH_ROUNDING };

  it("previews lira cash for a dollar sale with the amount it was rounded from", () => {
    const preview = previewTender({ ...base, dueUsd: 10.03, payCurrency: "LBP", tendered: "" });
    expect(preview).toMatchObject({
      dueNative: "900000",
      exactNative: "897685",
      tenderedNative: "900000",
      change: null,
      saleUsd: "10.06",
      error: null,
    });
    expect(needsSettlementPath(preview, "LBP", "LBP")).toBe(true);
  });

  it("previews dollar cash with lira change", () => {
    const preview = previewTender({ ...base, dueUsd: 12.34, payCurrency: "USD", tendered: "20" });
    expect(preview.change).toEqual({ currency: "LBP", amountNative: "685000", amountUsd: "7.65" });
    expect(preview.saleUsd).toBe("12.35");
    expect(
      needsSettlementPath(
        previewTender({ ...base, changeCurrency: "USD", dueUsd: 12.34, payCurrency: "USD", tendered: "20" }),
        "USD",
        "USD",
      ),
    ).toBe(false);
  });

  it.each([
    ["12.345", "invalid"],
    ["abc", "invalid"],
    ["10", "short"],
    ["1,000,000", null],
  ] as const)("judges the tendered text %j", (tendered, error) => {
    expect(previewTender({ ...base, dueUsd: 10.03, payCurrency: "LBP", tendered }).error).toBe(error);
  });

  it("ignores the tendered text of a card and previews a lira-priced sale", () => {
    expect(previewTender({ ...base, dueUsd: 10, payCurrency: "USD", tendered: "x", method: "card" }).error).toBeNull();
    const preview = previewTender({ ...base, dueLbp: 2502500, payCurrency: "LBP", tendered: "" });
    expect(preview).toMatchObject({ dueNative: "2500000", exactNative: "2502500", saleUsd: "27.93", roundingUsd: "-0.03" });
  });
});

describe("suggested lira notes", () => {
  it.each([
    ["2505000", ["2600000", "3000000"]],
    ["2500000", ["3000000"]],
    ["99999", ["100000", "500000", "1000000"]],
  ])("for a due of %s", (due, notes) => {
    expect(liraQuickAmounts(due)).toEqual(notes);
  });
});
