// What a till hands back after ringing on its own basket while this server
// was out of reach: the basket adopted as the register's cart (or as a held
// order), the server carts it superseded retired, and the basket a payment
// is made from. A server cart changed here after the till copied it is never
// thrown away: it is kept, set aside, and the answer says so.
import { z } from "zod";
import { cartFingerprint } from "../../../contract/rules/cart-fingerprint.js";
import type { Cart, HandedBackLine, RetireSupersededAnswer, SupersededCart } from "../../../contract/server.js";
import { cartFor, checkOptions, checkPack, checkQuantity, newLine, onRegister, orderTypes, sellable, worldOf } from "./cart-router.js";
import { cartRecord } from "./cart-view.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { registerOf, type TillCall } from "./till-context.js";
import type { CartLine, ServerCart } from "./till-state.js";

const handedBackLine = z.object({
  itemId: z.string().max(100).optional(),
  variantId: z.string().max(100),
  quantity: z.number().positive().max(100_000),
  packConfigId: z.string().max(100).nullable(),
  modifierOptionIds: z.array(z.string().max(100)).max(50).optional(),
  note: z.string().max(500).nullable(),
  lotNumber: z.string().max(20).optional(),
  firedQuantity: z.number().min(0).max(100_000).optional(),
});

export const supersededCart = z.object({ cartId: z.string().max(100), fingerprint: z.string().regex(/^[0-9a-f]{16}$/) });

export const paymentBasket = z.object({
  deliveryFeeUsd: z.number().min(0).max(1_000_000),
  priceCurrency: z.literal("LBP").optional(),
  deliveryFeeLbp: z.number().int().min(0).optional(),
  lines: z.array(handedBackLine).min(1).max(500),
  kitchenFiredAt: z.string().max(40).optional(),
});

const adoption = onRegister({
  status: z.literal("held").optional(),
  cartId: z.string().min(1).max(100),
  sourceCart: supersededCart.optional(),
  deliveryFeeUsd: z.number().min(0).max(1_000_000),
  deliveryFeeLbp: z.number().int().min(0).optional(),
  customerId: z.string().max(100).nullable(),
  orderType: z.enum(orderTypes).nullable(),
  guestCount: z.number().int().min(1).max(99).nullable(),
  label: z.string().max(80).nullable(),
  deliveryAppId: z.string().max(100).optional(),
  appOrderNumber: z.string().max(40).nullish(),
  kitchenFiredAt: z.string().max(40).optional(),
  lines: z.array(handedBackLine).max(500),
});

/** The fingerprint of a server cart's lines, as the till works it out from the cart it was answered. */
function fingerprintOf(cart: ServerCart): string {
  return cartFingerprint(cart.lines);
}

/** Lines of the server's own, checked against the catalogue as if each were added here. */
function linesOf(ctx: TillCall, lines: readonly HandedBackLine[]): CartLine[] {
  return lines.map((line) => {
    const { product } = sellable(ctx, line.variantId);
    checkQuantity(product, line.quantity);
    checkPack(product, line.packConfigId);
    checkOptions(product, line.modifierOptionIds ?? []);
    const fields = {
      variantId: line.variantId,
      quantity: line.quantity,
      packConfigId: line.packConfigId,
      modifierOptionIds: [...(line.modifierOptionIds ?? [])],
      note: line.note?.trim() || null,
      lotNumber: line.lotNumber ?? null,
      bundleGroupId: null,
      bundleName: null,
      discountCents: 0,
      // What the till fired while it rang alone stays fired here, so a payment never sends it to the kitchen again.
      ...(line.firedQuantity ? { firedQuantity: Math.min(line.firedQuantity, line.quantity) } : {}),
    };
    return line.itemId ? { itemId: line.itemId, ...fields } : newLine(fields);
  });
}

/** The time the till first fired the basket, when it sent a readable one. */
function firedAtOf(text: string | undefined): Date | null {
  const at = text === undefined ? NaN : Date.parse(text);
  return Number.isNaN(at) ? null : new Date(at);
}

const feeOf = (usd: number) =>
  usd > 0 ? { cents: Math.round(usd * 100), reason: "Rung on the till while the server was out of reach" } : null;

/** Whether the till's copy is still what this server holds of a cart. */
const unchangedSince = (cart: ServerCart, source: SupersededCart | undefined) =>
  source !== undefined && cart.id === source.cartId && fingerprintOf(cart) === source.fingerprint;

/**
 * Makes room for a basket on the register's screen: the cart on screen goes
 * when it is empty or is the very cart the basket copied, unchanged; any
 * other cart with lines is set aside as an open order, so nothing rung here
 * is lost.
 */
