// What the sale screen does once a payment was taken: the receipt printed
// or shown, the drawer, the toast of a quick sale, and the next sale. The
// payment dialog hands its outcome here and nothing else.
//
// Until the receipt dialog and the drawer are in place a completed sale only
// starts the next one (the caller reloads the cart).
import type { ReceiptRecord } from "../printing/print-hook";

export interface PaymentOutcome {
  registerId: string;
  transactionId: string;
  /** Whether the cashier asked for a receipt. */
  print: boolean;
  /** A quick payment (F10 or Shift+F10): a toast, no dialog. */
  quick: boolean;
  /** A payment entry took cash. */
  cashTaken: boolean;
  /** The cash handed over, when the sale had exactly one cash entry. */
  cash: { currency: "USD" | "LBP"; amount: number } | null;
  /** The receipt built on the till for a sale rung offline. */
  receipt: ReceiptRecord | null;
}

export function completeSale(outcome: PaymentOutcome): void {
  void outcome;
}
