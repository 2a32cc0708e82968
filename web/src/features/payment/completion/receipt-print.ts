// Printing a sale's receipt: right after a quick sale (with the drawer), by
// itself as the receipt dialog opens when the printer configuration asks for
// it (with the drawer, once per transaction), and for a reprint (without
// it). The receipt is the one kept on the till when given, else the
// server's. Each print starts the moment it is asked for, outside the
// screen's drawing: the receipt, the template and the business details are
// asked for side by side, and the print command leaves as soon as they are
// in, not once a dialog has loaded and drawn them.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { BusinessInfo, ReceiptTemplate } from "../../../../../contract/server";
import { toast } from "../../../platform/notify/toast-store";
import { usePrintHook, type PrintHook, type ReceiptRecord } from "../../../platform/printing/print-hook";
import { printersKnown } from "../../../platform/printing/printer-store";
import { toServerCallError } from "../../../domain/lib/call-error";
import { getConnectivity } from "../../../platform/server/connectivity";
import { usePage, type PageObjects } from "../../../platform/session/page-objects";
import { autoPrintStep } from "./choices";
import { autoPrintSetting, businessQuery, receiptQuery, settledTemplate, templateOf } from "../../../platform/printing/receipt-sources";

export interface ReceiptPrintRequest {
  /** The server's sale; null for a receipt kept on the till alone. */
  transactionId: string | null;
  receipt: ReceiptRecord | null;
  /** A sale's first print kicks the drawer; a reprint never does. */
  openDrawer: boolean;
}

/** A sale whose receipt dialog opens, with the receipt its payment answered (offline), if any. */
export interface OpenedReceipt {
  transactionId: string;
  receipt: ReceiptRecord | null;
}

/** Transactions whose receipt printed by itself as its dialog opened, in this page: never twice. */
const printedAutomatically = new Set<string>();

/** A receipt that could not be fetched is only news while the server is there to ask. */
export function receiptFailureShown(error: unknown): boolean {
  const failure = toServerCallError(error);
  return getConnectivity().status !== "disconnected" && !failure.neverSent && !failure.transport;
}

interface ReceiptSources {
  receipt: ReceiptRecord;
  template: ReceiptTemplate | null;
  business: BusinessInfo | null;
}

/**
 * The receipt, the template (none when it cannot be read, or for a receipt
 * kept on the till) and the business details, asked for side by side; null
 * when there is no receipt. A receipt that cannot be fetched is `onFailure`'s.
 */
async function gatherSources(
  queryClient: QueryClient,
  server: PageObjects["server"],
  sale: { transactionId: string | null; receipt: ReceiptRecord | null },
  onFailure: (error: unknown) => void,
): Promise<ReceiptSources | null> {
  const fetched = sale.receipt || !sale.transactionId ? null : queryClient.fetchQuery(receiptQuery(server, sale.transactionId));
  const template = sale.receipt ? Promise.resolve(null) : settledTemplate(queryClient, server);
  const business = queryClient.fetchQuery(businessQuery(server)).catch(() => null);
  let receipt = sale.receipt;
  try {
    if (fetched) receipt = await fetched;
  } catch (error) {
    onFailure(error);
    return null;
  }
  if (!receipt) return null;
  const [live, details] = await Promise.all([template, business, printersKnown()]);
  return { receipt, template: templateOf(receipt, live), business: details };
}

function printWith(hook: PrintHook, sources: ReceiptSources, openDrawer: boolean): Promise<boolean> {
  const { receipt, template, business } = sources;
  return hook.printReceipt(receipt, business?.name ?? null, business?.logoUrl ?? null, template, { openDrawer });
}

export function useReceiptPrinting() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const hook = usePrintHook();
  // The hook as last drawn: a print that started earlier sees whether a receipt printer is there now.
  const current = useRef(hook);
  current.current = hook;
  // Kept on the page, hidden, for the web view's print when no receipt printer can take it.
  const [printable, setPrintable] = useState<ReceiptRecord | null>(null);

  // The sale is complete either way; the cashier learns why its receipt did not come.
  const failed = useCallback(
    (error: unknown) => {
      if (receiptFailureShown(error)) toast.error(t("completion.printFailed"), toServerCallError(error).message);
    },
    [t],
  );

  const print = useCallback(
    (request: ReceiptPrintRequest) => {
      void (async () => {
        const sources = await gatherSources(queryClient, server, request, failed);
        if (!sources) return;
        setPrintable(sources.receipt);
        await printWith(current.current, sources, request.openDrawer);
      })();
    },
    [queryClient, server, failed],
  );

  /**
   * The receipt dialog's own print, decided as the dialog opens: once per
   * transaction, when the printer configuration asks for it and the dialog
   * is still open once everything is in (`stillShown`). A receipt that
   * cannot be fetched says so beside the dialog's "Receipt not found".
   */
  const printOnOpen = useCallback(
    (sale: OpenedReceipt, stillShown: () => boolean) => {
      if (printedAutomatically.has(sale.transactionId)) return;
      void (async () => {
        const [on, sources] = await Promise.all([autoPrintSetting(queryClient, server), gatherSources(queryClient, server, sale, failed)]);
        const step = autoPrintStep({
          opened: stillShown(),
          autoPrintReceipt: on,
          alreadyPrinted: printedAutomatically.has(sale.transactionId),
          receiptReady: sources !== null,
          thermalAvailable: current.current.isThermalAvailable,
        });
        if (step === "skip") return;
        printedAutomatically.add(sale.transactionId);
        if (step === "no-printer") toast.error(t("completion.receipt.noPrinter"), t("completion.receipt.assignPrinter"));
        else await printWith(current.current, sources!, true);
      })();
    },
    [queryClient, server, t, failed],
  );

  return { print, printOnOpen, printable };
}
