// The money of a sale rung offline, from the till's own rules: the basket's
// totals, the lira legs settled with the shop's cash rounding, the tender as
// the receipt shows it, and the tax from the ruleset cached with the sale
// snapshot.
import type { PaymentEntry } from "../../../../contract/server";
import type { ReceiptPaymentLeg } from "../../receipt/receipt-record";
import { cartTotals, type CartTotals } from "../../till-core/cart";
import type { CashRoundingConfig, PaymentMethod } from "../../till-core/cash-rounding";
import { rateText, type Currency } from "../../till-core/currency";
import { fixedText } from "../../till-core/decimal";
import { settleLiraPayment, settlePayment, type LiraSettlement, type PaymentLeg, type Settlement } from "../../till-core/settlement";
import { determineTax, saleTaxClass, singleVatRate, type TaxDetermination, type TaxRuleset } from "../../till-core/tax";
import type { LocalCart, SaleSnapshot } from "../records";
import { NO_CASH_ROUNDING, NO_LONGER_IN_LIRA } from "./sentences";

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

/** The sale's tax: one line of its dollar (and lira) amount, by its variants' class. */
export function saleTax(basket: LocalCart, snapshot: SaleSnapshot, money: SaleMoney, at: number): SaleTax {
  const ruleset = taxRulesetOf(snapshot);
  if (!ruleset || !(money.rate > 0)) return { determination: null, taxUsd: 0, taxLbp: 0, rate: null };
  const { taxClass } = saleTaxClass(
    snapshot,
    basket.lines.map((line) => line.variantId),
  );
  const determination = determineTax(
    {
      taxPointDate: new Date(at).toISOString(),
      jurisdiction: ruleset.jurisdiction,
      direction: "output",
      exchangeRateUsdToLbp: rateText(money.rate),
    },
    [
      {
        lineRef: "sale",
        amountUsd: fixedText(money.totalUsd, 2, "amount"),
        amountLbp: money.lira ? String(money.totalLbp) : null,
        taxClassCode: taxClass,
      },
    ],
    ruleset,
  );
  const vat = singleVatRate(determination);
  return {
    determination,
    taxUsd: num(determination.totalTaxUsd),
    taxLbp: Math.round(num(determination.totalTaxLbp)),
    rate: vat === null ? null : num(vat),
  };
}
