// Cancelling a held order of a register: the order goes, and who cancelled
// it and why is kept. Once the kitchen has lines of it a supervisor must
// approve, and the answer names the lines the kitchen is to stop.
import { z } from "zod";
import type { DiscardedHeldOrder, KitchenCancellation } from "../../../contract/server.js";
import { checkOverride } from "./approval.js";
import { onRegister, override, worldOf } from "./cart-router.js";
import { cartRecord } from "./cart-view.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { registerOf, type TillCall } from "./till-context.js";
import type { ServerCart } from "./till-state.js";

/** The fired part of each line, as the kitchen is told to drop it; null when the kitchen has none. */
function kitchenCancellationOf(ctx: TillCall, cart: ServerCart): KitchenCancellation | null {
  const record = cartRecord(cart, worldOf(ctx));
  const items = record.items
    .filter((item) => item.firedQuantity > 0)
    .map((item) => ({ productName: item.productName, quantity: Math.min(item.firedQuantity, item.quantity) }));
  if (items.length === 0) return null;
  return { items, reference: { tableName: record.tableName, label: record.label, ticketNumber: null }, notOnBoard: false, resend: false };
}

export const heldOrdersRouter = {
  discardHeld: signedIn
    .input(onRegister({ cartId: z.string(), reason: z.string().max(200).optional(), override }))
    .mutation(({ ctx, input }): DiscardedHeldOrder => {
      requirePermission(ctx, "pos.sale.create");
      registerOf(ctx, input.registerId);
      const cart = ctx.store.till.carts.get(input.cartId);
      if (!cart || cart.businessId !== ctx.session.businessId || cart.registerId !== input.registerId || cart.status !== "open") {
        fail("NOT_FOUND", "That order is not held on this register.");
      }
      const kitchenCancellation = kitchenCancellationOf(ctx, cart);
      let approvedBy: string | null = null;
      if (kitchenCancellation) {
        if (!input.override) {
          fail("FORBIDDEN", "The kitchen already has this order. A supervisor must approve cancelling it.", "SUPERVISOR_APPROVAL_REQUIRED");
        }
        approvedBy = checkOverride(ctx, input.override);
      }
      ctx.store.till.carts.delete(cart.id);
      ctx.store.till.cancelledOrders.push({
        cartId: cart.id,
        registerId: cart.registerId,
        cancelledBy: ctx.session.personId,
        reason: input.reason?.trim() || null,
        approvedBy,
        at: new Date(),
      });
      return { success: true, kitchenCancellation };
    }),
};
