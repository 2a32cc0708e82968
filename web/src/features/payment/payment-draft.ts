// What the payment dialog's inputs amount to, worked out in one place on
// every change: the tender's preview, the legs of a split or of an account
// sale with a part paid now, what keeps the payment from completing, and the
// `pos.processPayment` request that completing sends. Every amount comes
// from the till's rules; this module only chooses among them.
import type { PaymentEntry, ProcessPaymentInput } from "../../../../contract/server";
import {
  type CompletionBlock,
  type PaymentPath,
  type PaymentPlan,
  type TenderPreview,
  completionBlock,
  needsSettlementPath,
  paidNowPlan,
  paymentPath,
  plainSplitComplete,
  previewTender,
  roundingMatters,
  splitNeedsSettlement,
  tenderBeyondCeiling,
  waitingForRounding,
} from "../../domain/till-core";
import { type CashRoundingConfig, type PaymentMethod } from "../../../../contract/rules/cash-rounding";
import { type Currency, rateText, valueInUsdCents } from "../../../../contract/rules/currency";
import {
  type PaymentLeg,
  type Settlement,
  codLegInLira,
  liraSettlementOrLastDue,
  remainingLira,
  settlementOrLastDue,
} from "../../../../contract/rules/settlement";
import { centsToText, compareDecimal, fixedText, numberToDecimal, toCents } from "../../../../contract/rules/decimal";
import { readTypedAmount } from "../../domain/till-core/typed-amount";
import type { Language } from "../../domain/lib/languages";

/** One leg of a split as the cashier added it. */
export interface SplitLeg extends PaymentLeg {
  /** Dollars, as text with two decimals. */
  amountUsd: string;
  /** Cash handed over for a dollar cash leg. */
  amountTendered?: string;
}

export interface PaymentInputs {
  method: PaymentMethod;
  payCurrency: Currency;
  /** The change currency chosen; null: the pay currency. */
  changeCurrency: Currency | null;
  tendered: string;
  split: boolean;
  legs: SplitLeg[];
  /** The part of an account sale paid now, in dollars; "" when nothing. */
  paidNow: string;
}

export interface PaymentFactsForDraft {
  plan: PaymentPlan;
  /** The page's language, which says how a typed amount writes its decimals. */
  language: Language;
  config: CashRoundingConfig;
  totalUsd: string;
  totalLbp: string;
  liraOffered: boolean;
  customerId: string | null;
  delivery: boolean;
  orderType: ProcessPaymentInput["orderType"] | null;
  /** The delivery app the order is rung for, with its order number. */
  deliveryApp?: { appId: string; orderNumber: string | null } | null;
  exchangeReturnId: string | null;
  /** Loyalty points redeemed on this sale (the plan has already taken their credit off). */
  loyalty?: { points: number; creditUsd: number } | null;
  serials: { variantId: string; serials: string[] }[];
  serialsComplete: boolean;
  roundingFetching: boolean;
  reachable: boolean;
  cartChangePending: boolean;
  paymentInFlight: boolean;
}

export interface PaymentDraft {
  preview: TenderPreview | null;
  /** The card's amount in the pay currency, after the shop's rounding when it applies to cards. */
  cardPreview: TenderPreview | null;
  /** The change owed, from the preview, else the simple difference in dollars. */
  change: { currency: Currency; amount: string } | null;
  /** Split mode: the settlement of the legs, when the engine is used. */
  settlement: Settlement | null;
  /**
   * Split mode: what the last leg must be, when the legs cover the due by
   * their face value and the shop's rounding still asks for another last leg.
   */
  lastDue: { currency: Currency; amount: string } | null;
  /** Split mode: the change each leg gives back, beside the leg; null for none. */
  legChanges: ({ currency: Currency; amount: string } | null)[];
  splitComplete: boolean;
  /** Why the typed tender is refused, shown beside its field. */
  tenderError: null | "invalid" | "short" | "tooLarge";
  path: PaymentPath;
  block: CompletionBlock | null;
  /** What completing sends, less the register, shift and request id. */
  request: Omit<ProcessPaymentInput, "registerId" | "shiftId" | "clientRequestId">;
}

