// Printing a sale's receipt without the dialog: right after a quick sale
// (with the drawer) and for a reprint (without it). The receipt is the one
// kept on the till when given, else the server's; printing waits until the
// printer assignment and the business details are known, and each request
// prints once however often the screen repaints.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "../notify/toast-store";
import { usePrintHook, type ReceiptRecord } from "../printing/print-hook";
import { toServerCallError } from "../server/call-error";
import { getConnectivity } from "../server/connectivity";
import { usePage } from "../session/page-objects";
import { businessQuery, receiptQuery, settledTemplate, templateOf } from "./receipt-sources";

export interface ReceiptPrintRequest {
  /** The server's sale; null for a receipt kept on the till alone. */
  transactionId: string | null;
  receipt: ReceiptRecord | null;
  /** A sale's first print kicks the drawer; a reprint never does. */
  openDrawer: boolean;
}

/** A receipt that could not be fetched is only news while the server is there to ask. */
export function receiptFailureShown(error: unknown): boolean {
  const failure = toServerCallError(error);
  return getConnectivity().status !== "disconnected" && !failure.neverSent && !failure.transport;
}

export function useReceiptPrinting() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const hook = usePrintHook();
  const [pending, setPending] = useState<{ request: ReceiptPrintRequest; seq: number } | null>(null);
  // Kept on the page, hidden, for the web view's print when no receipt printer can take it.
  const [printable, setPrintable] = useState<ReceiptRecord | null>(null);

  const run = useCallback(
    async (request: ReceiptPrintRequest) => {
      // The receipt, the template and the business details are asked for side by side.
      const templateSettled = request.receipt ? Promise.resolve(null) : settledTemplate(queryClient, server);
      const businessKnown = queryClient.fetchQuery(businessQuery(server)).catch(() => null);
      let receipt = request.receipt;
      try {
        if (!receipt && request.transactionId) receipt = await queryClient.fetchQuery(receiptQuery(server, request.transactionId));
      } catch (error) {
        if (receiptFailureShown(error)) toast.error(t("completion.printFailed"), toServerCallError(error).message);
        return;
      }
      if (!receipt) return;
      setPrintable(receipt);
      const [template, business] = await Promise.all([templateSettled, businessKnown]);
      await hook.printReceipt(receipt, business?.name ?? null, business?.logoUrl ?? null, templateOf(receipt, template), {
        openDrawer: request.openDrawer,
      });
    },
    [hook, queryClient, server, t],
  );

  const known = hook.isReceiptPrinterKnown;
  useEffect(() => {
    if (!pending || !known) return;
    setPending(null);
    void run(pending.request);
  }, [pending, known, run]);

  const print = useCallback((request: ReceiptPrintRequest) => setPending((before) => ({ request, seq: (before?.seq ?? 0) + 1 })), []);
  return { print, printable };
}
