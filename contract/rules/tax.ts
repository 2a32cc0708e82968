// The tax of a sale rung while the server is out of reach, worked out from the
// ruleset cached with the sale snapshot: one component per line by its tax
// class, with net, tax and gross in dollars and lira. Rounded to the cent per
// component, half up, computed exactly.
import { refuse } from "./errors.js";
import { positiveRate, wholeLira } from "./currency.js";
import {
  type Decimal,
  addValues,
  decimalToText,
  divideRounded,
  parseDecimal,
  pow10,
  roundToScale,
  subtractValues,
  sumValues,
  unitsToText,
} from "./decimal.js";

export const STANDARD_TAX_CLASS = "STANDARD";

export interface TaxRate {
  taxKind: string;
  taxClassCode: string;
  rate: string;
  rateId: string;
  effectiveFrom?: string | null;
}

export interface TaxRuleset {
  jurisdiction: string;
  rates: TaxRate[];
  outOfScopeClasses: string[];
  exemptClasses: string[];
  zeroRatedClasses: string[];
  pricesIncludeTax?: boolean | null;
  sellerVatRegistered?: boolean | null;
  asOf: string;
}

export interface TaxRequest {
  /** The sale's time: an ISO 8601 text whose date part is the tax point's day. */
  taxPointDate: string;
  jurisdiction: string;
  direction: "output";
  exchangeRateUsdToLbp: string;
  pricesIncludeTax?: boolean | null;
  sellerVatRegistered?: boolean | null;
  taxSource?: string | null;
}

export interface TaxLine {
  lineRef: string;
  amountUsd: string;
  amountLbp?: string | null;
  taxClassCode?: string | null;
}

export type ExemptionReason = "out_of_scope" | "exempt" | "zero_rated";

export interface TaxComponent {
  lineRef: string;
  ordinal: number;
  kind: string;
  jurisdiction: string;
  treatment: "output_payable";
  rate: string;
  baseUsd: string;
  taxUsd: string;
  baseLbp: string;
  taxLbp: string;
  accountSettingKey: "vat_payable";
  reverseCharge: false;
  exemptionReason: ExemptionReason | null;
  rateId: string | null;
  effectiveFrom: string | null;
}

export interface TaxDetermination {
  taxPointDate: string;
  jurisdiction: string;
  pricesIncludeTax: boolean;
  sellerVatRegistered: boolean;
  exchangeRateUsdToLbp: string;
  zeroRatedOrExempt: boolean;
  components: TaxComponent[];
  totalNetUsd: string;
  totalTaxUsd: string;
  totalGrossUsd: string;
  totalNetLbp: string;
  totalTaxLbp: string;
  totalGrossLbp: string;
  totalExciseUsd: string;
  totalExciseLbp: string;
  withholdingTotalUsd: string;
  withholdingTotalLbp: string;
  rulesetAsOf: string;
}

const VALIDATION = "VALIDATION_ERROR";
const ZERO_RATE = "0.000000";
const cents = (value: Decimal) => unitsToText(roundToScale(value, 2), 2);
const text2 = (units: bigint) => unitsToText(units * 100n, 2);

/** Dividing by (1 + rate), to `scale` decimals, half away from zero. */
function netOfTax(amount: Decimal, rate: Decimal, scale: number): bigint {
  const onePlus = pow10(rate.scale) + rate.units;
  return divideRounded(amount.units * pow10(rate.scale + scale), onePlus * pow10(amount.scale));
}

function checkRate(rate: string): Decimal {
  const ok = /^\s*\+?(\d+(\.\d+)?|\.\d+)\s*$/.test(rate) && parseDecimal(rate, "exchangeRate").units > 0n;
  if (!ok) refuse("tax.error.rate", { rate }, VALIDATION);
  return positiveRate(rate);
}

/** The lira of a dollar amount at the rate, whole lira written with two decimals. */
function liraOf(usd: Decimal, rate: Decimal): string {
  return text2(divideRounded(usd.units * rate.units, pow10(usd.scale + rate.scale)));
}

