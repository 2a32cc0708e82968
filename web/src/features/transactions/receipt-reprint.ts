// Printing a sale's receipt again: the server's stored receipt with the
// template stored with it (else the business's current one), or the receipt
// this till kept of a sale it rang offline; with the business's name and
// logo, and never the drawer.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { toServerCallError } from "../../domain/lib/call-error";
import { toast } from "../../platform/notify/toast-store";
import { usePrintHook, type ReceiptRecord } from "../../platform/printing/print-hook";
import { businessQuery, receiptQuery, settledTemplate, templateOf } from "../../platform/printing/receipt-sources";
import { usePage } from "../../platform/session/page-objects";

export function useReceiptReprint() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const hook = usePrintHook();
  const [busy, setBusy] = useState(false);

  const reprint = useCallback(
    async (sale: { transactionId: string } | { kept: ReceiptRecord }) => {
      if (busy) return;
      setBusy(true);
      try {
        const receipt = "kept" in sale ? sale.kept : await queryClient.fetchQuery(receiptQuery(server, sale.transactionId));
        const [live, business] = await Promise.all([
          settledTemplate(queryClient, server),
          queryClient.fetchQuery(businessQuery(server)).catch(() => null),
        ]);
        await hook.printReceipt(receipt, business?.name ?? null, business?.logoUrl ?? null, templateOf(receipt, live), {
          openDrawer: false,
        });
      } catch (error) {
        toast.error(t("transactions.detail.printFailed"), toServerCallError(error).message);
      } finally {
        setBusy(false);
      }
    },
    [busy, hook, queryClient, server, t],
  );
  return { reprint, busy: busy || hook.isPrinting };
}
