// Where payment starts. The payment dialog is not part of this screen yet:
// `openPaymentDialog` is the hook point it plugs into, with everything the
// sale screen gathers before it (the mode and the serial numbers). Until
// then it tells the cashier that payment is not available here.
import { i18n } from "../i18n";
import { toast } from "../notify/toast-store";

export type PaymentMode = "pay" | "pay-no-receipt" | "quick" | "quick-no-receipt";

export interface PaymentRequest {
  registerId: string;
  cartId: string;
  mode: PaymentMode;
  serials: { variantId: string; serials: string[] }[];
}

export function openPaymentDialog(request: PaymentRequest): void {
  void request;
  toast.warning(i18n.t("sale.payment.notYet", { ns: "pos" }));
}
