import { describe, expect, it } from "vitest";
import { dollarDrawerRows, liraDrawerRows } from "./drawer";
import {
  LIRA_NOTES,
  canConfirmClose,
  canReviewCount,
  closeDifference,
  countedAmount,
  discrepancyStanding,
  liraDifferenceStanding,
  noteTableTotal,
  typedTotalGiven,
  varianceAsks,
} from "./shift";

describe("counting the drawer", () => {
  it("adds the note table, counting bad counts as none", () => {
    const rows = [
      { value: 100, count: "3" },
      { value: 20, count: "-2" },
      { value: 5, count: "1.5" },
      { value: "0.25", count: "7" },
      { value: 1, count: "" },
    ];
    expect(noteTableTotal(rows)).toBe("301.75");
    expect(countedAmount("notes", "999", rows)).toBe("301.75");
    expect(countedAmount("total", "abc", rows)).toBe("0");
    expect(countedAmount("total", " 412.50 ", rows)).toBe("412.50");
    expect(noteTableTotal(LIRA_NOTES.map((value) => ({ value, count: "2" })))).toBe("372000");
    expect([typedTotalGiven(""), typedTotalGiven("0"), typedTotalGiven("-1")]).toEqual([false, true, false]);
  });

  it("goes on to the summary only with nothing unsent and the counts given", () => {
    const ready = { unsent: 0, summary: "failed" as const, dollarCountGiven: true, liraApart: true, liraCountGiven: true };
    expect(canReviewCount(ready)).toBe(true);
    expect(canReviewCount({ ...ready, unsent: 2 })).toBe(false);
    expect(canReviewCount({ ...ready, summary: "loading" })).toBe(false);
    expect(canReviewCount({ ...ready, liraCountGiven: false })).toBe(false);
    expect(canReviewCount({ ...ready, liraApart: false, liraCountGiven: false })).toBe(true);
  });
});

describe("the difference at close", () => {
  it.each([
    ["500.00", "499.20", "0.80", "ok"],
    ["500.00", "498.90", "1.10", "over"],
    ["497.00", "498.90", "-1.90", "short"],
  ])("counted %s against %s is %s, %s", (counted, expected, difference, standing) => {
    const result = closeDifference(counted, expected, null, null, 89500);
    expect(result.differenceUsd).toBe(difference);
    expect(discrepancyStanding(result.differenceUsd)).toBe(standing);
  });

  it("combines the lira difference at the rate and asks for a reason and a PIN over the threshold", () => {
    const result = closeDifference(485, 500, 1_100_000, 2_000_000, 89500);
    expect(result).toEqual({ differenceUsd: "-15", differenceLbp: "-900000", combinedVariance: "25.06" });
    expect(varianceAsks(result.combinedVariance, 20)).toEqual({ reasonField: true, approvalNeeded: true });
    expect(closeDifference(485, 500, 1_100_000, 2_000_000, null).combinedVariance).toBe("15");
  });

  it.each([
    ["dollars only, over", 520, 500, null, null, "20", "20", false],
    ["dollars only, short", 479.99, 500, null, null, "-20.01", "20.01", true],
    ["lira only, short", 500, 500, 0, 1_790_000, "0", "20.00", false],
    ["lira only, over", 500, 500, 3_700_000, 1_790_000, "0", "21.34", true],
    ["both, pulling apart", 510, 500, 895_000, 1_790_000, "10", "20.00", false],
    ["both, short", 485, 500, 1_100_000, 2_000_000, "-15", "25.06", true],
  ])("%s: the combined variance against a threshold of 20", (_, usd, expectedUsd, lbp, expectedLbp, differenceUsd, combined, approval) => {
    const result = closeDifference(usd, expectedUsd, lbp, expectedLbp, 89500);
    expect([result.differenceUsd, result.combinedVariance]).toEqual([differenceUsd, combined]);
    expect(varianceAsks(result.combinedVariance, 20).approvalNeeded).toBe(approval);
  });

  it.each([
    ["0.004", null, false, false],
    ["0.005", null, true, false],
    ["20.004", 20, true, false],
    ["20.005", 20, true, true],
  ] as const)("a variance of %s with threshold %s: reason %s, approval %s", (variance, threshold, reasonField, approvalNeeded) => {
    expect(varianceAsks(variance, threshold)).toEqual({ reasonField, approvalNeeded });
  });

  it("confirms the close when the approval it needs is filled in", () => {
    const facts = {
      unsent: 0,
      summaryRefused: false,
      thresholdSet: true,
      summaryLoaded: true,
      approvalNeeded: true,
      reason: "note torn",
      pin: "1234",
    };
    expect(canConfirmClose(facts)).toBe(true);
    expect(canConfirmClose({ ...facts, pin: " " })).toBe(false);
    expect(canConfirmClose({ ...facts, summaryLoaded: false })).toBe(false);
    expect(canConfirmClose({ ...facts, summaryLoaded: false, summaryRefused: true, pin: "" })).toBe(true);
    expect(canConfirmClose({ ...facts, unsent: 1 })).toBe(false);
  });

  it("marks a lira difference OK only at zero", () => {
    expect(liraDifferenceStanding(0)).toEqual({ ok: true });
    expect(liraDifferenceStanding("-5000")).toEqual({ ok: false, sign: "−", amount: "5000" });
  });
});

describe("drawer rows", () => {
  it("shows a negative cash sales figure as a minus row", () => {
    expect(dollarDrawerRows({ openingCash: 100, drawerCashSalesUsd: -5 })).toEqual([
      { key: "openingCash", amount: "100", sign: "" },
      { key: "cashSales", amount: "5", sign: "-" },
    ]);
  });

  it("splits cash on delivery by the drivers' hand-ins", () => {
    const rows = dollarDrawerRows({
      openingCash: 0,
      drawerCashSalesUsd: 0,
      codCollectedUsd: 100,
      handInsCodUsd: 60,
      handInsFeesUsd: 5,
      cashRefundsUsd: "2.50",
      liraAtRateUsd: 0,
    });
    expect(rows.map((r) => [r.key, r.amount, r.sign])).toEqual([
      ["openingCash", "0", ""],
      ["cashSales", "0", "+"],
      ["codCollected", "45.00", "+"],
      ["driverHandIns", "60", "+"],
      ["driverFeesKept", "5", "-"],
      ["cashRefunds", "2.50", "-"],
    ]);
    expect(dollarDrawerRows({ codCollectedUsd: 100, handInsCodUsd: 60 }).map((r) => r.key)).toEqual([
      "openingCash",
      "cashSales",
      "codCollected",
    ]);
  });

  it("lists lira rows only when not zero", () => {
    expect(liraDrawerRows({ openingLbp: 0, cashSalesLbp: 500000, cashDropsLbp: 100000 })).toEqual([
      { key: "cashSales", amount: "500000", sign: "+" },
      { key: "cashDrops", amount: "100000", sign: "-" },
    ]);
  });
});
