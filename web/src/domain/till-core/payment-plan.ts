// The payment dialog's rules: what is due once credits are taken off, whether
// the sale is settled in lira, the legs an account sale with a part paid now
// becomes, what the next split leg must be, when completing is allowed, which
// request path a payment takes, and the one request id a cart keeps across
// retries so that a payment whose answer was lost is never taken twice.
import {
  type Currency,
  LARGEST_LIRA,
  liraScaled,
  LIRA_SCALE,
  rateText,
  usdToLira,
  valueInUsdCents,
} from "../../../../contract/rules/currency";
import {
  type CashRoundingConfig,
  type PaymentMethod,
  cashRoundedLira,
  convertLiraDue,
  dueInCurrency,
  liraDueInCurrency,
  plainDueInCurrency,
} from "../../../../contract/rules/cash-rounding";
import { centsToText, compareDecimal, fixedText, numberToDecimal, parseDecimal, pow10, toCents } from "../../../../contract/rules/decimal";
import { type PaymentLeg, remainingLira } from "../../../../contract/rules/settlement";

export interface ExchangeCredit {
  amount: number;
  /** Lira of the credit: a number, null (take the dollars at the rate), or absent (unknown in lira). */
  amountLbp?: number | null;
}

export interface PaymentFacts {
  totalUsd: number;
  totalLbp: number;
  exchangeRate?: number | null;
  priceCurrency?: Currency;
  exchangeCredit?: ExchangeCredit | null;
  loyaltyCreditUsd?: number;
  liraOffered: boolean;
  config: CashRoundingConfig;
}

export interface PaymentPlan {
  rate: number;
  credit: number;
  refund: number;
  dueUsd: number;
  liraPriced: boolean;
  /** The credit in lira; null when it is not known in lira. */
  liraCredit: number | null;
  dueLbp: number;
  liraMode: boolean;
  /** What is due in dollars: the dollar worth of the lira due in lira mode. */
  amountDueUsd: number;
  /** The lira shown as due. */
  liraShownDue: number;
  nothingDue: boolean;
}

const cents = (value: number) => toCents(numberToDecimal(value, "amount"), "amount");
const dollarsOf = (c: bigint) => Number(centsToText(c));
const max0 = (c: bigint) => (c > 0n ? c : 0n);

export function planPayment(facts: PaymentFacts): PaymentPlan {
  const { totalUsd, totalLbp } = facts;
  const rate = facts.exchangeRate && facts.exchangeRate > 0 ? facts.exchangeRate : totalUsd > 0 ? totalLbp / totalUsd : 0;
  const credit = facts.exchangeCredit?.amount ?? 0;
  const loyalty = facts.loyaltyCreditUsd ?? 0;
  const refundCents = cents(credit) - cents(totalUsd);
  const dueCents = max0(cents(totalUsd) - cents(credit) - cents(loyalty));
  const liraPriced = facts.priceCurrency === "LBP" && !!facts.exchangeRate && facts.exchangeRate > 0;
  const rt = rate > 0 ? rateText(rate) : "0";

  let liraCredit: number | null = 0;
  if (facts.exchangeCredit) {
    const given = facts.exchangeCredit.amountLbp;
    liraCredit = given === undefined ? null : given === null ? Number(usdToLira(numberToDecimal(credit, "amount"), rt)) : given;
  }
  const loyaltyLira = loyalty > 0 && rate > 0 ? Number(usdToLira(fixedText(loyalty, 2, "amount"), rt)) : 0;
  const dueLbp = liraCredit === null ? 0 : Math.max(0, totalLbp - liraCredit - loyaltyLira);
  const dueLbpUsd = liraPriced && dueLbp > 0 ? Number(convertLiraDue(numberToDecimal(dueLbp, "liraAmount"), "USD", rt)) : 0;
  const liraMode = liraPriced && facts.liraOffered && liraCredit !== null && dueCents > 0n && dueLbpUsd > 0;
  const amountDueUsd = liraMode ? dueLbpUsd : dollarsOf(dueCents);

  let liraShownDue: number;
  if (liraMode) {
    liraShownDue = Number(liraDueInCurrency(numberToDecimal(dueLbp, "liraAmount"), "LBP", rt, "cash", facts.config));
  } else {
    const equivalent = totalUsd > 0 ? (amountDueUsd * totalLbp) / totalUsd : 0;
    liraShownDue = facts.liraOffered ? cashRoundedLira(amountDueUsd, equivalent, rate, facts.config) : equivalent;
  }
  return {
    rate,
    credit,
    refund: refundCents > 0n ? dollarsOf(refundCents) : 0,
    dueUsd: dollarsOf(dueCents),
    liraPriced,
    liraCredit,
    dueLbp,
    liraMode,
    amountDueUsd,
    liraShownDue,
    nothingDue: !(amountDueUsd > 0),
  };
}

