// Settling a payment of one or several tenders (legs): what each leg is worth
// in dollars and keeps in its own currency, the change owed and the rounding
// the shop's rule caused, for a dollar-priced sale and for a lira-priced one.
// The server settles the same way; the till settles to preview and to queue
// sales offline.
import { refuse, TillRuleError } from "./errors.js";
import { type Currency, LIRA_SCALE, liraScaled, positiveRate, scaledLiraText, valueInUsdCents } from "./currency.js";
import {
  type CashRoundingConfig,
  type PaymentMethod,
  convertLiraDue,
  dueCents,
  dueInCurrency,
  liraDueInCurrency,
  pickRule,
  roundToStep,
} from "./cash-rounding.js";
import { centsToText, compareDecimal, divideCeil, divideRounded, parseDecimal, pow10, subtractDecimal, unitsToText } from "./decimal.js";

export interface PaymentLeg {
  method: PaymentMethod;
  currency: Currency;
  amountNative: string;
}

export interface SettledLeg {
  amountUsd: string;
  keptNative: string;
}

export interface Change {
  currency: Currency;
  amountNative: string;
  amountUsd: string;
}

export interface Settlement {
  legs: SettledLeg[];
  change: Change | null;
  roundingUsd: string;
}

export interface LiraSettlement extends Settlement {
  saleLbp: string;
  saleUsd: string;
  dueValueUsd: string;
  legsLbp: string[];
}

function checkLegs(legs: readonly PaymentLeg[]): void {
  if (legs.length === 0) refuse("money.settle.noLegs");
  legs.forEach((leg, i) => {
    const amount = parseDecimal(leg.amountNative, "amount");
    const last = i === legs.length - 1;
    const zeroCashLast = last && leg.method === "cash" && amount.units === 0n;
    if (amount.units <= 0n && !zeroCashLast) refuse("money.settle.legNotPositive", { n: i + 1 });
  });
}

/** The last leg equals what it must be, or exceeds it when it is cash. */
function checkLastLeg(leg: PaymentLeg, must: string): -1 | 0 | 1 {
  const against = compareDecimal(leg.amountNative, must);
  if (against < 0 || (against > 0 && leg.method !== "cash")) {
    refuse("money.settle.lastMustBe", { amount: must, currency: leg.currency });
  }
  return against;
}

/** Change in another currency: the excess in cents, converted exactly, rounded by the shop's rule with ties up. */
function crossChange(excessCents: bigint, currency: Currency, rate: string, config: CashRoundingConfig): Change | null {
  const exact = currency === "USD" ? centsToText(excessCents) : exactLira(excessCents, rate);
  const amount = roundToStep(exact, pickRule(config, currency), true);
  if (parseDecimal(amount, "amount").units <= 0n) return null;
  return { currency, amountNative: amount, amountUsd: centsToText(valueInUsdCents(amount, currency, rate)) };
}

function exactLira(cents: bigint, rate: string): string {
  const r = positiveRate(rate);
  return unitsToText(cents * r.units, 2 + r.scale);
}

