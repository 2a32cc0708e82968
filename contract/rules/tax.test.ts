import { describe, expect, it } from "vitest";
import { type TaxRequest, type TaxRuleset, determineTax, saleTaxClass, singleVatRate } from "./tax.js";

const ruleset: TaxRuleset = {
  jurisdiction: "LB",
  rates: [
    { taxKind: "vat", taxClassCode: "STANDARD", rate: "0.11", rateId: "r-std", effectiveFrom: "2020-01-01" },
    { taxKind: "vat", taxClassCode: "REDUCED", rate: "0.05", rateId: "r-red", effectiveFrom: "2026-01-01" },
  ],
  outOfScopeClasses: ["GIFT"],
  exemptClasses: ["BREAD"],
  zeroRatedClasses: ["EXPORT"],
  asOf: "2025-06-01",
};
const request: TaxRequest = {
  taxPointDate: "2025-06-15T10:00:00Z",
  jurisdiction: "LB",
  direction: "output",
  exchangeRateUsdToLbp: "89500.0000",
};

describe("tax of a sale rung offline", () => {
  it("takes the tax out of a price that includes it, in dollars", () => {
    const result = determineTax(request, [{ lineRef: "sale", amountUsd: "11.10" }], ruleset);
    expect(result.components).toHaveLength(1);
    expect(result.components[0]).toMatchObject({
      rate: "0.11",
      baseUsd: "10.00",
      taxUsd: "1.10",
      baseLbp: "895000.00",
      taxLbp: "98450.00",
      rateId: "r-std",
      exemptionReason: null,
    });
    expect(result).toMatchObject({
      totalNetUsd: "10.00",
      totalTaxUsd: "1.10",
      totalGrossUsd: "11.10",
      zeroRatedOrExempt: false,
      totalExciseUsd: "0.00",
    });
    expect(singleVatRate(result)).toBe("0.11");
  });

  it("works a lira amount in lira, then the dollar tax from the lira tax", () => {
    const result = determineTax(request, [{ lineRef: "sale", amountUsd: "12.40", amountLbp: "1110000" }], ruleset);
    // 110,000 lira at 89,500 is 1.2290… dollars.
    expect(result.components[0]).toMatchObject({ baseLbp: "1000000.00", taxLbp: "110000.00", taxUsd: "1.23", baseUsd: "11.17" });
    expect(() => determineTax(request, [{ lineRef: "sale", amountUsd: "1", amountLbp: "1.5" }], ruleset)).toThrow(
      "Line 'sale' lira amount must be whole lira (1.5)",
    );
  });

  it("adds the tax to prices that exclude it", () => {
    const result = determineTax(
      { ...request, pricesIncludeTax: false },
      [
        { lineRef: "a", amountUsd: "10.005" },
        { lineRef: "b", amountUsd: "1", amountLbp: "100000" },
      ],
      ruleset,
    );
    expect(result.components.map((c) => [c.baseUsd, c.taxUsd, c.baseLbp, c.taxLbp])).toEqual([
      ["10.01", "1.10", "895895.00", "98450.00"],
      ["1", "0.12", "100000.00", "11000.00"],
    ]);
    expect(result.totalGrossUsd).toBe("12.23");
  });

  it("leaves out an out-of-scope line and zero-taxes exempt and zero-rated ones", () => {
    const result = determineTax(
      request,
      [
        { lineRef: "g", amountUsd: "5", taxClassCode: "GIFT" },
        { lineRef: "b", amountUsd: "2", taxClassCode: "BREAD" },
        { lineRef: "e", amountUsd: "3", taxClassCode: "EXPORT" },
      ],
      ruleset,
    );
    expect(result.components.map((c) => [c.lineRef, c.ordinal, c.exemptionReason, c.rate])).toEqual([
      ["b", 1, "exempt", "0.000000"],
      ["e", 2, "zero_rated", "0.000000"],
    ]);
    expect(result).toMatchObject({ totalNetUsd: "5.00", totalTaxUsd: "0.00", zeroRatedOrExempt: true });
  });

  it("has a seller outside VAT make only untaxed components", () => {
    const result = determineTax(request, [{ lineRef: "s", amountUsd: "11.10", taxClassCode: "GIFT" }], {
      ...ruleset,
      sellerVatRegistered: false,
    });
    expect(result.components[0]).toMatchObject({
      exemptionReason: "out_of_scope",
      baseUsd: "11.10",
      taxUsd: "0.00",
      baseLbp: "993450.00",
      rateId: null,
    });
    expect(result.zeroRatedOrExempt).toBe(true);
    expect(result.sellerVatRegistered).toBe(false);
  });

  it("uses the standard rate for a class without its own rate in force", () => {
    const result = determineTax(request, [{ lineRef: "r", amountUsd: "11.10", taxClassCode: "REDUCED" }], ruleset);
    expect(result.components[0]!.rateId).toBe("r-std");
    const noStandard = { ...ruleset, rates: ruleset.rates.slice(1) };
    expect(() => determineTax(request, [{ lineRef: "r", amountUsd: "1", taxClassCode: "REDUCED" }], noStandard)).toThrow(
      "No effective VAT rate for tax class 'REDUCED' in jurisdiction 'LB' as of 2025-06-15",
    );
  });

  it("tells classes apart without regard to case, as a snapshot that keys them in lower case", () => {
    const lower: TaxRuleset = {
      ...ruleset,
      rates: [{ taxKind: "vat", taxClassCode: "standard", rate: "0.11", rateId: "r-std", effectiveFrom: "2020-01-01" }],
      exemptClasses: ["exempt"],
      outOfScopeClasses: ["gift"],
    };
    const result = determineTax(
      request,
      [
        { lineRef: "juice", amountUsd: "3.33", taxClassCode: "STANDARD" },
        { lineRef: "laban", amountUsd: "7.77", taxClassCode: "Exempt" },
        { lineRef: "card", amountUsd: "5", taxClassCode: "GIFT" },
        { lineRef: "water", amountUsd: "1.11" },
      ],
      lower,
    );
    expect(result.components.map((c) => [c.lineRef, c.rate, c.taxUsd, c.exemptionReason])).toEqual([
      ["juice", "0.11", "0.33", null],
      ["laban", "0.000000", "0.00", "exempt"],
      ["water", "0.11", "0.11", null],
    ]);
  });

  it("refuses a bad rate and determines nothing for an external tax source", () => {
    for (const rate of ["0", "abc", "-1"]) {
      expect(() => determineTax({ ...request, exchangeRateUsdToLbp: rate }, [], ruleset)).toThrow(
        `Invalid exchange rate for tax determination: '${rate}'`,
      );
    }
    const external = determineTax({ ...request, taxSource: "external" }, [{ lineRef: "s", amountUsd: "5" }], ruleset);
    expect(external).toMatchObject({ components: [], totalNetUsd: "0.00", zeroRatedOrExempt: true });
    try {
      determineTax({ ...request, exchangeRateUsdToLbp: "0" }, [], ruleset);
    } catch (error) {
      expect((error as { code: string }).code).toBe("VALIDATION_ERROR");
    }
  });

  it("finds a sale's class from its variants", () => {
    const snapshot = { taxClasses: { a: "BREAD", b: "BREAD", c: "GIFT" } };
    expect(saleTaxClass(snapshot, ["a", "b"])).toEqual({ taxClass: "BREAD", mixed: false });
    expect(saleTaxClass(snapshot, ["a", "c"])).toEqual({ taxClass: "STANDARD", mixed: true });
    expect(saleTaxClass(snapshot, [])).toEqual({ taxClass: "STANDARD", mixed: false });
    expect(saleTaxClass(snapshot, ["zz"])).toEqual({ taxClass: "STANDARD", mixed: false });
  });
});
