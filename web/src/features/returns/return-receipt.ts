// Printing a return's paper: the server keeps the return's receipt under the
// return's id, marked as a return, and the till's print hook prints it like a
// sale's. A refund in cash opens the drawer for the money to come out. Each
// return prints once in this page, however often its screen is drawn.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef } from "react";
import { useTranslation } from "react-i18next";
import { toServerCallError } from "../../domain/lib/call-error";
import { toast } from "../../platform/notify/toast-store";
import { usePrintHook } from "../../platform/printing/print-hook";
import { printersKnown } from "../../platform/printing/printer-store";
import { businessQuery, receiptQuery, settledTemplate, templateOf } from "../../platform/printing/receipt-sources";
import { usePage } from "../../platform/session/page-objects";

const printed = new Set<string>();

export function useReturnReceipt(): (returnId: string, openDrawer: boolean) => void {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const hook = usePrintHook();
  // The hook as last drawn: a print that started earlier sees the printer there now.
  const current = useRef(hook);
  current.current = hook;
  return useCallback(
    (returnId: string, openDrawer: boolean) => {
      if (printed.has(returnId)) return;
      printed.add(returnId);
      void (async () => {
        try {
          const [receipt, live, business] = await Promise.all([
            queryClient.fetchQuery(receiptQuery(server, returnId)),
            settledTemplate(queryClient, server),
            queryClient.fetchQuery(businessQuery(server)).catch(() => null),
            printersKnown(),
          ]);
          const template = templateOf(receipt, live);
          await current.current.printReceipt(receipt, business?.name ?? null, business?.logoUrl ?? null, template, { openDrawer });
        } catch (error) {
          // The return stands either way; the cashier learns why no paper came.
          toast.error(t("completion.printFailed"), toServerCallError(error).message);
        }
      })();
    },
    [queryClient, server, t],
  );
}
