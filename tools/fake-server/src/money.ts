// Money as this server counts it: dollars in whole cents, lira in whole
// pounds, whether an amount comes as a number or as its text.
import type { Currency } from "../../../contract/server.js";

/** Dollars in whole cents. */
export const toCents = (dollars: string | number) => Math.round(Number(dollars) * 100);

/** An amount of `currency` in its smallest unit: cents of a dollar, whole lira. */
export const toMinor = (currency: Currency, amount: string | number) => (currency === "USD" ? toCents(amount) : Math.round(Number(amount)));