const rateOf = (plan: PaymentPlan) => (plan.rate > 0 ? rateText(plan.rate) : "0");
const TYPED_DOLLARS = /^\d+(?:\.\d{1,2})?$/;

function previewOf(plan: PaymentPlan, config: CashRoundingConfig, inputs: PaymentInputs, method: PaymentMethod): TenderPreview | null {
  const changeCurrency = inputs.changeCurrency ?? inputs.payCurrency;
  if (plan.nothingDue) return null;
  if (!(plan.rate > 0) && (inputs.payCurrency !== "USD" || changeCurrency !== "USD")) return null;
  return previewTender({
    ...(plan.liraMode ? { dueLbp: plan.dueLbp } : { dueUsd: plan.amountDueUsd }),
    rate: plan.rate,
    payCurrency: inputs.payCurrency,
    tendered: method === "cash" ? inputs.tendered : "",
    changeCurrency,
    config,
    method,
  });
}

/** The legs an account sale becomes: none for a plain one, cash and on-account for a part paid now. */
function accountLegs(
  facts: PaymentFactsForDraft,
  inputs: PaymentInputs,
): { legs: PaymentEntry[] | null; plain: ReturnType<typeof paidNowPlan> } {
  const { plan } = facts;
  const paidNow = TYPED_DOLLARS.test(inputs.paidNow.trim()) ? inputs.paidNow.trim() : "";
  const plain = paidNowPlan(plan.amountDueUsd, paidNow);
  if (!plan.liraMode) {
    if (plain.kind !== "legs") return { legs: null, plain };
    const [cash, cod] = plain.legs;
    return {
      legs: [
        { method: "cash", amountUsd: Number(cash.amountUsd), amountTendered: Number(cash.amountTendered) },
        { method: "cod", amountUsd: Number(cod.amountUsd) },
      ],
      plain,
    };
  }
  // In lira mode the customer's debt is kept in lira: the legs always go with their currencies.
  const usdLegs: PaymentLeg[] =
    plain.kind === "legs"
      ? plain.legs.map((leg) => ({ method: leg.method, currency: "USD", amountNative: leg.amountUsd }))
      : [{ method: "cod", currency: "USD", amountNative: fixedText(plan.amountDueUsd, 2, "amount") }];
  const rate = rateOf(plan);
  const due = numberToDecimal(plan.dueLbp, "liraAmount");
  const legs = codLegInLira(due, rate, usdLegs);
  const settled = liraSettlementOrLastDue(due, rate, legs, facts.config).settlement;
  return { legs: settled ? currencyEntries(legs, settled) : null, plain };
}

function currencyEntries(legs: readonly PaymentLeg[], settlement: Settlement): PaymentEntry[] {
  return legs.map((leg, i) => ({
    method: leg.method,
    amountUsd: Number(settlement.legs[i]!.amountUsd),
    currency: leg.currency,
    amountNative: leg.amountNative,
  }));
}

/** The change of a dollar cash leg handed over above its amount, in dollars. */
function tenderChange(leg: SplitLeg): { currency: Currency; amount: string } | null {
  if (leg.method !== "cash" || leg.currency !== "USD" || leg.amountTendered === undefined) return null;
  const over = toCents(leg.amountTendered, "amount") - toCents(leg.amountUsd, "amount");
  return over > 0n ? { currency: "USD", amount: centsToText(over) } : null;
}

function plainSplit(plan: PaymentPlan, legs: readonly SplitLeg[]) {
  const complete =
    legs.length > 0 &&
    plainSplitComplete(
      plan.amountDueUsd,
      legs.map((leg) => Number(leg.amountUsd)),
    );
  const entries: PaymentEntry[] = legs.map((leg) => ({
    method: leg.method,
    amountUsd: Number(leg.amountUsd),
    ...(leg.method === "cash" ? { amountTendered: Number(leg.amountTendered ?? leg.amountUsd) } : {}),
  }));
  return { settlement: null, lastDue: null, complete, entries, withCurrencies: false, legChanges: legs.map(tenderChange) };
}