// Class codes are told apart without regard to case: the ruleset may key its
// rates "standard" while a line names the class "STANDARD".
const sameClass = (a: string, b: string) => a.toUpperCase() === b.toUpperCase();
const listed = (classes: readonly string[], taxClass: string) => classes.some((code) => sameClass(code, taxClass));

function effectiveRate(ruleset: TaxRuleset, taxClass: string, day: string): TaxRate | undefined {
  const effective = (code: string) =>
    ruleset.rates
      .filter((r) => r.taxKind === "vat" && sameClass(r.taxClassCode, code) && (!r.effectiveFrom || r.effectiveFrom.slice(0, 10) <= day))
      .sort((a, b) =>
        (b.effectiveFrom ?? "") < (a.effectiveFrom ?? "") ? -1 : (b.effectiveFrom ?? "") > (a.effectiveFrom ?? "") ? 1 : 0,
      )[0];
  return effective(taxClass) ?? effective(STANDARD_TAX_CLASS);
}

function emptyDetermination(request: TaxRequest, ruleset: TaxRuleset, includes: boolean, registered: boolean): TaxDetermination {
  return {
    taxPointDate: request.taxPointDate,
    jurisdiction: request.jurisdiction,
    pricesIncludeTax: includes,
    sellerVatRegistered: registered,
    exchangeRateUsdToLbp: request.exchangeRateUsdToLbp,
    zeroRatedOrExempt: true,
    components: [],
    totalNetUsd: "0.00",
    totalTaxUsd: "0.00",
    totalGrossUsd: "0.00",
    totalNetLbp: "0.00",
    totalTaxLbp: "0.00",
    totalGrossLbp: "0.00",
    totalExciseUsd: "0.00",
    totalExciseLbp: "0.00",
    withholdingTotalUsd: "0.00",
    withholdingTotalLbp: "0.00",
    rulesetAsOf: ruleset.asOf,
  };
}

interface LineFigures {
  baseUsd: string;
  taxUsd: string;
  baseLbp: string;
  taxLbp: string;
}

function untaxedFigures(line: TaxLine, rate: Decimal): LineFigures {
  const base = parseDecimal(cents(parseDecimal(line.amountUsd, "amount")), "amount");
  const baseLbp = line.amountLbp ? text2(wholeLira(line.amountLbp, "liraAmount")) : liraOf(base, rate);
  return { baseUsd: decimalToText(base), taxUsd: "0.00", baseLbp, taxLbp: "0.00" };
}

function taxedFigures(line: TaxLine, vat: Decimal, rate: Decimal, includes: boolean): LineFigures {
  const amount = parseDecimal(line.amountUsd, "amount");
  if (line.amountLbp) {
    const lira = parseDecimal(line.amountLbp, "liraAmount");
    if (lira.units % pow10(lira.scale) !== 0n)
      refuse("tax.error.liraNotWhole", { lineRef: line.lineRef, text: line.amountLbp }, VALIDATION);
    const w = { units: lira.units / pow10(lira.scale), scale: 0 };
    const net = includes ? netOfTax(w, vat, 0) : w.units;
    const tax = includes ? w.units - net : divideRounded(w.units * vat.units, pow10(vat.scale));
    const taxCents = divideRounded(tax * 100n * pow10(rate.scale), rate.units);
    const taxUsd = { units: taxCents, scale: 2 };
    const netUsd = includes ? cents(subtractValues(amount, taxUsd)) : decimalToText(amount);
    return { baseUsd: netUsd, taxUsd: decimalToText(taxUsd), baseLbp: text2(net), taxLbp: text2(tax) };
  }
  const net = includes ? { units: netOfTax(amount, vat, 2), scale: 2 } : { units: roundToScale(amount, 2), scale: 2 };
  const tax = includes
    ? { units: roundToScale(subtractValues(amount, net), 2), scale: 2 }
    : { units: divideRounded(net.units * vat.units, pow10(vat.scale)), scale: 2 };
  return { baseUsd: decimalToText(net), taxUsd: decimalToText(tax), baseLbp: liraOf(net, rate), taxLbp: liraOf(tax, rate) };
}

