// The `discount` procedures: a cashier's discount on one line or several,
// taking it off again, and the rules and reason codes the till offers. A
// discount over the cashier's share of a line is refused with
// "DISCOUNT_OVER_LIMIT" until a supervisor's PIN comes with it.
import { z } from "zod";
import type { SupervisorOverride } from "../../../contract/server.js";
import { checkOverride } from "./approval.js";
import { cartFor, lineOf, onRegister, override, worldOf } from "./cart-router.js";
import { priceLine } from "./cart-view.js";
import { cashierLimitPercent, demoReasonCodes, demoRules } from "./discounts.js";
import { toCents } from "./money.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import type { TillCall } from "./till-context.js";
import type { CartLine, GivenDiscount, ServerCart } from "./till-state.js";

const type = z.enum(["percentage", "fixed", "bogo", "unit_price"]);
const value = z.number().nonnegative().max(1_000_000);
const given = {
  type,
  value,
  ruleId: z.string().max(100).optional(),
  reasonCodeId: z.string().max(100).optional(),
  override,
};

function mayDiscount(ctx: TillCall): void {
  if (!ctx.store.business(ctx.session.businessId)?.modules.includes("discounts")) fail("FORBIDDEN", "Module 'discounts' is not enabled");
  requirePermission(ctx, "pos.discount.apply");
}

/** The discount as asked, or the rule's own terms when a rule is named. */
function discountOf(input: { type: GivenDiscount["type"]; value: number; ruleId?: string; reasonCodeId?: string }): GivenDiscount {
  if (input.reasonCodeId !== undefined && !demoReasonCodes.some((r) => r.id === input.reasonCodeId))
    fail("BAD_REQUEST", "That reason code is not one of this business's.");
  const reasonCodeId = input.reasonCodeId ?? null;
  if (input.ruleId !== undefined) {
    const rule = demoRules.find((r) => r.id === input.ruleId);
    if (!rule) fail("NOT_FOUND", "That discount rule is no longer offered.");
    const capCents = rule.maxDiscountUsd === null ? null : toCents(rule.maxDiscountUsd);
    return { type: rule.type, value: Number(rule.value), capCents, ruleId: rule.id, reasonCodeId };
  }
  if (!(input.value > 0)) fail("BAD_REQUEST", "A discount must be more than nothing.");
  if (input.type === "percentage" && input.value > 100) fail("BAD_REQUEST", "A discount cannot be more than 100%.");
  return { type: input.type, value: input.value, capCents: null, ruleId: null, reasonCodeId };
}

/** Gives the lines the discount, or leaves them as they were when it is over the limit without an approval. */
function giveDiscount(ctx: TillCall, cart: ServerCart, lines: CartLine[], discount: GivenDiscount, approval?: SupervisorOverride): void {
  if (lines.some((l) => l.bundleGroupId !== null)) fail("BAD_REQUEST", "A line of a deal takes the deal's price and no other discount.");
  if (cart.employeeId) fail("BAD_REQUEST", "At the employee price, which takes no other discount.");
  const before = lines.map((l) => l.lineDiscount ?? null);
  for (const line of lines) line.lineDiscount = discount;
  const unlimited = ctx.store
    .userOf(requirePermission(ctx, "pos.discount.apply"), ctx.session.businessId)
    .permissions.includes("pos.discount.override_max");
  const world = worldOf(ctx);
  const over = lines.find((line) => {
    const priced = priceLine(line, cart, world);
    return priced.givenCents * 100 > priced.grossCents * cashierLimitPercent;
  });
  if (unlimited || !over) return;
  if (approval) {
    try {
      checkOverride(ctx, approval);
      return;
    } catch (refusal) {
      lines.forEach((l, i) => (l.lineDiscount = before[i]));
      throw refusal;
    }
  }
  lines.forEach((l, i) => (l.lineDiscount = before[i]));
  fail("FORBIDDEN", `This discount is more than the ${cashierLimitPercent}% of a line you may take off.`, "DISCOUNT_OVER_LIMIT", {
    limitPercent: cashierLimitPercent,
  });
}

export const discountRouter = {
  applyLineDiscount: signedIn
    .input(onRegister({ variantId: z.string(), itemId: z.string(), valueLbp: z.number().nonnegative().optional(), ...given }))
    .mutation(({ ctx, input }) => {
      mayDiscount(ctx);
      const cart = cartFor(ctx, input.registerId);
      giveDiscount(ctx, cart, [lineOf(cart, input.itemId, input.variantId)], discountOf(input), input.override);
      return { success: true as const };
    }),

  applyBulkLineDiscount: signedIn
    .input(onRegister({ itemIds: z.array(z.string()).min(1).max(500), ...given }))
    .mutation(({ ctx, input }) => {
      mayDiscount(ctx);
      const cart = cartFor(ctx, input.registerId);
      giveDiscount(
        ctx,
        cart,
        input.itemIds.map((id) => lineOf(cart, id)),
        discountOf(input),
        input.override,
      );
      return { success: true as const };
    }),

  removeLineDiscount: signedIn.input(onRegister({ variantId: z.string(), itemId: z.string() })).mutation(({ ctx, input }) => {
    mayDiscount(ctx);
    lineOf(cartFor(ctx, input.registerId), input.itemId, input.variantId).lineDiscount = null;
    return { success: true as const };
  }),

  rules: {
    list: signedIn.query(({ ctx }) => {
      mayDiscount(ctx);
      return demoRules;
    }),
  },
  reasonCodes: {
    list: signedIn.query(({ ctx }) => {
      mayDiscount(ctx);
      return demoReasonCodes;
    }),
  },
};