/** Settles a dollar-priced sale. */
export function settlePayment(
  dueUsd: string,
  rate: string,
  legs: readonly PaymentLeg[],
  config: CashRoundingConfig,
  changeCurrency?: Currency,
): Settlement {
  if (legs.length === 0) refuse("money.settle.noLegs");
  const due = dueCents(dueUsd);
  checkLegs(legs);
  const cents = legs.map((leg) => valueInUsdCents(leg.amountNative, leg.currency, rate));
  const before = cents.slice(0, -1).reduce((a, b) => a + b, 0n);
  const remaining = due - before;
  if (remaining <= 0n) refuse("money.settle.alreadyCovered");
  const last = legs[legs.length - 1]!;
  const must = dueInCurrency(centsToText(remaining), last.currency, rate, last.method, config);
  const against = checkLastLeg(last, must);

  const settled: SettledLeg[] = legs.slice(0, -1).map((leg, i) => ({ amountUsd: centsToText(cents[i]!), keptNative: leg.amountNative }));
  let change: Change | null = null;
  let lastCents: bigint;
  if (against === 0) {
    lastCents = valueInUsdCents(must, last.currency, rate);
    settled.push({ amountUsd: centsToText(lastCents), keptNative: last.amountNative });
  } else {
    const excess = subtractDecimal(last.amountNative, must);
    const wanted = changeCurrency ?? last.currency;
    if (wanted === last.currency) {
      change = { currency: wanted, amountNative: excess, amountUsd: centsToText(valueInUsdCents(excess, wanted, rate)) };
      lastCents = valueInUsdCents(must, last.currency, rate);
      settled.push({ amountUsd: centsToText(lastCents), keptNative: must });
    } else {
      change = crossChange(valueInUsdCents(excess, last.currency, rate), wanted, rate, config);
      lastCents = cents[cents.length - 1]! - (change ? valueInUsdCents(change.amountNative, wanted, rate) : 0n);
      settled.push({ amountUsd: centsToText(lastCents), keptNative: last.amountNative });
    }
  }
  return { legs: settled, change, roundingUsd: centsToText(before + lastCents - due) };
}

/** Lira remaining after the legs, at scale 10, as text. */
export function remainingLira(dueLira: string, rate: string, legs: readonly PaymentLeg[]): string {
  const due = liraScaled(dueLira, "LBP", rate);
  const paid = legs.reduce((sum, leg) => sum + liraScaled(leg.amountNative, leg.currency, rate), 0n);
  return scaledLiraText(due - paid);
}

const isOnAccountLira = (leg: PaymentLeg) => leg.method === "cod" && leg.currency === "LBP";

/** Cents of a lira amount at scale 10, truncated toward zero. */
function truncatedCents(lira: bigint, rate: string): bigint {
  const r = positiveRate(rate);
  return (lira * pow10(r.scale) * 100n) / (r.units * pow10(LIRA_SCALE));
}

/** Cents of a lira amount at scale 10, half away from zero. */
function roundedCents(lira: bigint, rate: string): bigint {
  const r = positiveRate(rate);
  return divideRounded(lira * pow10(r.scale) * 100n, r.units * pow10(LIRA_SCALE));
}

function legCents(leg: PaymentLeg, amount: string, rate: string): bigint {
  return isOnAccountLira(leg) ? truncatedCents(liraScaled(amount, "LBP", rate), rate) : valueInUsdCents(amount, leg.currency, rate);
}

function checkLiraDue(dueLira: string): bigint {
  const due = parseDecimal(dueLira, "amountDue");
  const whole = due.units % pow10(due.scale) === 0n;
  if (!whole || due.units <= 0n) refuse("money.settle.liraDueNotWhole", { text: dueLira });
  return (due.units / pow10(due.scale)) * pow10(LIRA_SCALE);
}

