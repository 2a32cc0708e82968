// The money of a sale rung offline, from the till's own rules: the basket's
// totals, the lira legs settled with the shop's cash rounding, the tender as
// the receipt shows it, and the tax from the ruleset cached with the sale
// snapshot.
import type { PaymentEntry } from "../../../../../contract/server";
import type { ReceiptPaymentLeg } from "../../receipt/receipt-record";
import { cartTotals, type CartTotals } from "../../till-core/cart";
import type { CashRoundingConfig, PaymentMethod } from "../../../../../contract/rules/cash-rounding";
import { rateText, type Currency } from "../../../../../contract/rules/currency";
import {
  addValues,
  centsToText,
  fixedText,
  multiplyValues,
  rescaleUp,
  toCents,
  toDecimal,
  ZERO,
  type Decimal,
} from "../../../../../contract/rules/decimal";
import { TillRuleError } from "../../../../../contract/rules/errors";
import {
  settleLiraPayment,
  settlePayment,
  type LiraSettlement,
  type PaymentLeg,
  type Settlement,
} from "../../../../../contract/rules/settlement";
import {
  determineTax,
  saleTaxClass,
  singleVatRate,
  type TaxDetermination,
  type TaxLine,
  type TaxRequest,
  type TaxRuleset,
} from "../../../../../contract/rules/tax";
import type { LocalCart, SaleSnapshot } from "../records";
import { NO_CASH_ROUNDING, NO_LONGER_IN_LIRA, TAX_NOT_WORKED_OUT } from "./sentences";

export interface SaleMoney {
  totals: CartTotals;
  rate: number;
  lira: boolean;
  totalUsd: number;
  totalLbp: number;
  roundingUsd: number;
  /** The legs as settled, when the payment named its currencies (a lira sale, or a tender with change). */
  settlement: LiraSettlement | Settlement | null;
}

const num = (value: unknown): number => {
  const n = typeof value === "string" ? Number(value) : typeof value === "number" ? value : NaN;
  return Number.isFinite(n) ? n : 0;
};

const cents = (value: number) => Number(fixedText(value, 2, "amount"));

function settlementLegs(payments: readonly PaymentEntry[]): PaymentLeg[] {
  return payments.map((leg) => ({
    method: leg.method as PaymentMethod,
    currency: (leg.currency ?? "USD") as Currency,
    amountNative: String(leg.amountNative ?? leg.amountTendered ?? leg.amountUsd),
  }));
}

/**
 * The legs of a dollar sale tendered with their currencies (dollars handed
 * over with the change in lira, say): settled as the payment dialog showed
 * them, so the receipt says what was handed over and what was given back.
 * Without the shop's rounding, or for legs the rules refuse, none.
 */
function dollarSettlement(
  totalUsd: number,
  rate: number,
  payments: readonly PaymentEntry[],
  cashRounding: CashRoundingConfig | null,
): Settlement | null {
  if (!cashRounding || !payments.some((leg) => leg.currency) || totalUsd <= 0) return null;
  try {
    return settlePayment(
      fixedText(totalUsd, 2, "amount"),
      rateText(rate),
      settlementLegs(payments),
      cashRounding,
      payments.at(-1)?.changeCurrency,
    );
  } catch {
    return null;
  }
}

/** The basket's totals and, for a payment in lira, its settled legs. */
export function saleMoney(
  basket: LocalCart,
  snapshot: SaleSnapshot,
  payment: { priceCurrency?: string; payments?: PaymentEntry[] },
  cashRounding: CashRoundingConfig | null,
): SaleMoney {
  const snapshotRate = num(snapshot.exchangeRateUsdToLbp);
  const rate = basket.exchangeRateUsdToLbp && basket.exchangeRateUsdToLbp > 0 ? basket.exchangeRateUsdToLbp : snapshotRate;
  const lira = basket.priceCurrency === "LBP" && rate > 0;
  if (payment.priceCurrency === "LBP" && !lira) throw new Error(NO_LONGER_IN_LIRA);
  const totals = cartTotals(
    basket.lines.map((line) => ({ unitPriceUsd: line.unitPriceUsd, unitPriceLbp: line.unitPriceLbp ?? 0, quantity: line.quantity })),
    {
      deliveryFeeUsd: basket.deliveryFeeUsd,
      deliveryFreeOverUsd: basket.deliveryFreeOverUsd,
      deliveryFeeLbp: basket.deliveryFeeLbp,
      deliveryFreeOverLbp: basket.deliveryFreeOverLbp,
    },
    lira ? "LBP" : "USD",
    rate,
  );
  const payments = payment.payments ?? [];
  const settleInLira = lira && payment.priceCurrency === "LBP" && totals.totalLbp > 0 && payments.some((leg) => leg.currency);
  const last = payments[payments.length - 1];
  if (!settleInLira) {
    const settlement = dollarSettlement(totals.totalUsd, rate, payments, cashRounding);
    // The sale comes to what its legs are worth: the basket's total and the shop's rounding of the change.
    const roundingUsd = settlement ? num(settlement.roundingUsd) : 0;
    const totalUsd = cents(totals.totalUsd + roundingUsd);
    return { totals, rate, lira, totalUsd, totalLbp: totals.totalLbp, roundingUsd, settlement };
  }
  if (!cashRounding) throw new Error(NO_CASH_ROUNDING);
  const settlement = settleLiraPayment(
    String(totals.totalLbp),
    rateText(rate),
    settlementLegs(payments),
    cashRounding,
    last?.changeCurrency,
  );
  return {
    totals,
    rate,
    lira,
    totalUsd: num(settlement.saleUsd),
    totalLbp: num(settlement.saleLbp),
    roundingUsd: num(settlement.roundingUsd),
    settlement,
  };
}

