// The kitchen step of a sale as the payment dialog takes it: the plan made
// from this till's printers, the connection and the kitchen screen's
// settings at the moment of paying, and the report run on the sale's answer.
import { useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import type { Cart, KitchenTicketAnswer, PaymentAnswer } from "../../../../../contract/server";
import { useModuleEnabled } from "../../../platform/access/modules";
import { i18n } from "../../../platform/i18n";
import { addToast } from "../../../platform/notify/toast-store";
import { kitchenTicketOf, saleTicketRequest, tillDeliveryApps } from "../../../platform/printing/kitchen-ticket";
import { useKitchenPrinter } from "../../../platform/printing/print-hook";
import { getConnectivity } from "../../../platform/server/connectivity";
import { procedureKey } from "../../../platform/server/query-client";
import { RESTAURANT_MODULE, useKitchenDisplaySettings } from "./kitchen-settings";
import { planSaleKitchen, reportSaleKitchen, type SaleKitchenEnvironment, type SaleKitchenPlan } from "./sale-kitchen";

export interface SaleKitchenStep {
  plan(): SaleKitchenPlan;
  /** Runs on its own: the sale is complete whatever the kitchen's paper does. */
  report(plan: SaleKitchenPlan, answer: Pick<PaymentAnswer, "id" | "kitchenTicket">): void;
}

const hasUnfiredLines = (cart: Cart) => cart.items.some((item) => item.quantity > (item.firedQuantity ?? 0));

export function useSaleKitchen(cart: Cart): SaleKitchenStep {
  const settings = useKitchenDisplaySettings();
  const { isKitchenPrinterAvailable, kitchenPrinterLanguage, printKitchenTicket } = useKitchenPrinter();
  const queryClient = useQueryClient();
  const restaurant = useModuleEnabled(RESTAURANT_MODULE);
  return useMemo(() => {
    const order = {
      tableName: cart.tableName,
      label: cart.label,
      orderType: cart.orderType,
      deliveryApp: cart.deliveryAppId ? { appId: cart.deliveryAppId, orderNumber: cart.appOrderNumber } : null,
    };
    const ticketOf = (paidAt: number) => (ticket: KitchenTicketAnswer, reprint: boolean) =>
      kitchenTicketOf(saleTicketRequest(ticket, order, paidAt, reprint), tillDeliveryApps(queryClient));
    return {
      plan: () =>
        planSaleKitchen({
          restaurant,
          reachable: getConnectivity().status !== "disconnected",
          hasKitchenPrinter: isKitchenPrinterAvailable,
          kitchenPrinterLanguage,
          settings,
          hasUnfiredLines: hasUnfiredLines(cart),
        }),
      report: (plan, answer) => {
        const env: SaleKitchenEnvironment = {
          hasKitchenPrinter: isKitchenPrinterAvailable,
          ticketOf: ticketOf(Date.now()),
          print: printKitchenTicket,
          refreshKitchenStatus: () =>
            void queryClient.invalidateQueries({ queryKey: procedureKey("restaurant.kds.cartStatus", { cartId: cart.cartId }) }),
          notify: (toast) => void addToast(toast),
          t: (key, values) => i18n.t(key, { ns: "pos", ...values }),
        };
        void reportSaleKitchen(plan, answer, env);
      },
    };
  }, [cart, restaurant, settings, isKitchenPrinterAvailable, kitchenPrinterLanguage, printKitchenTicket, queryClient]);
}