/** Settles a lira-priced sale. */
export function settleLiraPayment(
  dueLira: string,
  rate: string,
  legs: readonly PaymentLeg[],
  config: CashRoundingConfig,
  changeCurrency?: Currency,
): LiraSettlement {
  if (legs.length === 0) refuse("money.settle.noLegs");
  const due = checkLiraDue(dueLira);
  positiveRate(rate);
  checkLegs(legs);
  const lira = legs.map((leg) => liraScaled(leg.amountNative, leg.currency, rate));
  const cents = legs.map((leg) => legCents(leg, leg.amountNative, rate));
  const lastAt = legs.length - 1;
  const last = legs[lastAt]!;
  const remaining = due - lira.slice(0, -1).reduce((a, b) => a + b, 0n);
  if (remaining <= 0n) refuse("money.settle.alreadyCovered");
  const remainingText = scaledLiraText(remaining);
  const must = liraDueInCurrency(remainingText, last.currency, rate, last.method, config);
  if (last.currency !== "LBP" && parseDecimal(convertLiraDue(remainingText, last.currency, rate), "amount").units <= 0n) {
    refuse("money.settle.lessThanACent");
  }
  const against = checkLastLeg(last, must);

  const kept = legs.map((leg) => leg.amountNative);
  let change: Change | null = null;
  let changeLira = 0n;
  if (against === 0) {
    cents[lastAt] = legCents(last, must, rate);
  } else {
    const excess = subtractDecimal(last.amountNative, must);
    const wanted = changeCurrency ?? last.currency;
    if (wanted === last.currency) {
      change = { currency: wanted, amountNative: excess, amountUsd: centsToText(valueInUsdCents(excess, wanted, rate)) };
      kept[lastAt] = must;
      lira[lastAt] = liraScaled(must, last.currency, rate);
      cents[lastAt] = valueInUsdCents(must, last.currency, rate);
    } else {
      change = crossChange(valueInUsdCents(excess, last.currency, rate), wanted, rate, config);
      changeLira = change ? liraScaled(change.amountNative, wanted, rate) : 0n;
      cents[lastAt] = cents[lastAt]! - (change ? valueInUsdCents(change.amountNative, wanted, rate) : 0n);
    }
  }
  // What each leg brought in, in lira: the last one less any change given in another currency.
  const net = lira.map((value, i) => (i === lastAt ? value - changeLira : value));
  const collected = net.reduce((a, b) => a + b, 0n);
  const saleLbp = divideRounded(collected, pow10(LIRA_SCALE));
  const onAccount = legs.map(isOnAccountLira);
  change = balanceCents(cents, net, onAccount, rate, change, last.currency);

  const othersLbp = net.slice(0, -1).map((value) => divideRounded(value, pow10(LIRA_SCALE)));
  const legsLbp = [...othersLbp, saleLbp - othersLbp.reduce((a, b) => a + b, 0n)].map(String);
  const saleUsd = cents.reduce((a, b) => a + b, 0n);
  const dueValue = dollarWorth(due, net, onAccount, cents, rate);
  return {
    legs: legs.map((_, i) => ({ amountUsd: centsToText(cents[i]!), keptNative: kept[i]! })),
    change,
    roundingUsd: centsToText(saleUsd - dueValue),
    saleLbp: saleLbp.toString(),
    saleUsd: centsToText(saleUsd),
    dueValueUsd: centsToText(dueValue),
    legsLbp,
  };
}

/**
 * The dollar worth of a lira total: the on-account lira legs at their
 * truncated cents, the rest converted half away from zero.
 */
function dollarWorth(total: bigint, net: readonly bigint[], onAccount: readonly boolean[], cents: readonly bigint[], rate: string): bigint {
  let accountLira = 0n;
  let accountCents = 0n;
  net.forEach((value, i) => {
    if (onAccount[i]) {
      accountLira += value;
      accountCents += cents[i]!;
    }
  });
  return accountCents + roundedCents(total - accountLira, rate);
}

/**
 * Moves single cents between legs until their cents add up to the dollar
 * worth of the lira collected: a missing cent goes to the leg whose exact
 * worth exceeds its cents the most, a cent too many comes from the leg whose
 * cents exceed its worth the most; ties go to the later leg. On-account lira
 * legs keep their truncated cents.
 */
function balanceCents(
  cents: bigint[],
  net: readonly bigint[],
  onAccount: readonly boolean[],
  rate: string,
  change: Change | null,
  lastCurrency: Currency,
): Change | null {
  const r = positiveRate(rate);
  const denominator = r.units * pow10(LIRA_SCALE);
  const exact = net.map((value) => value * pow10(r.scale) * 100n);
  const target = dollarWorth(
    net.reduce((a, b) => a + b, 0n),
    net,
    onAccount,
    cents,
    rate,
  );
  const lastAt = cents.length - 1;
  let moved = change;
  for (let guard = 0; guard <= cents.length * 4 + 4; guard++) {
    const sum = cents.reduce((a, b) => a + b, 0n);
    if (sum === target) return moved;
    const step = sum < target ? 1n : -1n;
    let pick = -1;
    let best = 0n;
    cents.forEach((c, i) => {
      if (onAccount[i]) return;
      const gap = (exact[i]! - c * denominator) * step;
      if (pick < 0 || gap >= best) {
        pick = i;
        best = gap;
      }
    });
    if (pick < 0) break;
    cents[pick] = cents[pick]! + step;
    if (pick === lastAt && moved && moved.currency === "LBP" && lastCurrency !== "LBP") {
      moved = { ...moved, amountUsd: centsToText(parseDecimal(moved.amountUsd, "amount").units - step) };
    }
  }
  throw new Error("the legs' cents could not be balanced");
}

