// Whether the till is in the middle of something that an install must not
// cut short: a sale with lines on the register's cart, or a payment dialog on
// screen. The cart is read from the query cache only, never fetched here.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback, useSyncExternalStore } from "react";
import { create } from "zustand";
import { useTillSession } from "./till-session";
import { cartKey } from "../till-cart/cart-queue";
import type { TillBusy } from "../../domain/update/update-status";

/** Set by the payment dialog: true while it is shown, false once it closes or its screen goes away. */
export const paymentDialogStore = create<{ open: boolean }>(() => ({ open: false }));

export function setPaymentDialogOpen(open: boolean): void {
  paymentDialogStore.setState({ open });
}

function hasItems(cart: unknown): boolean {
  const items = (cart as { items?: unknown } | undefined)?.items;
  return Array.isArray(items) && items.length > 0;
}

/** The same reading as the hook, from the stores' and the cache's values of this moment. */
export function readTillBusy(queryClient: QueryClient): TillBusy {
  const registerId = useTillSession.getState().registerId;
  const cart = registerId === null ? undefined : queryClient.getQueryData(cartKey(registerId));
  return { saleOpen: registerId !== null && hasItems(cart), paymentOpen: paymentDialogStore.getState().open };
}

export function useTillBusy(): TillBusy {
  const registerId = useTillSession((state) => state.registerId);
  const queryClient = useQueryClient();
  // Follows the cache itself rather than observing the query, whose fetch
  // belongs to the sale screen.
  const subscribe = useCallback((changed: () => void) => queryClient.getQueryCache().subscribe(changed), [queryClient]);
  const saleOpen = useSyncExternalStore(subscribe, () =>
    registerId === null ? false : hasItems(queryClient.getQueryData(cartKey(registerId))),
  );
  const paymentOpen = paymentDialogStore((state) => state.open);
  return { saleOpen, paymentOpen };
}
