// The till's own rules that this server applies as the product's server
// does: the settlement of a payment's legs, so the receipt's change is the
// change the payment dialog showed, and the app order number as the till
// normalises it, so a number typed either way lands the same. The page's
// modules are written for its bundler (imports without extensions), which
// this package's compiler does not follow: they are loaded at run time, and
// typed here by what is used.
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

const settlementModule = new URL("../../../web/src/till-core/settlement.ts", import.meta.url).href;
const rules = (await import(settlementModule)) as { settlePayment: Settle; settleLiraPayment: Settle };

/** Settles a dollar-priced sale's legs against what is due in dollars. */
export const settlePayment: Settle = (...args) => rules.settlePayment(...args);
/** Settles a lira-priced sale's legs against its whole-lira total. */
export const settleLiraPayment: Settle = (...args) => rules.settleLiraPayment(...args);

const orderDetailsModule = new URL("../../../web/src/till-core/order-details.ts", import.meta.url).href;
const orderRules = (await import(orderDetailsModule)) as { normaliseAppOrderNumber: (typed: string) => string | null };

/** An app's order number without its "#" marks, blanks made one, upper case; null when it is not one. */
export const appOrderNumberOf = (typed: string): string | null => orderRules.normaliseAppOrderNumber(typed);
