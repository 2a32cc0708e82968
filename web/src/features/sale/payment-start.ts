// Where payment starts: the Pay button, "pos:open-payment" and F10 or
// Shift+F10 hand the cart here with the mode and the serial numbers the
// sale screen gathered, and the payment dialog takes it from there.
import { offer } from "../../platform/bus/bus";
import type { PaymentMode, PaymentRequest } from "../../platform/bus/messages";

export type { PaymentMode, PaymentRequest };

export function openPaymentDialog(request: PaymentRequest): void {
  offer("payment:ask", request);
}
