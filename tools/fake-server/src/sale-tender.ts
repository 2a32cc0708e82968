// A sale's tender as its receipt prints it and its shift counts it. Legs
// that name their currencies are settled by the till's own rules with this
// server's rounding, so the paper shows what was handed over and the change
// as the cashier gave it; legs in plain dollars keep what was tendered. The
// drawer's side of a tender (what each currency's drawer took in and gave
// back) is read from the same legs.
import type { Currency, SaleReceipt, TillTenderSettings } from "../../../contract/server.js";
import { toCents } from "./money.js";
import { settleLiraPayment, settlePayment, type PaymentLeg, type Settlement } from "../../../contract/rules/settlement.js";

export type ReceiptLeg = NonNullable<SaleReceipt["paymentSplits"]>[number];

export interface TenderEntry {
  method: "cash" | "card" | "cod";
  amountUsd: string | number;
  currency?: Currency;
  amountNative?: string | number;
  amountTendered?: string | number;
  changeCurrency?: Currency;
}

export interface SaleTotals {
  totalUsd: string;
  totalLbp: string;
  exchangeRateUsdToLbp: number;
}

/** The shop's cash rounding, which the payment dialog reads and this server settles with. */
export function cashRoundingOf(): TillTenderSettings["cashRounding"] {
  return { rules: { USD: { step: "0.01", mode: "nearest" }, LBP: { step: "5000", mode: "nearest" } }, tenders: "cash" };
}

/** The business's two currencies as its tills format them: lira beside the dollar only where the shop takes it. */
export function currencyConfigOf(offersLira: boolean): TillTenderSettings["currencyConfig"] {
  return {
    primary: "USD",
    secondary: offersLira ? "LBP" : null,
    primaryLocale: "en-US",
    secondaryLocale: "en-US",
    primaryDecimals: 2,
    secondaryDecimals: 0,
  };
}

function settle(entries: readonly TenderEntry[], priceCurrency: Currency | undefined, shown: SaleTotals, creditCents: number) {
  const rate = String(shown.exchangeRateUsdToLbp);
  const legs: PaymentLeg[] = entries.map((leg) => ({
    method: leg.method,
    currency: leg.currency ?? "USD",
    amountNative: String(leg.amountNative ?? leg.amountTendered ?? leg.amountUsd),
  }));
  const changeCurrency = entries.at(-1)?.changeCurrency;
  try {
    return priceCurrency === "LBP"
      ? settleLiraPayment(shown.totalLbp, rate, legs, cashRoundingOf(), changeCurrency)
      : settlePayment(((toCents(shown.totalUsd) - creditCents) / 100).toFixed(2), rate, legs, cashRoundingOf(), changeCurrency);
  } catch {
    return null;
  }
}

export interface SettledTender {
  /** The legs as the receipt prints them; none for a payment of one plain tender. */
  legs: ReceiptLeg[] | undefined;
  /** What the shop's cash rounding added to the sale (taken off when below 0), in cents. */
  roundingCents: number;
}

/** A payment's legs settled; a tender the rules refuse prints as the plain sale. */
export function settledTender(
  entries: readonly TenderEntry[] | undefined,
  priceCurrency: Currency | undefined,
  shown: SaleTotals,
  creditCents: number,
): SettledTender {
  if (!entries?.length) return { legs: undefined, roundingCents: 0 };
  let settlement: Settlement | null = null;
  if (entries.some((leg) => leg.currency)) {
    settlement = settle(entries, priceCurrency, shown, creditCents);
    if (!settlement) return { legs: undefined, roundingCents: 0 };
  }
  const legs = entries.map((leg, i) => {
    const settled = settlement?.legs[i];
    const currency = leg.currency ?? "USD";
    const tendered = leg.amountTendered === undefined ? null : Number(leg.amountTendered);
    const last = i === entries.length - 1;
    const change = last ? (settlement?.change ?? null) : null;
    const plainChange = tendered === null ? 0 : Math.max(0, toCents(tendered) - toCents(leg.amountUsd));
    // A dollar cash leg before the last, handed over above its amount, gives its change back itself.
    const ownChange = settlement && !last && currency === "USD" && plainChange > 0;
    return {
      method: leg.method,
      currency,
      amountUsd: Number(settled?.amountUsd ?? leg.amountUsd),
      amountNative: settled
        ? Number(currency === "USD" ? settled.amountUsd : settled.keptNative)
        : leg.amountNative === undefined
          ? null
          : Number(leg.amountNative),
      tenderedNative: ownChange ? tendered : settled && leg.amountNative !== undefined ? Number(leg.amountNative) : null,
      amountTendered: tendered,
      changeNative: change ? Number(change.amountNative) : ownChange ? plainChange / 100 : null,
      changeCurrency: change ? change.currency : ownChange ? currency : null,
      changeGiven: change ? Number(change.amountUsd) : settlement && !ownChange ? null : plainChange / 100,
    };
  });
  return { legs, roundingCents: settlement ? toCents(settlement.roundingUsd) : 0 };
}