/**
 * A split the settlement engine settles. The legs settle at their amounts
 * first, so a dollar leg that leaves something to pay is not taken for the
 * last one; once they do, the last leg's cash handed over is settled in its
 * place, so its change is the engine's and the payment records the cash as
 * handed over. An earlier dollar cash leg keeps its tender beside it.
 */
function settledSplit(facts: PaymentFactsForDraft, inputs: PaymentInputs, legs: PaymentLeg[]) {
  const { plan, config } = facts;
  const rate = rateOf(plan);
  const settle = (these: PaymentLeg[]) =>
    plan.liraMode
      ? liraSettlementOrLastDue(numberToDecimal(plan.dueLbp, "liraAmount"), rate, these, config)
      : settlementOrLastDue(fixedText(plan.amountDueUsd, 2, "amount"), rate, these, config);
  let attempt = settle(legs);
  const lastAt = inputs.legs.length - 1;
  const lastTender = lastAt >= 0 && legs.length === inputs.legs.length ? tenderChange(inputs.legs[lastAt]!) : null;
  let handed = legs;
  if (attempt.settlement && lastTender) {
    handed = legs.map((leg, i) => (i === lastAt ? { ...leg, amountNative: inputs.legs[lastAt]!.amountTendered! } : leg));
    attempt = settle(handed);
  }
  const settlement = attempt.settlement;
  const entries = settlement
    ? currencyEntries(handed, settlement).map((entry, i) => {
        const tendered = inputs.legs[i] && tenderChange(inputs.legs[i]) ? inputs.legs[i].amountTendered : undefined;
        return tendered === undefined ? entry : { ...entry, amountTendered: Number(tendered) };
      })
    : [];
  const legChanges = inputs.legs.map((leg, i) => {
    if (i !== lastAt) return tenderChange(leg);
    const change = settlement?.change;
    return change ? { currency: change.currency, amount: change.amountNative } : null;
  });
  // A last due is only worth saying when the legs already cover what is due:
  // before that, what remains is the next leg's to pay.
  const covered = compareDecimal(splitRemaining(plan, inputs.legs), "0") <= 0;
  return {
    settlement,
    lastDue: covered ? attempt.lastDue : null,
    complete: settlement !== null,
    entries,
    withCurrencies: true,
    legChanges: settlement ? legChanges : inputs.legs.map(tenderChange),
  };
}

function splitState(facts: PaymentFactsForDraft, inputs: PaymentInputs) {
  const { plan, config } = facts;
  const rate = rateOf(plan);
  const legs: PaymentLeg[] = plan.liraMode ? codLegInLira(numberToDecimal(plan.dueLbp, "liraAmount"), rate, inputs.legs) : inputs.legs;
  return splitNeedsSettlement(plan, legs, config) ? settledSplit(facts, inputs, legs) : plainSplit(plan, inputs.legs);
}

function typedTenderError(preview: TenderPreview | null, inputs: PaymentInputs, plan: PaymentPlan): PaymentDraft["tenderError"] {
  if (tenderBeyondCeiling(inputs.tendered, inputs.payCurrency, plan.rate)) return "tooLarge";
  if (preview) return preview.error;
  if (!TYPED_DOLLARS.test(inputs.tendered)) return "invalid";
  return plainTenderCovers(inputs.tendered, plan.amountDueUsd) ? null : "short";
}

/** Whether a tender typed without a preview covers the due: at least the due, to the cent. */
function plainTenderCovers(tendered: string, dueUsd: number): boolean {
  return TYPED_DOLLARS.test(tendered) && toCents(tendered, "amount") >= toCents(fixedText(dueUsd, 2, "amount"), "amount");
}

/**
 * The typed fields read as plain decimals. A field that is not an amount in
 * the page's language reads as nothing typed; `tenderUnreadable` says so for
 * the tender, whose field then shows the error and blocks the payment.
 */