/** Waiting for the rounding settings: completing is refused meanwhile. */
export function waitingForRounding(plan: PaymentPlan, liraOffered: boolean, fetching: boolean, reachable: boolean): boolean {
  return plan.liraPriced && !liraOffered && fetching && reachable;
}

export type PaidNowPlan =
  | { kind: "account" }
  | { kind: "cash"; amountTendered: string }
  | { kind: "legs"; legs: [{ method: "cash"; amountUsd: string; amountTendered: string }, { method: "cod"; amountUsd: string }] };

/** An account sale with a part paid now: two legs, or a cash sale when nearly nothing is left on account. */
export function paidNowPlan(dueUsd: number, paidNow: string): PaidNowPlan {
  const paid = paidNow.trim() === "" ? 0n : toCents(paidNow, "amount");
  if (paid <= 0n) return { kind: "account" };
  const remainder = cents(dueUsd) - paid;
  // The remainder is in whole cents, so "above 0.005" is a cent or more.
  if (remainder < 1n) return { kind: "cash", amountTendered: centsToText(paid) };
  return {
    kind: "legs",
    legs: [
      { method: "cash", amountUsd: centsToText(paid), amountTendered: centsToText(paid) },
      { method: "cod", amountUsd: centsToText(remainder) },
    ],
  };
}

/** The amount the next split leg must be to finish the sale, or null when nothing remains. */
export function nextLegDue(
  plan: PaymentPlan,
  legs: readonly PaymentLeg[],
  method: PaymentMethod,
  currency: Currency,
  config: CashRoundingConfig,
): string | null {
  const rate = plan.rate > 0 ? rateText(plan.rate) : "0";
  if (plan.liraMode) {
    const remaining = remainingLira(numberToDecimal(plan.dueLbp, "liraAmount"), rate, legs);
    if (parseDecimal(remaining, "amount").units <= 0n) return null;
    return liraDueInCurrency(remaining, currency, rate, method, config);
  }
  const remaining = cents(plan.amountDueUsd) - paidCents(legs, rate);
  if (remaining <= 0n || (currency === "LBP" && !(plan.rate > 0))) return null;
  return dueInCurrency(centsToText(remaining), currency, rate, method, config);
}

function paidCents(legs: readonly PaymentLeg[], rate: string): bigint {
  return legs.reduce((sum, leg) => sum + valueInUsdCents(leg.amountNative, leg.currency, rate), 0n);
}

export type SplitLegProblem = null | { key: "payment.split.onlyRemains"; amount: string } | { key: "payment.split.tenderedShort" };

/** Why a leg about to be added is refused: a lira leg above what remains, or cash tendered below the leg. */
export function splitLegProblem(
  leg: { currency: Currency; method: PaymentMethod; amount: string; tendered?: string },
  remainingDue: string | null,
): SplitLegProblem {
  if (leg.currency === "LBP" && remainingDue !== null && leg.amount.trim() !== "" && compareDecimal(leg.amount, remainingDue) > 0) {
    return { key: "payment.split.onlyRemains", amount: remainingDue };
  }
  const tendered = leg.tendered?.trim() ?? "";
  if (leg.currency === "USD" && leg.method === "cash" && tendered !== "" && toCents(tendered, "amount") < toCents(leg.amount, "amount")) {
    return { key: "payment.split.tenderedShort" };
  }
  return null;
}

export interface SplitAddFacts {
  amount: string;
  currency: Currency;
  method: PaymentMethod;
  liraMode: boolean;
  /** What remains to pay: dollars, or lira in lira mode. */
  remaining: string;
  /** The next leg's due in its currency (`nextLegDue`). */
  remainingDue: string | null;
  onAccountWithoutCustomer: boolean;
  problem: SplitLegProblem;
}

/** Whether "Add Split" is allowed. */
export function canAddSplit(facts: SplitAddFacts): boolean {
  const amount = facts.amount.trim() === "" ? null : parseDecimal(facts.amount.replace(/,/g, ""), "amount");
  const zeroLiraCash =
    facts.currency === "LBP" &&
    facts.method === "cash" &&
    facts.remainingDue !== null &&
    parseDecimal(facts.remainingDue, "amount").units === 0n;
  const amountOk = amount !== null && (amount.units > 0n || (amount.units === 0n && zeroLiraCash));
  const remains = facts.liraMode ? parseDecimal(facts.remaining, "amount").units > 0n : compareDecimal(facts.remaining, "0.01") > 0;
  return amountOk && remains && !facts.onAccountWithoutCustomer && facts.problem === null;
}

/**
 * Whether split legs go through the settlement engine: in lira mode, with a
 * leg not in dollars, or when the shop's rounding changes what the last leg
 * must be.
 */
