// Where payment starts: the Pay button, "pos:open-payment" and F10 or
// Shift+F10 hand the cart here with the mode and the serial numbers the
// sale screen gathered, and the payment dialog takes it from there.
import { askForPayment } from "../payment/payment-store";

export type PaymentMode = "pay" | "pay-no-receipt" | "quick" | "quick-no-receipt";

export interface PaymentRequest {
  registerId: string;
  cartId: string;
  mode: PaymentMode;
  serials: { variantId: string; serials: string[] }[];
}

export function openPaymentDialog(request: PaymentRequest): void {
  askForPayment(request);
}
