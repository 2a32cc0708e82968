// What the customer still owes, or is owed, once the credit of a returned
// sale is taken off this order's total: in lira on a lira-priced cart (the
// cash-rounded total against the credit's lira figure, or its dollars at the
// cart's rate), else in dollars.
import { compareDecimal, numberToDecimal, subtractDecimal } from "../../../../contract/rules/decimal";
import { usdToLira, type Currency } from "../../../../contract/rules/currency";
import type { ExchangeCredit } from "../../platform/session/till-session";

export interface ExchangeDue {
  currency: Currency;
  /** The credit in that currency, as decimal text. */
  credit: string;
  kind: "due" | "refund";
  /** What is due or to refund, never below zero. */
  amount: string;
}

export function exchangeDue(
  credit: Pick<ExchangeCredit, "amount" | "amountLbp">,
  total: { liraPriced: boolean; dollars: number; liraRounded: number; rate: number },
): ExchangeDue {
  const lira = total.liraPriced;
  const currency: Currency = lira ? "LBP" : "USD";
  const creditText = lira ? (credit.amountLbp ?? usdToLira(credit.amount, numberToDecimal(total.rate, "exchangeRate"))) : credit.amount;
  const totalText = numberToDecimal(lira ? total.liraRounded : total.dollars, "amount");
  if (compareDecimal(totalText, creditText) > 0)
    return { currency, credit: creditText, kind: "due", amount: subtractDecimal(totalText, creditText) };
  return { currency, credit: creditText, kind: "refund", amount: subtractDecimal(creditText, totalText) };
}