function readInputs(inputs: PaymentInputs, language: Language): { inputs: PaymentInputs; tenderUnreadable: boolean } {
  const tendered = readTypedAmount(inputs.tendered, language);
  const paidNow = readTypedAmount(inputs.paidNow, language);
  return { inputs: { ...inputs, tendered: tendered ?? "", paidNow: paidNow ?? "" }, tenderUnreadable: tendered === null };
}

export function paymentDraft(facts: PaymentFactsForDraft, typedInputs: PaymentInputs): PaymentDraft {
  const { plan, config } = facts;
  const { inputs, tenderUnreadable } = readInputs(typedInputs, facts.language);
  const changeCurrency = inputs.changeCurrency ?? inputs.payCurrency;
  const cash = !inputs.split && inputs.method === "cash";
  const preview = cash ? previewOf(plan, config, inputs, "cash") : null;
  const cardPreview = !inputs.split && inputs.method === "card" ? previewOf(plan, config, inputs, "card") : null;
  const previewOk = preview !== null && preview.error === null;
  const onAccount = !inputs.split && inputs.method === "cod" && !plan.nothingDue;
  const account = onAccount ? accountLegs(facts, inputs) : null;
  const split = inputs.split ? splitState(facts, inputs) : null;

  const typed = cash && !plan.nothingDue && typedInputs.tendered.trim() !== "";
  const tenderError = !typed ? null : tenderUnreadable ? "invalid" : typedTenderError(preview, inputs, plan);
  const tenderAcceptable = tenderError === null;
  const currencySeen = inputs.method === "card" ? cardPreview !== null && cardPreview.error === null : previewOk;
  const currencyAcceptable = plan.nothingDue
    ? true
    : plan.liraMode
      ? inputs.method === "cod" || currencySeen
      : inputs.payCurrency === "USD" || currencySeen;
  const customerMissing =
    !facts.delivery && !facts.customerId && (onAccount || (inputs.split && inputs.legs.some((leg) => leg.method === "cod")));
  const block = completionBlock({
    split: inputs.split,
    tenderAcceptable,
    currencyAcceptable,
    splitComplete: split?.complete ?? false,
    roundingMatters: roundingMatters(plan.liraMode, inputs.payCurrency, changeCurrency),
    roundingFetching: facts.roundingFetching,
    waitingForRounding: waitingForRounding(plan, facts.liraOffered, facts.roundingFetching, facts.reachable),
    paymentInFlight: facts.paymentInFlight,
    liraAccountLegsSettle: !onAccount || !plan.liraMode || account?.legs !== null,
    accountSaleWithoutCustomer: customerMissing,
    cartChangePending: facts.cartChangePending,
    serialsComplete: facts.serialsComplete,
  });

  const path = paymentPath({
    split: inputs.split,
    accountLegsFormed: account?.legs != null,
    previewWithoutError: previewOk,
    liraMode: plan.liraMode,
    previewNeedsSettlement: previewOk && needsSettlementPath(preview, inputs.payCurrency, changeCurrency),
  });

  const request = commonFields(facts);
  if (path === "tender" && preview) {
    Object.assign(request, {
      paymentMethod: "cash",
      payments: [
        {
          method: "cash",
          amountUsd: Number(preview.saleUsd),
          currency: inputs.payCurrency,
          amountNative: preview.tenderedNative ?? undefined,
          changeCurrency,
        },
      ],
      cashRounding: config,
    });
  } else if (path === "legs") {
    const entries = split ? split.entries : account!.legs!;
    const withCurrencies = split ? split.withCurrencies : plan.liraMode;
    Object.assign(request, { paymentMethod: "cash", payments: entries, ...(withCurrencies ? { cashRounding: config } : {}) });
  } else {
    Object.assign(request, plainFields(plan, inputs, account?.plain ?? null));
  }
  return {
    preview,
    cardPreview,
    change: tenderUnreadable ? null : changeOf(preview, inputs, plan),
    settlement: split?.settlement ?? null,
    lastDue: split?.lastDue ?? null,
    legChanges: split?.legChanges ?? [],
    splitComplete: split?.complete ?? false,
    tenderError,
    path,
    block,
    request: request as PaymentDraft["request"],
  };
}