export function determineTax(request: TaxRequest, lines: readonly TaxLine[], ruleset: TaxRuleset): TaxDetermination {
  const rate = checkRate(request.exchangeRateUsdToLbp);
  const includes = request.pricesIncludeTax ?? ruleset.pricesIncludeTax ?? true;
  const registered = request.sellerVatRegistered ?? ruleset.sellerVatRegistered !== false;
  const result = emptyDetermination(request, ruleset, includes, registered);
  if (request.taxSource === "external") return result;
  const day = request.taxPointDate.slice(0, 10);

  const component = (line: TaxLine, figures: LineFigures, extra: Partial<TaxComponent>): TaxComponent => ({
    lineRef: line.lineRef,
    ordinal: result.components.length + 1,
    kind: "vat",
    jurisdiction: request.jurisdiction,
    treatment: "output_payable",
    rate: ZERO_RATE,
    ...figures,
    accountSettingKey: "vat_payable",
    reverseCharge: false,
    exemptionReason: null,
    rateId: null,
    effectiveFrom: null,
    ...extra,
  });

  for (const line of lines) {
    const taxClass = line.taxClassCode || STANDARD_TAX_CLASS;
    if (!registered) {
      result.components.push(component(line, untaxedFigures(line, rate), { exemptionReason: "out_of_scope" }));
      continue;
    }
    if (listed(ruleset.outOfScopeClasses, taxClass)) continue;
    const untaxed: ExemptionReason | null = listed(ruleset.exemptClasses, taxClass)
      ? "exempt"
      : listed(ruleset.zeroRatedClasses, taxClass)
        ? "zero_rated"
        : null;
    if (untaxed) {
      result.components.push(component(line, untaxedFigures(line, rate), { exemptionReason: untaxed }));
      continue;
    }
    const vat = effectiveRate(ruleset, taxClass, day);
    if (!vat) refuse("tax.error.noRate", { taxClass, jurisdiction: request.jurisdiction, date: day }, VALIDATION);
    const figures = taxedFigures(line, parseDecimal(vat.rate, "taxRate"), rate, includes);
    result.components.push(component(line, figures, { rate: vat.rate, rateId: vat.rateId, effectiveFrom: vat.effectiveFrom ?? null }));
  }
  return withTotals(result);
}

function withTotals(result: TaxDetermination): TaxDetermination {
  const total = (pick: (c: TaxComponent) => string) =>
    parseDecimal(cents(sumValues(result.components.map((c) => parseDecimal(pick(c), "amount")))), "amount");
  const netUsd = total((c) => c.baseUsd);
  const taxUsd = total((c) => c.taxUsd);
  const netLbp = total((c) => c.baseLbp);
  const taxLbp = total((c) => c.taxLbp);
  return {
    ...result,
    zeroRatedOrExempt: taxUsd.units === 0n,
    totalNetUsd: decimalToText(netUsd),
    totalTaxUsd: decimalToText(taxUsd),
    totalGrossUsd: cents(addValues(netUsd, taxUsd)),
    totalNetLbp: decimalToText(netLbp),
    totalTaxLbp: decimalToText(taxLbp),
    totalGrossLbp: cents(addValues(netLbp, taxLbp)),
  };
}

/** The tax class of a sale from its variants' classes; "STANDARD" when they differ (`mixed`). */
export function saleTaxClass(
  snapshot: { taxClasses?: Record<string, unknown> | null },
  variantIds: readonly string[],
): { taxClass: string; mixed: boolean } {
  const classes = variantIds.map((id) => {
    const value = snapshot.taxClasses?.[id];
    return typeof value === "string" && value ? value : STANDARD_TAX_CLASS;
  });
  if (classes.length === 0) return { taxClass: STANDARD_TAX_CLASS, mixed: false };
  return classes.every((c) => c === classes[0]) ? { taxClass: classes[0]!, mixed: false } : { taxClass: STANDARD_TAX_CLASS, mixed: true };
}

const SALES_TAX_KINDS = new Set(["vat", "gst", "sales"]);

/** The one rate every sales-tax component shares, or null when there are none or several. */
export function singleVatRate(determination: TaxDetermination): string | null {
  const rates = new Set(determination.components.filter((c) => SALES_TAX_KINDS.has(c.kind)).map((c) => c.rate));
  return rates.size === 1 ? [...rates][0]! : null;
}
