// The till's own rules that this server applies as the product's server
// does: the settlement of a payment's legs, so the receipt's change is the
// change the payment dialog showed, the lira a total comes to in cash, so a
// receipt's lira total is the cart's, and the app order number as the till
// normalises it, so a number typed either way lands the same, and the VAT of
// a sale's lines, so a receipt says what the till's offline ones say. The page's
// modules are written for its bundler (imports without extensions), which
// this package's compiler does not follow: they are loaded at run time, and
// typed here by what is used.
import type { TaxRuleset } from "../../../contract/server.js";

export type Currency = "USD" | "LBP";

export interface PaymentLeg {
  method: "cash" | "card" | "cod";
  currency: Currency;
  amountNative: string;
}

export interface Settlement {
  legs: { amountUsd: string; keptNative: string }[];
  change: { currency: Currency; amountNative: string; amountUsd: string } | null;
  roundingUsd: string;
}

type Settle = (due: string, rate: string, legs: readonly PaymentLeg[], config: unknown, changeCurrency?: Currency) => Settlement;

const settlementModule = new URL("../../../web/src/domain/till-core/settlement.ts", import.meta.url).href;
const rules = (await import(settlementModule)) as { settlePayment: Settle; settleLiraPayment: Settle };

/** Settles a dollar-priced sale's legs against what is due in dollars. */
export const settlePayment: Settle = (...args) => rules.settlePayment(...args);
/** Settles a lira-priced sale's legs against its whole-lira total. */
export const settleLiraPayment: Settle = (...args) => rules.settleLiraPayment(...args);

const orderDetailsModule = new URL("../../../web/src/domain/till-core/order-details.ts", import.meta.url).href;
const orderRules = (await import(orderDetailsModule)) as { normaliseAppOrderNumber: (typed: string) => string | null };

/** An app's order number without its "#" marks, blanks made one, upper case; null when it is not one. */
export const appOrderNumberOf = (typed: string): string | null => orderRules.normaliseAppOrderNumber(typed);

const cashRoundingModule = new URL("../../../web/src/domain/till-core/cash-rounding.ts", import.meta.url).href;
const roundingRules = (await import(cashRoundingModule)) as {
  cashRoundedLira: (totalUsd: number, totalLbp: number, rate: number, config: unknown) => number;
};

/** The lira a dollar total comes to in cash by the shop's rounding: the lira total the till's own receipts carry. */
export const cashRoundedLira = (totalUsd: number, totalLbp: number, rate: number, config: unknown): number =>
  roundingRules.cashRoundedLira(totalUsd, totalLbp, rate, config);

export interface TaxFigures {
  components: { rate: string; taxUsd: string }[];
  totalTaxUsd: string;
  totalTaxLbp: string;
}

type DetermineTax = (
  request: { taxPointDate: string; jurisdiction: string; direction: "output"; exchangeRateUsdToLbp: string },
  lines: readonly { lineRef: string; amountUsd: string; taxClassCode: string }[],
  ruleset: Omit<TaxRuleset, "asOfMs"> & { asOf: string },
) => TaxFigures;

const taxModule = new URL("../../../web/src/domain/till-core/tax.ts", import.meta.url).href;
const taxRules = (await import(taxModule)) as { determineTax: DetermineTax };

/** The tax of a sale's lines, each by its class, as the till works it out offline. */
export const determineTax: DetermineTax = (...args) => taxRules.determineTax(...args);
