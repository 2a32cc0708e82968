// The decisions of completing a sale, free of React and the server: what a
// payment's outcome leads to and whether the receipt dialog prints by
// itself. The screens act on them.
import type { PaymentOutcome } from "./complete-sale";

/** What follows a payment: nothing more, a drawer kick, a receipt printed at once, or the receipt dialog. */
export type AfterPayment = "end" | "kick-drawer" | "print" | "dialog";

export function afterPayment(outcome: Pick<PaymentOutcome, "print" | "quick" | "cashTaken">, drawerOnReceipt: boolean): AfterPayment {
  if (!outcome.print) return outcome.cashTaken && drawerOnReceipt ? "kick-drawer" : "end";
  return outcome.quick ? "print" : "dialog";
}

/** The amount of a quick sale's toast: the cash taken, else the cart's dollar total. */
export function quickToastAmount(
  cash: PaymentOutcome["cash"],
  cartTotalUsd: string | null,
): { amount: number | string; currency: "USD" | "LBP" } | null {
  if (cash) return cash;
  return cartTotalUsd === null ? null : { amount: cartTotalUsd, currency: "USD" };
}

/** What the receipt dialog's own print knows once its receipt, template, business and printers are in. */
export interface AutoPrintFacts {
  opened: boolean;
  autoPrintReceipt: boolean;
  alreadyPrinted: boolean;
  receiptReady: boolean;
  thermalAvailable: boolean;
}

/** Whether the receipt dialog prints by itself, or says that no receipt printer is set. */
export function autoPrintStep(facts: AutoPrintFacts): "skip" | "print" | "no-printer" {
  if (!facts.opened || !facts.autoPrintReceipt || facts.alreadyPrinted || !facts.receiptReady) return "skip";
  return facts.thermalAvailable ? "print" : "no-printer";
}
