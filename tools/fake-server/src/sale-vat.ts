// The VAT a sale holds, as the product's server books it: each line under its
// product's tax class by the business's tax rules, the same rules the sale
// snapshot hands a till for selling offline. The arithmetic is the rule the
// page works the VAT by (contract/rules), so a receipt printed online, one
// printed offline and the shift's figures agree to the cent.
import type { Cart, TaxRuleset } from "../../../contract/server.js";
import type { DemoCatalogue, DemoProduct } from "./catalogue.js";
import { toCents } from "./money.js";
import { determineTax } from "../../../contract/rules/tax.js";

/** Basic food is VAT-exempt in Lebanon; everything else bears the standard 11 %. */
const exemptDepartments = new Set(["fruit-veg", "butcher", "bakery", "pantry", "dairy"]);

export const taxClassOf = (product: Pick<DemoProduct, "categoryKey">): "exempt" | "standard" =>
  exemptDepartments.has(product.categoryKey) ? "exempt" : "standard";

/** The demo business's tax rules: Lebanese VAT, prices including it, the seller registered. */
export function taxRuleset(asOfMs: number): TaxRuleset {
  return {
    jurisdiction: "LB",
    rates: [{ taxKind: "vat", taxClassCode: "standard", rate: "0.11", rateId: "vat_lb_standard", effectiveFrom: "2012-02-01" }],
    outOfScopeClasses: [],
    exemptClasses: ["exempt"],
    zeroRatedClasses: [],
    pricesIncludeTax: true,
    sellerVatRegistered: true,
    asOfMs,
  };
}

export interface SaleVat {
  taxCents: number;
  taxLbp: number;
  /** The one rate every taxed line bore, in percent ("11"); null when none or several. */
  ratePercent: string | null;
}

/** The VAT in a priced cart's lines, each by its product's class, at the instant of the sale. */
export function saleVat(record: Cart, catalogue: Pick<DemoCatalogue, "byVariantId">, at: Date): SaleVat {
  const classOf = (variantId: string) => {
    const hit = catalogue.byVariantId.get(variantId);
    return hit ? taxClassOf(hit.product) : "standard";
  };
  const ruleset = taxRuleset(at.getTime());
  const determination = determineTax(
    {
      taxPointDate: at.toISOString(),
      jurisdiction: ruleset.jurisdiction,
      direction: "output",
      exchangeRateUsdToLbp: String(record.exchangeRateUsdToLbp),
    },
    record.items.map((item, index) => ({
      lineRef: String(index + 1),
      amountUsd: ((Math.round(toCents(item.unitPriceUsd) * item.quantity) - toCents(item.discountAmount)) / 100).toFixed(2),
      taxClassCode: classOf(item.variantId),
    })),
    { ...ruleset, asOf: at.toISOString().slice(0, 10) },
  );
  const taxed = new Set(determination.components.filter((c) => toCents(c.taxUsd) !== 0).map((c) => c.rate));
  const rate = taxed.size === 1 ? Number([...taxed][0]) : null;
  return {
    taxCents: toCents(determination.totalTaxUsd),
    taxLbp: Math.round(Number(determination.totalTaxLbp)),
    ratePercent: rate === null ? null : String(Number((rate * 100).toFixed(4))),
  };
}
