// Where the payment dialog is drawn: nothing until the sale screen asks for a
// payment over the bus, then the dialog's own chunk, loaded on first use. The
// customer picker of an account sale is handed in by whoever mounts it.
import { lazy, Suspense, useState } from "react";
import type { PaymentRequest } from "../../platform/bus/messages";
import type { CustomerPickerSlot } from "./payment-dialog";
import { useBusHandler } from "../../platform/bus/use-bus";

const PaymentDialog = lazy(() => import("./payment-dialog").then(({ PaymentDialog }) => ({ default: PaymentDialog })));

export function PaymentHost({ customerPicker }: { customerPicker: CustomerPickerSlot }) {
  const [request, setRequest] = useState<PaymentRequest | null>(null);
  // A payment already open for the cart stays as it is.
  useBusHandler("payment:ask", (asked) => setRequest((open) => (open && open.cartId === asked.cartId ? open : asked)));
  if (!request) return null;
  return (
    <Suspense fallback={null}>
      <PaymentDialog
        key={request.cartId + request.mode}
        request={request}
        onDone={() => setRequest(null)}
        customerPicker={customerPicker}
      />
    </Suspense>
  );
}
