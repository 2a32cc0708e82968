// The payment the sale screen asked for, from the moment the cashier pressed
// Pay (or F10) until the dialog ends. The sale screen calls in from outside
// React; the dialog's host draws what is asked here.
import { create } from "zustand";
import type { PaymentRequest } from "../sale/payment-start";

interface PaymentStoreState {
  request: PaymentRequest | null;
}

export const usePaymentStore = create<PaymentStoreState>(() => ({ request: null }));

/** Opens the dialog for a cart; a payment already open for it stays as it is. */
export function askForPayment(request: PaymentRequest): void {
  const open = usePaymentStore.getState().request;
  if (open && open.cartId === request.cartId) return;
  usePaymentStore.setState({ request });
}

export function endPayment(): void {
  usePaymentStore.setState({ request: null });
}