export function splitNeedsSettlement(plan: PaymentPlan, legs: readonly PaymentLeg[], config: CashRoundingConfig): boolean {
  if (legs.length === 0) return false;
  if (plan.liraMode || legs.some((leg) => leg.currency !== "USD")) return true;
  const last = legs[legs.length - 1]!;
  const rate = plan.rate > 0 ? rateText(plan.rate) : "0";
  const remaining = cents(plan.amountDueUsd) - paidCents(legs.slice(0, -1), rate);
  if (remaining <= 0n) return false;
  const before = centsToText(remaining);
  return (
    compareDecimal(dueInCurrency(before, last.currency, rate, last.method, config), plainDueInCurrency(before, last.currency, rate)) !== 0
  );
}

/** Without the engine a dollar split is complete when what remains, to the cent, is nothing. */
export function plainSplitComplete(amountDueUsd: number, legsUsd: readonly number[]): boolean {
  return cents(amountDueUsd) - legsUsd.reduce((sum, usd) => sum + cents(usd), 0n) <= 0n;
}

export interface CompletionFacts {
  split: boolean;
  /** Single mode: the tender is acceptable (nothing due, card, on account, nothing typed, a preview without error, or a tender at least the due). */
  tenderAcceptable: boolean;
  /** Single mode: the currency side is acceptable. */
  currencyAcceptable: boolean;
  /** Split mode: the legs settle, or are complete without the engine. */
  splitComplete: boolean;
  roundingMatters: boolean;
  roundingFetching: boolean;
  waitingForRounding: boolean;
  paymentInFlight: boolean;
  liraAccountLegsSettle: boolean;
  accountSaleWithoutCustomer: boolean;
  cartChangePending: boolean;
  serialsComplete: boolean;
}

export type CompletionBlock =
  "tender" | "currency" | "split" | "rounding" | "inFlight" | "accountLegs" | "customer" | "cartPending" | "serials";

/** What keeps the payment from completing, or null when it may complete. */
export function completionBlock(f: CompletionFacts): CompletionBlock | null {
  if (f.cartChangePending) return "cartPending";
  if (f.waitingForRounding || (f.roundingMatters && f.roundingFetching) || (f.split && f.roundingFetching)) return "rounding";
  if (f.accountSaleWithoutCustomer) return "customer";
  if (!f.serialsComplete) return "serials";
  if (f.split) return f.splitComplete ? null : "split";
  if (!f.tenderAcceptable) return "tender";
  if (!f.currencyAcceptable) return "currency";
  if (f.paymentInFlight) return "inFlight";
  if (!f.liraAccountLegsSettle) return "accountLegs";
  return null;
}

/** The rounding settings matter while they load: lira mode, or a tender or change not in dollars. */
export function roundingMatters(liraMode: boolean, payCurrency: Currency, changeCurrency: Currency): boolean {
  return liraMode || payCurrency !== "USD" || changeCurrency !== "USD";
}

export type PaymentPath = "tender" | "legs" | "plain";

/** How the payment is sent. */
export function paymentPath(facts: {
  split: boolean;
  accountLegsFormed: boolean;
  previewWithoutError: boolean;
  liraMode: boolean;
  previewNeedsSettlement: boolean;
}): PaymentPath {
  if (facts.split || facts.accountLegsFormed) return "legs";
  if (facts.previewWithoutError && (facts.liraMode || facts.previewNeedsSettlement)) return "tender";
  return "plain";
}

/** Why account sales cannot be taken offline, by the till's offline-selling readiness. */
export function offlineAccountSentenceKey(readiness: string | null | undefined): string {
  const known = ["ok", "switchedOff", "notTold", "notSetUp", "bandFull", "registerNotSetUp"];
  return `payment.offlineAccount.${readiness && known.includes(readiness) ? readiness : "unknown"}`;
}

/** Where the request id of each cart is kept between tries; a Map fits, or a wrapper over session storage. */
export interface RequestIdStore {
  get(cartId: string): string | undefined | null;
  set(cartId: string, id: string): void;
  delete(cartId: string): void;
}

/**
 * One request id per cart: made on the first attempt, reused by every retry,
 * forgotten only once a payment of that cart has succeeded.
 */
export class ClientRequestIds {
  constructor(
    private readonly newId: () => string,
    private readonly store: RequestIdStore = new Map<string, string>(),
  ) {}

  forCart(cartId: string): string {
    const known = this.store.get(cartId);
    if (known) return known;
    const id = this.newId();
    this.store.set(cartId, id);
    return id;
  }

  paymentSucceeded(cartId: string): void {
    this.store.delete(cartId);
  }
}

/**
 * A tender worth more than the most a sale can hold in lira is a mistyped
 * amount, not money handed over. Without a rate only a lira tender can be
 * judged.
 */
export function tenderBeyondCeiling(amount: string, currency: Currency, rate: number): boolean {
  const text = amount.trim().replace(/,/g, "");
  if (!/^\d+(?:\.\d{1,2})?$/.test(text) || (currency === "USD" && !(rate > 0))) return false;
  return liraScaled(text, currency, rateText(rate > 0 ? rate : 1)) > LARGEST_LIRA * pow10(LIRA_SCALE);
}
