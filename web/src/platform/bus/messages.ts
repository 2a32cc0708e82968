// The messages screens hand each other, by name, with what each carries (the
// others carry nothing). The till's keys and menus name theirs in the till's
// table of events (TILL_EVENTS); the rest are the page's own.
import type { ReceiptRecord } from "../../domain/receipt/receipt-record";

export type PaymentMode = "pay" | "pay-no-receipt" | "quick" | "quick-no-receipt";

/** A cart the sale screen hands to the payment dialog, with the serial numbers it gathered. */
export interface PaymentRequest {
  registerId: string;
  cartId: string;
  mode: PaymentMode;
  serials: { variantId: string; serials: string[] }[];
}

/** What a payment that went through hands to the sale screen's completion. */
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

export interface BusMessages {
  "pos:open-payment": { mode: PaymentMode };
  "pos:print-last-receipt": undefined;
  "pos:print-bill": undefined;
  "pos:open-customer-picker": undefined;
  "pos:edit-line-note": undefined;
  "pos:sell-to-employee": undefined;
  "pos:delivery-details": undefined;
  "pos:apply-discount": { itemIds: string[] | null };
  "pos:hold-order": undefined;
  "pos:show-shortcuts": undefined;
  "pos:navigate": { path: string };
  /** A code scanned outside every text field; the screen that takes it looks it up. */
  "pos:scanned-code": { code: string };
  "pos:clear-line-selection": undefined;
  /** Registered by a dialog that waits for the next scan: it takes the scan before any screen. */
  "pos:next-scan": { code: string };
  /** The payment dialog for a cart; the payment host is registered while the sale screen is. */
  "payment:ask": PaymentRequest;
  /** Registered by the payment dialog while it is shown: the payment is open. */
  "payment:open": undefined;
  "payment:completed": PaymentOutcome;
  "session:sign-out": undefined;
  "about:open": undefined;
  /** Heard by every loop that keeps the offline settings and the sale snapshot fresh. */
  "offline:warm-up": undefined;
}