function commonFields(facts: PaymentFactsForDraft): Partial<ProcessPaymentInput> {
  const { plan } = facts;
  const fields: Partial<ProcessPaymentInput> = { expectedCartTotalUsd: fixedText(facts.totalUsd, 2, "total") };
  if (plan.liraPriced && /^\d+$/.test(facts.totalLbp)) fields.expectedCartTotalLbp = facts.totalLbp;
  if (plan.liraMode) fields.priceCurrency = "LBP";
  if (plan.credit > 0) fields.exchangeCreditUsd = plan.credit;
  if (facts.exchangeReturnId) fields.exchangeReturnId = facts.exchangeReturnId;
  if (facts.loyalty) {
    fields.loyaltyPointsToRedeem = facts.loyalty.points;
    fields.loyaltyCreditUsd = facts.loyalty.creditUsd;
  }
  if (facts.customerId) fields.customerId = facts.customerId;
  if (facts.orderType) fields.orderType = facts.orderType;
  if (facts.deliveryApp) {
    fields.orderType = "online_order";
    fields.deliveryApp = facts.deliveryApp;
  }
  if (facts.serials.length > 0) fields.serials = facts.serials;
  return fields;
}

function plainFields(
  plan: PaymentPlan,
  inputs: PaymentInputs,
  account: ReturnType<typeof paidNowPlan> | null,
): Partial<ProcessPaymentInput> {
  if (plan.nothingDue) return { paymentMethod: "cash" };
  if (account?.kind === "cash") return { paymentMethod: "cash", amountTendered: Number(account.amountTendered) };
  if (inputs.method !== "cash") return { paymentMethod: inputs.method };
  return { paymentMethod: "cash", amountTendered: inputs.tendered === "" ? plan.amountDueUsd : Number(inputs.tendered) };
}

function changeOf(preview: TenderPreview | null, inputs: PaymentInputs, plan: PaymentPlan): PaymentDraft["change"] {
  if (preview && preview.error === null) {
    return preview.change ? { currency: preview.change.currency, amount: preview.change.amountNative } : null;
  }
  if (inputs.method !== "cash" || inputs.split || !plainTenderCovers(inputs.tendered, plan.amountDueUsd)) return null;
  const over = toCents(inputs.tendered, "amount") - toCents(fixedText(plan.amountDueUsd, 2, "amount"), "amount");
  return over > 0n ? { currency: "USD", amount: centsToText(over) } : null;
}

/**
 * The leg "Add Split" adds: a lira leg at its dollar worth, a dollar leg no
 * larger than what remains. Its amounts come as `readTypedAmount` reads them.
 */
export function newSplitLeg(
  plan: PaymentPlan,
  leg: { method: PaymentMethod; currency: Currency; amount: string; tendered: string },
  remainingDue: string | null,
): SplitLeg {
  const amount = leg.amount.trim();
  if (leg.currency === "LBP") {
    return {
      method: leg.method,
      currency: "LBP",
      amountNative: amount,
      amountUsd: centsToText(valueInUsdCents(amount, "LBP", rateOf(plan))),
    };
  }
  const capped = remainingDue !== null && compareDecimal(amount, remainingDue) > 0 ? remainingDue : amount;
  const amountUsd = fixedText(capped, 2, "amount");
  const tendered = leg.tendered.trim();
  return {
    method: leg.method,
    currency: "USD",
    amountNative: amountUsd,
    amountUsd,
    ...(leg.method === "cash" ? { amountTendered: tendered === "" ? amountUsd : fixedText(tendered, 2, "amount") } : {}),
  };
}

/** What a split still has to pay: dollars, or lira in lira mode. */
export function splitRemaining(plan: PaymentPlan, legs: readonly SplitLeg[]): string {
  if (plan.liraMode) return remainingLira(numberToDecimal(plan.dueLbp, "liraAmount"), rateOf(plan), legs);
  const paid = legs.reduce((sum, leg) => sum + toCents(leg.amountUsd, "amount"), 0n);
  const left = toCents(fixedText(plan.amountDueUsd, 2, "amount"), "amount") - paid;
  return centsToText(left > 0n ? left : 0n);
}
