// The shop's cash rounding: amounts due are rounded to a step per currency
// ("5000" lira, "0.05" dollars) by a mode, for cash and, when the shop says
// so, for card. "nearest" sends an exact half step down; only change, which
// the shop gives, rounds an exact half up.
import { refuse } from "./errors.js";
import { type Currency, LIRA_SCALE, liraScaled, positiveRate, rateText, scaledLiraText } from "./currency.js";
import { centsToText, fixedText, numberToDecimal, parseDecimal, pow10, rescaleUp, unitsToText } from "./decimal.js";

export type RoundingMode = "nearest" | "down" | "up";
export type PaymentMethod = "cash" | "card" | "cod";

export interface RoundingRule {
  step: string;
  mode: RoundingMode;
  /** A rule with `enabled` false counts as absent. */
  enabled?: boolean;
}

export interface CashRoundingConfig {
  rules: { USD?: RoundingRule | null; LBP?: RoundingRule | null };
  tenders: "cash" | "cash_and_card";
}

/** What the till assumes before the shop's settings are read. */
export const DEFAULT_CASH_ROUNDING: CashRoundingConfig = {
  rules: { LBP: { step: "5000", mode: "nearest" }, USD: { step: "0.01", mode: "nearest" } },
  tenders: "cash",
};

/** The rules used where no shop rule applies: to the cent, to the lira. */
export const PLAIN_RULES: Record<Currency, RoundingRule> = {
  USD: { step: "0.01", mode: "nearest" },
  LBP: { step: "1", mode: "nearest" },
};

export function pickRule(config: CashRoundingConfig, currency: Currency): RoundingRule {
  const rule = config.rules[currency];
  return rule && rule.enabled !== false ? rule : PLAIN_RULES[currency];
}

export function ruleApplies(config: CashRoundingConfig, method: PaymentMethod): boolean {
  return method === "cash" || (method === "card" && config.tenders === "cash_and_card");
}

/** Rounds a non-negative amount to a multiple of the rule's step, written with the step's decimals. */
export function roundToStep(amountText: string, rule: RoundingRule, tiesUp = false): string {
  const amount = parseDecimal(amountText, "amount");
  const step = parseDecimal(rule.step, "step");
  if (amount.units < 0n) refuse("money.error.negativeDue", { text: amountText });
  if (step.units <= 0n) refuse("money.error.stepNotPositive", { step: rule.step });
  const scale = Math.max(amount.scale, step.scale);
  const a = rescaleUp(amount, scale);
  const s = rescaleUp(step, scale);
  const q = a / s;
  const r = a % s;
  const up = r !== 0n && (rule.mode === "up" || (rule.mode === "nearest" && (2n * r > s || (tiesUp && 2n * r === s))));
  const result = (up ? q + 1n : q) * s;
  return unitsToText(result / pow10(scale - step.scale), step.scale);
}

/** The dollar amount due in cents; more than two decimals is refused. */
export function dueCents(dueUsd: string): bigint {
  const due = parseDecimal(dueUsd, "amountDue");
  if (due.scale > 2) refuse("money.error.dueTooManyDecimals", { text: dueUsd });
  return rescaleUp(due, 2);
}

/** A dollar due in a currency, exactly (lira = cents × rate), before rounding. */
function exactDue(dueUsd: string, currency: Currency, rate: string): string {
  const cents = dueCents(dueUsd);
  if (currency === "USD") return centsToText(cents);
  const r = positiveRate(rate);
  return unitsToText(cents * r.units, 2 + r.scale);
}

/** What is due in a currency for a method, rounded by the shop's rule when it applies to the method. */
export function dueInCurrency(dueUsd: string, currency: Currency, rate: string, method: PaymentMethod, config: CashRoundingConfig): string {
  const rule = ruleApplies(config, method) ? pickRule(config, currency) : PLAIN_RULES[currency];
  return roundToStep(exactDue(dueUsd, currency, rate), rule);
}

