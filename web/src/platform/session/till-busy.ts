// Whether the till is in the middle of something that an install must not
// cut short: a sale with lines on the register's cart, or a payment dialog on
// screen. The cart is read from the query cache only, never fetched here.
import type { QueryClient } from "@tanstack/react-query";
import type { TillBusy } from "../../domain/update/update-status";
import { paymentIsOpen, saleIsOpen, usePaymentOpen, useSaleOpen } from "./till-activity";

/** The same reading as the hook, from the cache and the bus of this moment. */
export function readTillBusy(queryClient: QueryClient): TillBusy {
  return { saleOpen: saleIsOpen(queryClient), paymentOpen: paymentIsOpen() };
}

export function useTillBusy(): TillBusy {
  return { saleOpen: useSaleOpen(), paymentOpen: usePaymentOpen() };
}
