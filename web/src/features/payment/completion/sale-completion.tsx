// The sale screen's part in completing a sale: it takes the payment's
// outcome (complete-sale.ts) and starts the next sale, shows the quick
// sale's toast, kicks the drawer or prints the receipt or shows the receipt
// dialog; it answers the last-receipt key (F6) and the bill (F7, "Print
// Bill"). Mounted once by the sale screen.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, ShiftSale } from "../../../../../contract/server";
import { useLazyPart } from "../../../platform/boot/lazy-part";
import { toast } from "../../../platform/notify/toast-store";
import { receiptToReprint } from "../../../domain/offline/history";
import { openCashDrawer, type ReceiptRecord } from "../../../platform/printing/print-hook";
import "./completion.css";
import { toServerCallError } from "../../../domain/lib/call-error";
import { getConnectivity } from "../../../platform/server/connectivity";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { spendExchangeCredit, useTillSession } from "../../../platform/session/till-session";
import { lazyModule } from "../../../platform/shell/lazy";
import { cartKey } from "../../../platform/till-cart/cart-queue";
import { amountText } from "../../../domain/till-core";
import { useBusHandler } from "../../../platform/bus/use-bus";
import { afterPayment, quickToastAmount } from "./choices";
import type { PaymentOutcome } from "./complete-sale";
import { markReceiptShown } from "./interrupted-sale";
import { InterruptedSaleNotice, settleInterruptedSale, useLookForInterruptedSale } from "./interrupted-sale-notice";
import { keptOfflineSalesOfShift } from "./kept-receipts";
import { ReceiptPreview } from "./receipt-preview";
import { drawerOnReceipt } from "../../../platform/printing/receipt-sources";
import { useReceiptPrinting } from "./receipt-print";

const loadReceiptDialog = lazyModule(() => import("./receipt-dialog").then(({ ReceiptDialog }) => ReceiptDialog));
const loadBillDialog = lazyModule(() => import("./bill-dialog").then(({ BillDialog }) => BillDialog));

interface ShownReceipt {
  transactionId: string;
  receipt: ReceiptRecord | null;
}

/**
 * Takes each payment outcome of the register as the payment hands it over,
 * so its receipt is asked for at that moment, not at the next paint. A fault
 * here is thrown again on its own, so it can never turn the payment that
 * handed the outcome over into a failure.
 */
function useNewCompletions(registerId: string, take: (outcome: PaymentOutcome) => void): void {
  useBusHandler("payment:completed", (outcome) => {
    if (outcome.registerId !== registerId) return false;
    try {
      take(outcome);
    } catch (error) {
      queueMicrotask(() => {
        throw error;
      });
    }
  });
}

function useLastReceipt(registerId: string, reprint: (target: { transactionId: string | null; receipt: ReceiptRecord | null }) => void) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const shiftId = useTillSession((state) => state.shiftId);
  return useCallback(async () => {
    const kept = await keptOfflineSalesOfShift(registerId, shiftId);
    let answered: ShiftSale[] | null = null;
    if (getConnectivity().status !== "disconnected" && shiftId) {
      try {
        answered = await server.pos.transactions.lastCompletedSale.query({ shiftId });
      } catch (error) {
        if (kept.length === 0) {
          toast.error(t("completion.printFailed"), toServerCallError(error).message);
          return;
        }
      }
    }
    const choice = receiptToReprint(answered, kept);
    if (choice.kind === "kept") reprint({ transactionId: null, receipt: choice.receipt });
    else if (choice.kind === "server") reprint({ transactionId: choice.id, receipt: null });
    else if (choice.kind === "no-slip") toast.warning(t("completion.lastReceipt.notKept"));
    else if (answered === null) toast.warning(t("completion.lastReceipt.needsConnection"));
    else toast.warning(t("completion.lastReceipt.none"));
  }, [registerId, reprint, server, shiftId, t]);
}

export function SaleCompletion({ registerId, cart }: { registerId: string; cart: Cart | undefined }) {
  const { t } = useTranslation("pos");
  const queryClient = useQueryClient();
  const printing = useReceiptPrinting();
  const [shown, setShown] = useState<ShownReceipt | null>(null);
  // The transaction whose receipt dialog is open now, for its own print that finishes later.
  const shownNow = useRef<string | null>(null);
  const [billOpen, setBillOpen] = useState(false);
  const ReceiptDialog = useLazyPart(loadReceiptDialog, shown !== null);
  const BillDialog = useLazyPart(loadBillDialog, billOpen);

  useLookForInterruptedSale(registerId);
  useNewCompletions(registerId, (outcome) => {
    // The receipt is asked for first, before the screen's own reads and drawing queue up behind it.
    const next = afterPayment(outcome, drawerOnReceipt());
    const sale = { transactionId: outcome.transactionId, receipt: outcome.receipt };
    // The cashier has moved on from the sale a stop cut off.
    settleInterruptedSale();
    // Without a dialog the cashier learns of the sale now; a dialog marks it once it shows.
    if (next !== "dialog") markReceiptShown(registerId, [sale.transactionId, sale.receipt?.transactionNumber]);
    if (next === "kick-drawer") void openCashDrawer();
    else if (next === "print") printing.print({ ...sale, openDrawer: true });
    else if (next === "dialog") {
      shownNow.current = sale.transactionId;
      printing.printOnOpen(sale, () => shownNow.current === sale.transactionId);
      setShown(sale);
    }
    // The server has started a new cart: reading it again also forgets the customer and the order type.
    // The payment's own queue may be reading it already; that read is joined, not cut short, so the
    // payment dialog that waits on it never closes over the paid cart.
    void queryClient.invalidateQueries({ queryKey: cartKey(registerId) }, { cancelRefetch: false });
    void queryClient.invalidateQueries({ queryKey: procedureKey("pos.returns.getPending", { registerId }) });
    // The exchange this sale finished has given its credit: the next sale starts without it.
    spendExchangeCredit();
    if (outcome.quick) {
      const paid = quickToastAmount(outcome.cash, cart?.totalUsd ?? null);
      if (paid) toast.success(t("completion.paidInCash", { amount: amountText(paid.amount, paid.currency) }));
    }
  });

  const reprint = printing.print;
  const printLast = useLastReceipt(
    registerId,
    useCallback((target) => reprint({ ...target, openDrawer: false }), [reprint]),
  );
  useBusHandler("pos:print-last-receipt", () => void printLast());
  useBusHandler("pos:print-bill", () => {
    if ((cart?.items.length ?? 0) > 0) setBillOpen(true);
  });

  return (
    <>
      {printing.printable && !shown ? (
        <div className="receipt-printable receipt-printable-hidden">
          <ReceiptPreview receipt={printing.printable} businessName={null} />
        </div>
      ) : null}
      {shown && ReceiptDialog ? (
        <ReceiptDialog
          key={shown.transactionId}
          transactionId={shown.transactionId}
          localReceipt={shown.receipt}
          onShown={(number) => markReceiptShown(registerId, [shown.transactionId, number])}
          onNewSale={() => {
            shownNow.current = null;
            setShown(null);
          }}
        />
      ) : null}
      <InterruptedSaleNotice registerId={registerId} print={reprint} />
      {billOpen && cart && BillDialog ? <BillDialog cart={cart} registerId={registerId} onClose={() => setBillOpen(false)} /> : null}
    </>
  );
}
