// The discount's server calls: a line's or several lines' discount and
// taking one off, each a cart change in the till's one queue and each sent
// through the supervisor-approval guard by its caller; the rules and reason
// codes the dialogs offer; and who may discount at all.
import { useQuery } from "@tanstack/react-query";
import type { Cart, CartItem, LineDiscountInput } from "../../../../../contract/server";
import { hasPermission } from "../../../domain/account/permissions";
import { useModuleEnabled } from "../../../platform/access/modules";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { useCartMutation } from "../../../platform/till-cart/cart-queue";
import type { DiscountLine } from "../../../domain/till-core";
import { cartQuery } from "../../../platform/server/queries";

type OnLine = { registerId: string; variantId: string; itemId: string };

// The dialogs and the line show a refusal themselves, and the guard answers an approval code.
const owns = { meta: { ownsErrors: true } };

export function useDiscountCalls() {
  const { server } = usePage();
  const applyLine = useCartMutation(
    "discount.applyLineDiscount",
    (input: OnLine & LineDiscountInput) => server.discount.applyLineDiscount.mutate(input),
    owns,
  );
  const applyBulk = useCartMutation(
    "discount.applyBulkLineDiscount",
    (input: { registerId: string; itemIds: string[] } & Omit<LineDiscountInput, "valueLbp">) =>
      server.discount.applyBulkLineDiscount.mutate(input),
    owns,
  );
  const removeLine = useCartMutation(
    "discount.removeLineDiscount",
    (input: OnLine) => server.discount.removeLineDiscount.mutate(input),
    owns,
  );
  return { applyLine, applyBulk, removeLine };
}

/** The rules and reason codes, read while a dialog is open. */
export function useDiscountChoices() {
  const { server } = usePage();
  const rules = useQuery({
    queryKey: procedureKey("discount.rules.list"),
    queryFn: () => server.discount.rules.list.query(),
    staleTime: 60_000,
  });
  const reasons = useQuery({
    queryKey: procedureKey("discount.reasonCodes.list"),
    queryFn: () => server.discount.reasonCodes.list.query(),
    staleTime: 60_000,
  });
  return { rules, reasons };
}

/** Whether the signed-in person may discount on this till. */
export function useMayDiscount(): boolean {
  const { session } = usePage();
  const user = session((state) => state.user);
  const enabled = useModuleEnabled("discounts");
  return hasPermission(user, "pos.sale.create") && enabled;
}

/** An employee-sale line keeps the employee price and takes no other discount. */
export function isEmployeeLine(item: CartItem): boolean {
  return item.employeeQuantity !== null && item.employeeQuantity > 0;
}

/** The line as the discount rules see it: in lira on a lira-priced cart, else in dollars. */
export function discountLineOf(item: CartItem, liraRate: number | null): DiscountLine {
  if (liraRate !== null) return { unitPrice: String(item.unitPriceLbp ?? "0"), quantity: item.quantity, liraRate };
  return { unitPrice: String(item.unitPriceUsd), quantity: item.quantity, liraRate: null };
}

/** The cart's rate when it is priced in lira, else null. */
export function liraRateOf(cart: Cart): number | null {
  return cart.priceCurrency === "LBP" && cart.exchangeRateUsdToLbp > 0 ? cart.exchangeRateUsdToLbp : null;
}

/** The register's cart rate for a line, read from the cart the screen already holds; a line repaints only when it changes. */
export function useCartLiraRate(): number | null {
  const { server } = usePage();
  const registerId = useTillSession((state) => state.registerId) ?? "";
  const rate = useQuery({
    ...cartQuery(server, registerId),
    enabled: false,
    select: liraRateOf,
  });
  return rate.data ?? null;
}
