// The till's own settlement rules, which this server applies to a payment's
// legs as the product's server does, so the receipt's change is the change
// the payment dialog showed. The page's modules are written for its bundler
// (imports without extensions), which this package's compiler does not
// follow: they are loaded at run time, and typed here by what is used.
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