export function plainDueInCurrency(dueUsd: string, currency: Currency, rate: string): string {
  return roundToStep(exactDue(dueUsd, currency, rate), PLAIN_RULES[currency]);
}

/**
 * A lira due in one currency without the shop's rule: to lira, whole lira by
 * the plain rule; to dollars, cents truncated toward zero.
 */
export function convertLiraDue(liraText: string, currency: Currency, rate: string): string {
  const lira = liraScaled(liraText, "LBP", rate);
  if (currency === "LBP") return roundToStep(scaledLiraText(lira), PLAIN_RULES.LBP);
  const r = positiveRate(rate);
  return centsToText((lira * pow10(r.scale) * 100n) / (r.units * pow10(LIRA_SCALE)));
}

/** A lira due in a currency for a method, rounded by the shop's rule when it applies. */
export function liraDueInCurrency(
  dueLira: string,
  currency: Currency,
  rate: string,
  method: PaymentMethod,
  config: CashRoundingConfig,
): string {
  if (!ruleApplies(config, method)) return convertLiraDue(dueLira, currency, rate);
  if (currency === "LBP") return roundToStep(scaledLiraText(liraScaled(dueLira, "LBP", rate)), pickRule(config, "LBP"));
  return roundToStep(convertLiraDue(dueLira, "USD", rate), pickRule(config, "USD"));
}

/** The dollar figure shown for a cart: for a lira-priced cart, what its lira total is worth. */
export function usdValueOfLiraTotal(totalUsd: number, totalLbp: number, rate: number, priceCurrency: Currency): number {
  if (priceCurrency !== "LBP" || !(rate > 0) || !(totalLbp > 0)) return totalUsd;
  return Number(convertLiraDue(numberToDecimal(totalLbp, "liraAmount"), "USD", rateText(rate)));
}

/** The lira a dollar total comes to in cash, by the shop's rounding. */
export function cashRoundedLira(totalUsd: number, totalLbp: number, rate: number | null | undefined, config: CashRoundingConfig): number {
  if (rate == null || !(rate > 0) || !(totalUsd > 0)) return totalLbp;
  return Number(dueInCurrency(fixedText(totalUsd, 2, "total"), "LBP", rateText(rate), "cash", config));
}

/** The lira total every screen shows for a cart. */
export function cashRoundedTotalLbp(
  totalUsd: number,
  totalLbp: number,
  rate: number | null | undefined,
  priceCurrency: Currency,
  config: CashRoundingConfig,
  liraOffered: boolean,
): number {
  if (!liraOffered) return totalLbp;
  if (priceCurrency === "LBP" && rate != null && rate > 0) {
    return Number(liraDueInCurrency(numberToDecimal(totalLbp, "liraAmount"), "LBP", rateText(rate), "cash", config));
  }
  return cashRoundedLira(totalUsd, totalLbp, rate, config);
}

/** Why the settings page refuses a rounding step, as a dictionary key, or null when it is good. */
export function roundingStepProblem(step: string, currency: Currency): string | null {
  const value = /^\s*(\d+(?:\.\d{1,4})?|\.\d{1,4})\s*$/.test(step) ? parseDecimal(step, "step") : null;
  if (!value) return "money.rounding.stepFormat";
  if (value.units <= 0n) return "money.rounding.stepNotPositive";
  const one = pow10(value.scale);
  if (currency === "LBP") {
    const whole = value.units % one === 0n;
    return whole && value.units >= one && value.units <= 1_000_000n * one ? null : "money.rounding.liraStepRange";
  }
  const inRange = value.scale <= 2 || value.units % pow10(value.scale - 2) === 0n;
  const cents = rescaleUp(value, Math.max(value.scale, 2)) / pow10(Math.max(value.scale, 2) - 2);
  return inRange && cents >= 1n && cents <= 1000n ? null : "money.rounding.dollarStepRange";
}
