// The payment dialog's preview of one tender: what is due in the chosen
// currency after the shop's rounding, what it was before, what the tender
// settles to and the change owed. Recomputed on every keystroke, from text.
import { type Currency, rateText } from "../../../../contract/rules/currency";
import { compareDecimal, fixedText, numberToDecimal } from "../../../../contract/rules/decimal";
import {
  type CashRoundingConfig,
  type PaymentMethod,
  convertLiraDue,
  dueInCurrency,
  liraDueInCurrency,
  plainDueInCurrency,
} from "../../../../contract/rules/cash-rounding";
import { type Change, type PaymentLeg, settleLiraPayment, settlePayment } from "../../../../contract/rules/settlement";
import { TillRuleError } from "../../../../contract/rules/errors";

export interface TenderPreviewInput {
  /** The dollar due of a dollar-priced sale. */
  dueUsd?: number;
  /** The whole-lira due of a lira-priced sale. */
  dueLbp?: number;
  rate: number;
  payCurrency: Currency;
  tendered: string;
  changeCurrency: Currency;
  config: CashRoundingConfig;
  method?: PaymentMethod;
}

export interface TenderPreview {
  dueNative: string | null;
  exactNative: string | null;
  tenderedNative: string | null;
  change: Change | null;
  saleUsd: string | null;
  roundingUsd: string | null;
  error: null | "invalid" | "short";
}

const TENDER = /^\d+(?:\.\d{1,2})?$/;

function failed(error: "invalid" | "short", dueNative: string | null, exactNative: string | null, tendered: string | null): TenderPreview {
  return { dueNative, exactNative, tenderedNative: tendered, change: null, saleUsd: null, roundingUsd: null, error };
}

export function previewTender(input: TenderPreviewInput): TenderPreview {
  const method = input.method ?? "cash";
  const liraSale = input.dueLbp !== undefined;
  let due: string;
  let dueNative: string;
  let exactNative: string;
  const rate = rateText(input.rate);
  try {
    if (liraSale) {
      due = numberToDecimal(input.dueLbp!, "amountDue");
      dueNative = liraDueInCurrency(due, input.payCurrency, rate, method, input.config);
      exactNative = convertLiraDue(due, input.payCurrency, rate);
    } else {
      due = fixedText(input.dueUsd ?? 0, 2, "amountDue");
      dueNative = dueInCurrency(due, input.payCurrency, rate, method, input.config);
      exactNative = plainDueInCurrency(due, input.payCurrency, rate);
    }
  } catch (error) {
    if (error instanceof TillRuleError) return failed("invalid", null, null, null);
    throw error;
  }

  const typed = method === "card" ? "" : input.tendered.trim().replace(/,/g, "");
  if (typed !== "" && !TENDER.test(typed)) return failed("invalid", dueNative, exactNative, typed);
  const tendered = typed === "" ? dueNative : typed;
  if (compareDecimal(tendered, dueNative) < 0) return failed("short", dueNative, exactNative, tendered);

  const leg: PaymentLeg = { method, currency: input.payCurrency, amountNative: tendered };
  try {
    const settled = liraSale
      ? settleLiraPayment(due, rate, [leg], input.config, input.changeCurrency)
      : settlePayment(due, rate, [leg], input.config, input.changeCurrency);
    return {
      dueNative,
      exactNative,
      tenderedNative: tendered,
      change: settled.change,
      saleUsd: settled.legs[0]!.amountUsd,
      roundingUsd: settled.roundingUsd,
      error: null,
    };
  } catch (error) {
    if (error instanceof TillRuleError) return failed("invalid", dueNative, exactNative, tendered);
    throw error;
  }
}

/** A preview needs the settlement path rather than the plain cash request. */
export function needsSettlementPath(preview: TenderPreview, payCurrency: Currency, changeCurrency: Currency): boolean {
  if (payCurrency !== "USD" || changeCurrency !== payCurrency) return true;
  return preview.dueNative !== null && preview.exactNative !== null && compareDecimal(preview.dueNative, preview.exactNative) !== 0;
}
