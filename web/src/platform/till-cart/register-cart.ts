// The register's cart as every screen reads it: the query of `pos.cart.get`,
// and whether a change of it is still on its way in the till-cart queue.
// The sale screen and the payment dialog both follow the same cart.
import { useMutationState, useQuery } from "@tanstack/react-query";
import { usePage } from "../session/page-objects";
import { cartQuery } from "../server/queries";

export function useCart(registerId: string | null) {
  const { server } = usePage();
  return useQuery({
    ...cartQuery(server, registerId ?? ""),
    enabled: registerId !== null,
  });
}

/** Whether any change of the cart other than a payment is still on its way. */
export function useCartBusy(): boolean {
  const pending = useMutationState({
    filters: { status: "pending", predicate: (m) => String(m.options.mutationKey?.[0]).startsWith("pos.cart.") },
    select: (m) => m.mutationId,
  });
  return pending.length > 0;
}
