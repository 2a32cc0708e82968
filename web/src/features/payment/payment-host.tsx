// Where the payment dialog is drawn: nothing until a payment is asked for,
// then the dialog's own chunk, loaded on first use.
import { lazy, Suspense } from "react";
import { endPayment, usePaymentStore } from "./payment-store";

const PaymentDialog = lazy(() => import("./payment-dialog").then(({ PaymentDialog }) => ({ default: PaymentDialog })));

export function PaymentHost() {
  const request = usePaymentStore((state) => state.request);
  if (!request) return null;
  return (
    <Suspense fallback={null}>
      <PaymentDialog key={request.cartId + request.mode} request={request} onDone={endPayment} />
    </Suspense>
  );
}