/**
 * A dollar cash leg handed over above its amount, that the settlement does
 * not give change for (any leg of a plain split, an earlier leg of a settled
 * one): what was handed over and the change, so the paper shows both.
 */
function legTenderChange(leg: PaymentEntry, amountUsd: number): Partial<ReceiptPaymentLeg> {
  if (leg.method !== "cash" || (leg.currency ?? "USD") !== "USD" || leg.amountTendered === undefined) return {};
  const change = cents(num(leg.amountTendered) - amountUsd);
  if (!(change > 0)) return {};
  return { tenderedNative: num(leg.amountTendered), changeNative: change, changeCurrency: "USD", changeGiven: change };
}

/** The tender as the receipt prints it: the method, what was handed over, the change, each leg. */
export function receiptTender(
  payment: { paymentMethod?: string; amountTendered?: number | string; payments?: PaymentEntry[] },
  money: SaleMoney,
): { paymentMethod: string; amountTendered: number | null; changeGiven: number | null; paymentSplits: ReceiptPaymentLeg[] | null } {
  const payments = payment.payments ?? [];
  const paymentMethod = payments.length > 1 ? "split" : (payments[0]?.method ?? payment.paymentMethod ?? "cash");
  const tenderedLegs = payments.map((leg) => num(leg.amountTendered ?? leg.amountUsd));
  const tendered =
    payment.amountTendered !== undefined ? num(payment.amountTendered) : payments.length ? tenderedLegs.reduce((a, b) => a + b, 0) : null;
  const changeGiven = tendered === null ? null : cents(Math.max(0, tendered - money.totalUsd));
  if (payments.length === 0) return { paymentMethod, amountTendered: tendered, changeGiven, paymentSplits: null };
  const change = money.settlement?.change ?? null;
  const paymentSplits = payments.map((leg, i): ReceiptPaymentLeg => {
    const settled = money.settlement?.legs[i];
    const last = i === payments.length - 1;
    const split: ReceiptPaymentLeg = {
      method: leg.method,
      currency: leg.currency ?? "USD",
      amountUsd: settled ? num(settled.amountUsd) : num(leg.amountUsd),
      amountNative: leg.amountNative !== undefined ? num(leg.amountNative) : null,
      amountTendered: leg.amountTendered !== undefined ? num(leg.amountTendered) : null,
    };
    // A settled leg keeps part of what was handed over: the paper shows both.
    // A dollar leg whose change went out in lira kept its dollars less that change.
    if (settled && leg.amountNative !== undefined) {
      const kept = (leg.currency ?? "USD") === "USD" ? settled.amountUsd : settled.keptNative;
      Object.assign(split, { amountNative: num(kept), tenderedNative: num(leg.amountNative) });
    }
    if (last && change)
      Object.assign(split, { changeNative: num(change.amountNative), changeCurrency: change.currency, changeGiven: num(change.amountUsd) });
    else if (!(last && money.settlement)) Object.assign(split, legTenderChange(leg, num(split.amountUsd)));
    return split;
  });
  if (!money.settlement) return { paymentMethod, amountTendered: tendered, changeGiven, paymentSplits };
  const keptUsd = money.settlement.legs.reduce((sum, leg) => sum + num(leg.amountUsd), 0);
  const earlierChange = paymentSplits.slice(0, -1).reduce((sum, leg) => sum + num(leg.changeGiven), 0);
  const changeUsd = cents((change ? num(change.amountUsd) : 0) + earlierChange);
  return { paymentMethod, amountTendered: cents(keptUsd + changeUsd), changeGiven: changeUsd, paymentSplits };
}

