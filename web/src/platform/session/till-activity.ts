// Whether a sale or a payment is open at the till, read where each is held:
// a sale is open while the register's cart in the query cache has lines (the
// cache is only read here, never fetched), and the payment is open while the
// payment dialog is registered on the bus.
import { QueryClientContext, type QueryClient } from "@tanstack/react-query";
import { useCallback, useContext, useSyncExternalStore } from "react";
import { bus } from "../bus/bus";
import { useBusHas } from "../bus/use-bus";
import { cartKey } from "../server/queries";
import { useTillSession } from "./till-session";

function hasItems(cart: unknown): boolean {
  const items = (cart as { items?: unknown } | undefined)?.items;
  return Array.isArray(items) && items.length > 0;
}

function cartHasLines(queryClient: QueryClient | undefined, registerId: string | null): boolean {
  return queryClient !== undefined && registerId !== null && hasItems(queryClient.getQueryData(cartKey(registerId)));
}

/** Whether the register's cart holds lines now. */
export function saleIsOpen(queryClient: QueryClient | undefined): boolean {
  return cartHasLines(queryClient, useTillSession.getState().registerId);
}

export function paymentIsOpen(): boolean {
  return bus.has("payment:open");
}

/** Whether the register's cart holds lines, followed as the cache changes; none without a query cache. */
export function useSaleOpen(): boolean {
  const registerId = useTillSession((state) => state.registerId);
  const queryClient = useContext(QueryClientContext);
  // Follows the cache itself rather than observing the query, whose fetch
  // belongs to the sale screen.
  const subscribe = useCallback((changed: () => void) => queryClient?.getQueryCache().subscribe(changed) ?? (() => {}), [queryClient]);
  return useSyncExternalStore(subscribe, () => cartHasLines(queryClient, registerId));
}

export function usePaymentOpen(): boolean {
  return useBusHas("payment:open");
}

/** The page's query cache, or none outside its provider (a part drawn alone). */
export function useQueryCache(): QueryClient | undefined {
  return useContext(QueryClientContext);
}