/** Money in a currency's smallest unit the drawer counts: cents of a dollar, whole lira. */
export type Minor = Record<Currency, number>;

export interface TenderLeg {
  method: string;
  currency: Currency;
  /** What the leg put towards the sale, in cents. */
  usdCents: number;
  /** The same in the leg's own currency, in its smallest unit. */
  kept: number;
  /** What was handed over, in the leg's own currency, in its smallest unit. */
  handed: number;
}

export interface SaleTender {
  legs: TenderLeg[];
  /** The change given, by currency. */
  change: { currency: Currency; amount: number; usdCents: number }[];
}

const minor = (currency: Currency, amount: number) => (currency === "USD" ? toCents(amount) : Math.round(amount));

function tenderLeg(leg: ReceiptLeg): TenderLeg {
  const usdCents = toCents(leg.amountUsd);
  const kept = leg.amountNative === null ? (leg.currency === "USD" ? usdCents : 0) : minor(leg.currency, leg.amountNative);
  const handed =
    leg.tenderedNative !== null
      ? minor(leg.currency, leg.tenderedNative)
      : leg.currency === "USD" && leg.amountTendered !== null
        ? toCents(leg.amountTendered)
        : kept;
  return { method: leg.method, currency: leg.currency, usdCents, kept, handed };
}

function legChange(leg: ReceiptLeg): SaleTender["change"] {
  if (leg.changeCurrency && leg.changeNative) {
    return [{ currency: leg.changeCurrency, amount: minor(leg.changeCurrency, leg.changeNative), usdCents: toCents(leg.changeGiven ?? 0) }];
  }
  const given = toCents(leg.changeGiven ?? 0);
  return given > 0 ? [{ currency: "USD", amount: given, usdCents: given }] : [];
}

/**
 * A sale's tender from its receipt: its legs, or one leg of the plain tender
 * (the amount due, what was handed over and the change in dollars).
 */
export function saleTender(
  receipt: { paymentSplits?: ReceiptLeg[]; amountTendered: number | null },
  method: string,
  dueCents: number,
): SaleTender {
  const legs = receipt.paymentSplits ?? [];
  if (legs.length > 0) return { legs: legs.map(tenderLeg), change: legs.flatMap(legChange) };
  const handed = method === "cash" && receipt.amountTendered !== null ? toCents(receipt.amountTendered) : dueCents;
  const given = method === "cash" ? Math.max(0, handed - dueCents) : 0;
  return {
    legs: [{ method, currency: "USD", usdCents: dueCents, kept: dueCents, handed }],
    change: given > 0 ? [{ currency: "USD", amount: given, usdCents: given }] : [],
  };
}

/** What a tender left in each currency's drawer: cash handed over, less the change given. */
export function drawerTake(tender: SaleTender): Minor {
  const take: Minor = { USD: 0, LBP: 0 };
  for (const leg of tender.legs) if (leg.method === "cash") take[leg.currency] += leg.handed;
  for (const given of tender.change) take[given.currency] -= given.amount;
  return take;
}