/** The snapshot's tax ruleset, with its instant as a date; null when none is cached. */
export function taxRulesetOf(snapshot: SaleSnapshot): TaxRuleset | null {
  const raw = snapshot.taxRuleset as (Partial<TaxRuleset> & { asOfMs?: unknown }) | null | undefined;
  if (!raw || typeof raw !== "object" || typeof raw.jurisdiction !== "string" || !Array.isArray(raw.rates)) return null;
  const asOf = typeof raw.asOfMs === "number" ? new Date(raw.asOfMs).toISOString().slice(0, 10) : (raw.asOf ?? "");
  return {
    jurisdiction: raw.jurisdiction,
    rates: raw.rates,
    outOfScopeClasses: raw.outOfScopeClasses ?? [],
    exemptClasses: raw.exemptClasses ?? [],
    zeroRatedClasses: raw.zeroRatedClasses ?? [],
    pricesIncludeTax: raw.pricesIncludeTax ?? null,
    sellerVatRegistered: raw.sellerVatRegistered ?? null,
    asOf,
  };
}

export interface SaleTax {
  determination: TaxDetermination | null;
  taxUsd: number;
  taxLbp: number;
  /** The one VAT rate of the sale as a fraction, for the receipt. */
  rate: number | null;
}

/**
 * `total` split in proportion to `weights`, each share whole units: the
 * floors first, then one unit more to the largest remainders (the earlier
 * share on a tie), so that the shares always add up to the total.
 */
function apportion(total: bigint, weights: readonly bigint[]): bigint[] {
  const sum = weights.reduce((a, b) => a + b, 0n);
  if (sum <= 0n) return weights.map((_, i) => (i === 0 ? total : 0n));
  const sign = total < 0n ? -1n : 1n;
  const whole = total * sign;
  const shares = weights.map((w) => (whole * w) / sum);
  let left = whole - shares.reduce((a, b) => a + b, 0n);
  const byRemainder = weights
    .map((w, i) => ({ i, remainder: (whole * w) % sum }))
    .sort((a, b) => (b.remainder > a.remainder ? 1 : b.remainder < a.remainder ? -1 : a.i - b.i));
  for (const { i } of byRemainder) {
    if (left <= 0n) break;
    shares[i]! += 1n;
    left -= 1n;
  }
  return shares.map((share) => share * sign);
}

/**
 * The sale's amount by tax class: each class's lines weigh by their totals,
 * and the sale's whole amount (with the delivery fee and the shop's rounding)
 * is shared out to the cent, and to the lira for a lira sale, so that the
 * classes add up to what the customer paid.
 */
function classShares(basket: LocalCart, snapshot: SaleSnapshot, money: SaleMoney): TaxLine[] {
  const classes: string[] = [];
  const weights: Decimal[] = [];
  for (const line of basket.lines) {
    const { taxClass } = saleTaxClass(snapshot, [line.variantId]);
    let at = classes.findIndex((known) => known.toUpperCase() === taxClass.toUpperCase());
    if (at < 0) {
      at = classes.push(taxClass) - 1;
      weights.push(ZERO);
    }
    const price = money.lira ? (line.unitPriceLbp ?? 0) : line.unitPriceUsd;
    weights[at] = addValues(weights[at]!, multiplyValues(toDecimal(price, "amount"), toDecimal(line.quantity, "quantity")));
  }
  const scale = Math.max(0, ...weights.map((w) => w.scale));
  const byWeight = weights.map((w) => rescaleUp(w, scale));
  const usd = apportion(toCents(fixedText(money.totalUsd, 2, "amount"), "amount"), byWeight);
  const lbp = money.lira ? apportion(BigInt(Math.round(money.totalLbp)), byWeight) : null;
  const single = classes.length === 1;
  return classes.map((taxClass, i) => ({
    lineRef: single ? "sale" : `sale:${taxClass}`,
    amountUsd: centsToText(usd[i]!),
    amountLbp: lbp ? String(lbp[i]) : null,
    taxClassCode: taxClass,
  }));
}

/** The sale's tax: the sale's amount by its lines' tax classes, each taxed by its own class. */
export function saleTax(basket: LocalCart, snapshot: SaleSnapshot, money: SaleMoney, at: number): SaleTax {
  const ruleset = taxRulesetOf(snapshot);
  if (!ruleset || !(money.rate > 0)) return { determination: null, taxUsd: 0, taxLbp: 0, rate: null };
  const request: TaxRequest = {
    taxPointDate: new Date(at).toISOString(),
    jurisdiction: ruleset.jurisdiction,
    direction: "output",
    exchangeRateUsdToLbp: rateText(money.rate),
  };
  let determination: TaxDetermination;
  try {
    determination = determineTax(request, classShares(basket, snapshot, money), ruleset);
  } catch (error) {
    // The cause (a class the cached rules have no rate for, say) is for the
    // log; the cashier hears that the tax cannot be worked out offline.
    if (error instanceof TillRuleError) throw new Error(TAX_NOT_WORKED_OUT, { cause: error });
    throw error;
  }
  const vat = singleVatRate(determination);
  return {
    determination,
    taxUsd: num(determination.totalTaxUsd),
    taxLbp: Math.round(num(determination.totalTaxLbp)),
    rate: vat === null ? null : num(vat),
  };
}