function clearScreenFor(ctx: TillCall, registerId: string, source: SupersededCart | undefined, keepId: string): void {
  const till = ctx.store.till;
  const current = cartFor(ctx, registerId);
  if (current.id === keepId) return;
  if (current.lines.length === 0 || unchangedSince(current, source)) till.carts.delete(current.id);
  else {
    current.status = "open";
    current.heldAt = new Date();
  }
}

/** The register's cart on screen, made from a basket the till sent. */
export function cartFromBasket(
  ctx: TillCall,
  registerId: string,
  basket: z.infer<typeof paymentBasket>,
  source: SupersededCart | undefined,
): ServerCart {
  const lines = linesOf(ctx, basket.lines);
  clearScreenFor(ctx, registerId, source, "");
  const cart = ctx.store.till.currentCart(ctx.session.businessId, registerId, ctx.session.personId);
  cart.lines = lines;
  cart.deliveryFeeOverride = feeOf(basket.deliveryFeeUsd);
  cart.firedAt = firedAtOf(basket.kitchenFiredAt);
  return cart;
}

/** The cart a basket copied goes once the basket took its place, unless it was changed here since. */
export function retireIfUnchanged(ctx: TillCall, source: SupersededCart | undefined): void {
  const cart = source && ctx.store.till.carts.get(source.cartId);
  if (cart && cart.businessId === ctx.session.businessId && unchangedSince(cart, source)) ctx.store.till.carts.delete(cart.id);
}

/** A new cart of this register under the id the till gave its basket. */
function cartWithId(ctx: TillCall, registerId: string, cartId: string): ServerCart {
  const till = ctx.store.till;
  const made = till.newCart(ctx.session.businessId, registerId, ctx.session.personId);
  till.carts.delete(made.id);
  const cart = { ...made, id: cartId };
  till.carts.set(cartId, cart);
  return cart;
}

function adopt(ctx: TillCall, input: z.infer<typeof adoption>): Cart {
  requirePermission(ctx, "pos.sale.create");
  registerOf(ctx, input.registerId);
  const till = ctx.store.till;
  const lines = linesOf(ctx, input.lines);
  const existing = till.carts.get(input.cartId);
  if (existing && (existing.businessId !== ctx.session.businessId || existing.registerId !== input.registerId))
    fail("CONFLICT", "That order belongs to another register.");
  if (input.status !== "held") clearScreenFor(ctx, input.registerId, input.sourceCart, input.cartId);
  const cart = existing ?? cartWithId(ctx, input.registerId, input.cartId);
  Object.assign(cart, {
    lines,
    status: input.status === "held" ? "open" : "current",
    heldAt: input.status === "held" ? new Date() : null,
    customerId: input.customerId,
    orderType: input.orderType,
    guestCount: input.guestCount,
    label: input.label?.trim() || null,
    deliveryAppId: input.deliveryAppId ?? null,
    appOrderNumber: input.deliveryAppId ? (input.appOrderNumber ?? null) : null,
    deliveryZoneId: null,
    deliveryFeeOverride: feeOf(input.deliveryFeeUsd),
    firedAt: firedAtOf(input.kitchenFiredAt),
  } satisfies Partial<ServerCart>);
  // The basket copied another server cart: it is superseded now, unless changed here since.
  if (input.sourceCart && input.sourceCart.cartId !== cart.id) retireIfUnchanged(ctx, input.sourceCart);
  return cartRecord(cart, worldOf(ctx));
}

function retire(ctx: TillCall, input: { registerId: string; cartId: string; fingerprint: string }): RetireSupersededAnswer {
  registerOf(ctx, input.registerId);
  const till = ctx.store.till;
  const cart = till.carts.get(input.cartId);
  if (!cart || cart.businessId !== ctx.session.businessId) return { cartId: input.cartId, retired: true, changedOnServer: false };
  if (cart.registerId !== input.registerId) fail("FORBIDDEN", "That order belongs to another register.");
  if (fingerprintOf(cart) !== input.fingerprint) return { cartId: input.cartId, retired: false, changedOnServer: true };
  till.carts.delete(cart.id);
  return { cartId: input.cartId, retired: true, changedOnServer: false };
}

export const basketRouter = {
  adoptBasket: signedIn.input(adoption).mutation(({ ctx, input }) => adopt(ctx, input)),
  retireSuperseded: signedIn
    .input(onRegister({ cartId: z.string().max(100), fingerprint: z.string().max(16), reason: z.enum(["sold", "parked", "cleared"]) }))
    .mutation(({ ctx, input }) => retire(ctx, input)),
};
