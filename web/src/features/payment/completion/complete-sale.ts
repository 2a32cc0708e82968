// What the sale screen does once a payment was taken: the receipt printed
// or shown, the drawer, the toast of a quick sale, and the next sale. The
// payment dialog hands its outcome here and nothing else; the sale screen's
// completion host (sale-completion.tsx) takes it from the store below, so a
// payment that ends while the host is mounted is completed exactly once.
import { create } from "zustand";
import type { ReceiptRecord } from "../../../platform/printing/print-hook";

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

export interface CompletedSale {
  outcome: PaymentOutcome;
  /** Counts hand-overs, so the host tells a new sale from a repaint. */
  seq: number;
}

interface CompletionState {
  latest: CompletedSale | null;
}

export const useCompletedSale = create<CompletionState>(() => ({ latest: null }));

export function completeSale(outcome: PaymentOutcome): void {
  const seq = (useCompletedSale.getState().latest?.seq ?? 0) + 1;
  useCompletedSale.setState({ latest: { outcome, seq } });
}