/**
 * A lira sale's last on-account leg in dollars, when it is exactly what
 * remains, goes in lira instead, so the customer owes lira.
 */
export function codLegInLira(dueLira: string, rate: string, legs: readonly PaymentLeg[]): PaymentLeg[] {
  const last = legs[legs.length - 1];
  if (!last || last.method !== "cod" || last.currency !== "USD") return [...legs];
  const remaining = remainingLira(dueLira, rate, legs.slice(0, -1));
  if (parseDecimal(remaining, "amount").units <= 0n) return [...legs];
  if (compareDecimal(last.amountNative, convertLiraDue(remaining, "USD", rate)) !== 0) return [...legs];
  return [...legs.slice(0, -1), { ...last, currency: "LBP", amountNative: convertLiraDue(remaining, "LBP", rate) }];
}

export interface LastDue {
  currency: Currency;
  amount: string;
}

export type SettlementAttempt<S> =
  { settlement: S; lastDue: null; error: null } | { settlement: null; lastDue: LastDue | null; error: TillRuleError };

function attempt<S>(settle: () => S, lastDue: () => LastDue | null): SettlementAttempt<S> {
  try {
    return { settlement: settle(), lastDue: null, error: null };
  } catch (error) {
    if (!(error instanceof TillRuleError)) throw error;
    let hint: LastDue | null = null;
    try {
      hint = lastDue();
    } catch {
      hint = null;
    }
    return { settlement: null, lastDue: hint, error };
  }
}

/** Settles a dollar sale, or says what the last leg must be. */
export function settlementOrLastDue(
  dueUsd: string,
  rate: string,
  legs: readonly PaymentLeg[],
  config: CashRoundingConfig,
  changeCurrency?: Currency,
): SettlementAttempt<Settlement> {
  return attempt(
    () => settlePayment(dueUsd, rate, legs, config, changeCurrency),
    () => {
      const last = legs[legs.length - 1];
      if (!last) return null;
      const before = legs.slice(0, -1).reduce((sum, leg) => sum + valueInUsdCents(leg.amountNative, leg.currency, rate), 0n);
      const remaining = dueCents(dueUsd) - before;
      if (remaining <= 0n) return null;
      return { currency: last.currency, amount: dueInCurrency(centsToText(remaining), last.currency, rate, last.method, config) };
    },
  );
}

/** Settles a lira sale, or says what the last leg must be. */
export function liraSettlementOrLastDue(
  dueLira: string,
  rate: string,
  legs: readonly PaymentLeg[],
  config: CashRoundingConfig,
  changeCurrency?: Currency,
): SettlementAttempt<LiraSettlement> {
  return attempt(
    () => settleLiraPayment(dueLira, rate, legs, config, changeCurrency),
    () => {
      const last = legs[legs.length - 1];
      if (!last) return null;
      const remaining = remainingLira(dueLira, rate, legs.slice(0, -1));
      if (parseDecimal(remaining, "amount").units <= 0n) return null;
      return { currency: last.currency, amount: liraDueInCurrency(remaining, last.currency, rate, last.method, config) };
    },
  );
}

const LIRA_NOTE_STEPS = [100_000n, 500_000n, 1_000_000n];

/** The lira notes to suggest for a due: the next round amounts above it. */
export function liraQuickAmounts(dueLiraText: string): string[] {
  const due = parseDecimal(dueLiraText, "amountDue");
  const one = pow10(due.scale);
  const found = new Set<bigint>();
  for (const note of LIRA_NOTE_STEPS) {
    const multiple = divideCeil(due.units, note * one) * note;
    if (multiple * one > due.units) found.add(multiple);
  }
  return [...found].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)).map(String);
}
