// Printing a sale's kitchen ticket again from the detail: the ticket the sale
// handed the kitchen (for a sale rung offline, the one the till printed then,
// with its local number), marked as a reprint so the kitchen checks before it
// cooks, on this till's kitchen printer the way the payment prints it.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import type { TransactionWithItems } from "../../../../contract/server";
import { kitchenTicketToReprint } from "../../domain/till-core/transactions";
import { toast } from "../../platform/notify/toast-store";
import { kitchenTicketOf, saleTicketRequest, tillDeliveryApps } from "../../platform/printing/kitchen-ticket";
import { useKitchenPrinter } from "../../platform/printing/print-hook";
import { KITCHEN_TICKET_FAILED } from "../../platform/printing/print-jobs";

type Sale = TransactionWithItems["transaction"];

export function useKitchenReprint(sale: Sale | undefined) {
  const { t } = useTranslation("pos");
  const queryClient = useQueryClient();
  const { isKitchenPrinterAvailable, printKitchenTicket } = useKitchenPrinter();
  const [busy, setBusy] = useState(false);
  const ticket = sale ? kitchenTicketToReprint(sale.kitchenTicket, isKitchenPrinterAvailable) : null;

  const reprint = useCallback(async () => {
    if (busy || !sale || !ticket) return;
    setBusy(true);
    try {
      // The row knows the table and order type; the ticket's own reference wins.
      const order = { tableName: sale.glance.tableName, label: null, orderType: sale.glance.orderType, deliveryApp: null };
      const firedAt = new Date(sale.createdAt).getTime();
      const payload = await kitchenTicketOf(saleTicketRequest(ticket, order, firedAt, true), tillDeliveryApps(queryClient));
      // A ticket that did not print is told by the print hook itself.
      if (payload && (await printKitchenTicket(payload))) toast.success(t("transactions.detail.kitchenPrinted"));
    } catch (error) {
      // The ticket could not be made (its words in its language did not load), or the till refused the job.
      toast.error(t(KITCHEN_TICKET_FAILED), error instanceof Error ? error.message : undefined);
    } finally {
      setBusy(false);
    }
  }, [busy, sale, ticket, queryClient, printKitchenTicket, t]);

  return { offered: ticket !== null, reprint, busy };
}
