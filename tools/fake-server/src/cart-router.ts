// The `pos.cart` procedures: the register's cart on screen and its changes
// (lines, packs, notes, options, deals, split items, the order's identity,
// customer, employee sale, delivery), and the open orders it can be set
// aside among. Every call names the register; changes answer the whole cart.
import { z } from "zod";
import type { Cart, CartChange, OrderType, ServerDomainCode, SupervisorOverride } from "../../../contract/server.js";
import { checkOverride } from "./approval.js";
import { deliveryAppsOf } from "./delivery-apps-router.js";
import { toCents } from "./money.js";
import { normaliseAppOrderNumber } from "../../../contract/rules/order-details.js";
import { cartRecord, noKitchenCancellation, openOrderSummary, optionOf, type CartWorld } from "./cart-view.js";
import type { DemoProduct } from "./catalogue.js";
import { sells } from "./catalogue-view.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { randomToken } from "./secrets.js";
import { personName, registerOf, settingsOf, type TillCall } from "./till-context.js";
import type { CartLine, ServerCart } from "./till-state.js";

export const orderTypes = ["dine_in", "takeaway", "delivery", "drive_thru", "pickup", "online_order"] as const;
const maxQuantity = 100_000;

export const override = z.object({ supervisorPin: z.string().max(20), reason: z.string().max(500) }).optional();
const quantity = z.number().positive().max(maxQuantity);
export const onRegister = <T extends z.ZodRawShape>(shape: T) => z.object({ registerId: z.string(), ...shape });

export function worldOf(ctx: TillCall): CartWorld {
  return { catalogue: ctx.store.till.catalogue(), settings: settingsOf(ctx), fixtures: ctx.store.fixtures, till: ctx.store.till };
}

/** The register's cart on screen, for a person who may sell. */
export function cartFor(ctx: TillCall, registerId: string, selling = true): ServerCart {
  if (selling) requirePermission(ctx, "pos.sale.create");
  registerOf(ctx, registerId);
  return ctx.store.till.currentCart(ctx.session.businessId, registerId, ctx.session.personId);
}

function answer(ctx: TillCall, cart: ServerCart): Cart {
  return cartRecord(cart, worldOf(ctx));
}

function answerChange(ctx: TillCall, cart: ServerCart): CartChange {
  return { ...answer(ctx, cart), kitchenCancellation: noKitchenCancellation };
}

export function lineOf(cart: ServerCart, itemId: string, variantId?: string): CartLine {
  const line = cart.lines.find((l) => l.itemId === itemId && (variantId === undefined || l.variantId === variantId));
  if (!line) fail("NOT_FOUND", "That line is no longer in this order.");
  return line;
}

export function sellable(ctx: TillCall, variantId: string): { product: DemoProduct } {
  const world = worldOf(ctx);
  const hit = world.catalogue.byVariantId.get(variantId);
  if (!hit || !sells(world.settings, hit.product)) fail("NOT_FOUND", "That product is not in this business's catalogue.");
  return hit;
}

/** Refuses a quantity the product's unit cannot take. */
export function checkQuantity(product: DemoProduct, value: number): void {
  const decimals = (String(value).split(".")[1] ?? "").length;
  if (decimals > product.uomDecimals) {
    fail(
      "BAD_REQUEST",
      product.uomDecimals === 0
        ? "Whole numbers only: this item's unit has no decimals."
        : `At most ${product.uomDecimals} decimals for this item's unit.`,
    );
  }
}

export function checkOptions(product: DemoProduct, optionIds: readonly string[]): void {
  for (const id of optionIds) {
    if (!optionOf(id, product.optionGroupKeys)) fail("BAD_REQUEST", `Modifier option ${id} is not offered by this product`);
  }
}

export function checkPack(product: DemoProduct, packConfigId: string | null | undefined): void {
  if (packConfigId && !product.packs.some((p) => p.packConfigId === packConfigId)) {
    fail("BAD_REQUEST", "That pack is not one this product is sold in.");
  }
}

export function newLine(fields: Omit<CartLine, "itemId">): CartLine {
  return { itemId: `itm_${randomToken(9)}`, ...fields };
}

const sameLine = (a: Omit<CartLine, "itemId" | "quantity">, b: CartLine) =>
  a.variantId === b.variantId &&
  a.packConfigId === b.packConfigId &&
  a.note === b.note &&
  a.lotNumber === b.lotNumber &&
  b.bundleGroupId === null &&
  a.modifierOptionIds.join(",") === b.modifierOptionIds.join(",");

function mustHaveOverride(ctx: TillCall, given: SupervisorOverride | undefined, domainCode: ServerDomainCode, message: string): void {
  if (given) {
    checkOverride(ctx, given);
    return;
  }
  fail("FORBIDDEN", message, domainCode);
}

/** The register's open orders (and the one on screen) as a list of summaries. */
function openOrders(ctx: TillCall, registerId: string) {
  const world = worldOf(ctx);
  return ctx.store.till
    .openOrders(registerId)
    .sort((a, b) => (a.heldAt?.getTime() ?? Infinity) - (b.heldAt?.getTime() ?? Infinity))
    .map((c) => openOrderSummary(c, world, personName(ctx, c.cashierId)));
}

/** Puts the order on screen aside, when it has lines; answers whether it did. */
function setAside(ctx: TillCall, registerId: string): boolean {
  const cart = cartFor(ctx, registerId);
  if (cart.lines.length === 0) return false;
  cart.status = "open";
  cart.heldAt = new Date();
  ctx.store.till.newCart(ctx.session.businessId, registerId, ctx.session.personId);
  return true;
}

export const cartRouter = {
  get: signedIn.input(onRegister({})).query(({ ctx, input }) => answer(ctx, cartFor(ctx, input.registerId, false))),

  addItem: signedIn
    .input(
      onRegister({
        variantId: z.string(),
        quantity: quantity.optional(),
        packConfigId: z.string().nullish(),
        modifierOptionIds: z.array(z.string()).max(50).optional(),
        note: z.string().max(500).nullish(),
        lotNumber: z.string().max(20).nullish(),
      }),
    )
    .mutation(({ ctx, input }) => {
      const cart = cartFor(ctx, input.registerId);
      const { product } = sellable(ctx, input.variantId);
      const amount = input.quantity ?? 1;
      checkQuantity(product, amount);
      checkPack(product, input.packConfigId);
      checkOptions(product, input.modifierOptionIds ?? []);
      const fields = {
        variantId: input.variantId,
        packConfigId: input.packConfigId ?? null,
        modifierOptionIds: input.modifierOptionIds ?? [],
        note: input.note?.trim() || null,
        lotNumber: input.lotNumber ?? null,
        bundleGroupId: null,
        bundleName: null,
        discountCents: 0,
      };
      const same = cart.lines.find((l) => sameLine(fields, l));
      if (same) same.quantity = Math.round((same.quantity + amount) * 1000) / 1000;
      else cart.lines.push(newLine({ ...fields, quantity: amount }));
      return answer(ctx, cart);
    }),

  updateItem: signedIn.input(onRegister({ variantId: z.string(), itemId: z.string(), quantity, override })).mutation(({ ctx, input }) => {
    const cart = cartFor(ctx, input.registerId);
    const line = lineOf(cart, input.itemId, input.variantId);
    if (line.bundleGroupId) fail("BAD_REQUEST", "A line of a deal changes with its deal: remove the deal instead.");
    checkQuantity(sellable(ctx, line.variantId).product, input.quantity);
    line.quantity = input.quantity;
    return answerChange(ctx, cart);
  }),

  removeItem: signedIn.input(onRegister({ variantId: z.string(), itemId: z.string(), override })).mutation(({ ctx, input }) => {
    const cart = cartFor(ctx, input.registerId);
    const line = lineOf(cart, input.itemId, input.variantId);
    // A deal or split item goes as a whole, so its price never stands on half of it.
    cart.lines = cart.lines.filter((l) => l !== line && (line.bundleGroupId === null || l.bundleGroupId !== line.bundleGroupId));
    return answerChange(ctx, cart);
  }),

  removeItems: signedIn.input(onRegister({ itemIds: z.array(z.string()).min(1).max(500), override })).mutation(({ ctx, input }) => {
    const cart = cartFor(ctx, input.registerId);
    const lines = input.itemIds.map((id) => lineOf(cart, id));
    const groups = new Set(lines.map((l) => l.bundleGroupId).filter((g) => g !== null));
    cart.lines = cart.lines.filter((l) => !lines.includes(l) && !(l.bundleGroupId !== null && groups.has(l.bundleGroupId)));
    return answerChange(ctx, cart);
  }),

  clear: signedIn.input(onRegister({ override })).mutation(({ ctx, input }) => {
    const cart = cartFor(ctx, input.registerId);
    if (input.override) checkOverride(ctx, input.override);
    cart.lines = [];
    return answerChange(ctx, cart);
  }),

  changePack: signedIn.input(onRegister({ itemId: z.string(), packConfigId: z.string().nullable() })).mutation(({ ctx, input }) => {
    const cart = cartFor(ctx, input.registerId);
    const line = lineOf(cart, input.itemId);
    checkPack(sellable(ctx, line.variantId).product, input.packConfigId);
    line.packConfigId = input.packConfigId;
    return { success: true as const };
  }),

  setItemNote: signedIn.input(onRegister({ itemId: z.string(), note: z.string().max(500).nullable() })).mutation(({ ctx, input }) => {
    const line = lineOf(cartFor(ctx, input.registerId), input.itemId);
    line.note = input.note?.trim() || null;
    return { success: true as const };
  }),

  setIdentity: signedIn
    .input(
      onRegister({
        orderType: z.enum(orderTypes).optional(),
        tableId: z.string().nullish(),
        guestCount: z.number().int().min(0).max(500).nullish(),
        label: z.string().nullish(),
      }),
    )
    .mutation(({ ctx, input }) => {
      const cart = cartFor(ctx, input.registerId);
      if (input.orderType !== undefined) {
        if (!settingsOf(ctx).orderTypes.enabled.includes(input.orderType))
          fail("BAD_REQUEST", "This business does not take that kind of order.");
        cart.orderType = input.orderType;
      }
      if (input.tableId !== undefined) {
        if (input.tableId !== null) {
          const table = ctx.store.fixtures.tables.find((t) => t.id === input.tableId && t.businessId === ctx.session.businessId);
          if (!table) fail("NOT_FOUND", "That table does not exist.");
          const taken = [...ctx.store.till.carts.values()].some((c) => c !== cart && c.tableId === table.id && c.lines.length > 0);
          if (taken) fail("CONFLICT", `Table ${table.name} already has an open order.`);
        }
        cart.tableId = input.tableId;
      }
      if (input.guestCount !== undefined) cart.guestCount = input.guestCount;
      if (input.label !== undefined) {
        const label = input.label?.trim() ?? "";
        if (label.length > 80) fail("BAD_REQUEST", "An order's name is at most 80 characters.");
        cart.label = label || null;
      }
      return answer(ctx, cart);
    }),

  updateItemModifiers: signedIn
    .input(onRegister({ itemId: z.string(), modifierOptionIds: z.array(z.string()).max(50) }))
    .mutation(({ ctx, input }) => {
      const cart = cartFor(ctx, input.registerId);
      const line = lineOf(cart, input.itemId);
      checkOptions(sellable(ctx, line.variantId).product, input.modifierOptionIds);
      line.modifierOptionIds = [...input.modifierOptionIds];
      return answer(ctx, cart);
    }),

  addBundle: signedIn
    .input(
      onRegister({
        bundleId: z.string(),
        selections: z
          .array(z.object({ slotId: z.string(), variantId: z.string(), quantity: z.number().int().min(1).max(100) }))
          .max(100)
          .optional(),
      }),
    )
    .mutation(({ ctx, input }) => {
      const cart = cartFor(ctx, input.registerId);
      const world = worldOf(ctx);
      const deal = world.settings.departments === null ? world.catalogue.deals.find((d) => d.id === input.bundleId) : undefined;
      if (!deal) fail("NOT_FOUND", "This deal is no longer on sale");
      const picks = input.selections ?? [];
      for (const slot of deal.slots) {
        const chosen = picks.filter((p) => p.slotId === slot.id);
        if (chosen.some((p) => !slot.variantIds.includes(p.variantId))) fail("BAD_REQUEST", `${slot.name.en} offers no such choice.`);
        if (chosen.reduce((n, p) => n + p.quantity, 0) !== slot.pickQuantity) {
          fail("BAD_REQUEST", `Choose ${slot.pickQuantity} for ${slot.name.en}.`);
        }
      }
      if (picks.some((p) => !deal.slots.some((s) => s.id === p.slotId)))
        fail("BAD_REQUEST", "That choice belongs to no part of this deal.");
      const contents = [...deal.items, ...picks];
      const shelf = contents.map((c) => world.catalogue.byVariantId.get(c.variantId)!.variant.priceCents * c.quantity);
      const shelfTotal = shelf.reduce((a, b) => a + b, 0);
      // The deal's saving is spread over its lines by their shelf prices; the last line takes the rounding.
      // (A deal never costs more than its contents bought apart.)
      const saving = Math.max(0, shelfTotal - deal.priceCents);
      let left = saving;
      const group = `bgr_${randomToken(6)}`;
      contents.forEach((c, i) => {
        const share = i === contents.length - 1 ? left : Math.round((saving * shelf[i]!) / shelfTotal);
        left -= share;
        cart.lines.push(
          newLine({
            variantId: c.variantId,
            quantity: c.quantity,
            packConfigId: null,
            modifierOptionIds: [],
            note: null,
            lotNumber: null,
            bundleGroupId: group,
            bundleName: deal.name.en,
            discountCents: share,
          }),
        );
      });
      return answer(ctx, cart);
    }),

  addSplit: signedIn
    .input(
      onRegister({
        parts: z
          .array(z.object({ variantId: z.string(), fraction: z.number().positive().max(1) }))
          .min(1)
          .max(4),
      }),
    )
    .mutation(({ ctx, input }) => {
      const cart = cartFor(ctx, input.registerId);
      const sum = input.parts.reduce((n, p) => n + p.fraction, 0);
      if (Math.abs(sum - 1) > 0.0001) fail("BAD_REQUEST", "The parts of a split item must add up to one whole item.");
      for (const part of input.parts) {
        if (sellable(ctx, part.variantId).product.productType === "weighted")
          fail("BAD_REQUEST", "An item sold by weight cannot be split.");
      }
      const group = `spl_${randomToken(6)}`;
      for (const part of input.parts) {
        cart.lines.push(
          newLine({
            variantId: part.variantId,
            quantity: part.fraction,
            packConfigId: null,
            modifierOptionIds: [],
            note: null,
            lotNumber: null,
            bundleGroupId: group,
            bundleName: "Split item",
            discountCents: 0,
          }),
        );
      }
      return answer(ctx, cart);
    }),

  setCustomer: signedIn.input(onRegister({ customerId: z.string().nullable() })).mutation(({ ctx, input }) => {
    const cart = cartFor(ctx, input.registerId);
    if (input.customerId !== null) {
      const customer = ctx.store.till.customers.get(input.customerId);
      if (!customer || customer.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That customer does not exist.");
    }
    // Another customer is not the app's account: the order is no longer the app's.
    if (cart.deliveryAppId !== null && input.customerId !== cart.customerId) {
      cart.deliveryAppId = null;
      cart.appOrderNumber = null;
    }
    cart.customerId = input.customerId;
    return { success: true as const };
  }),

  setEmployee: signedIn.input(onRegister({ employeeId: z.string().nullable(), override })).mutation(({ ctx, input }) => {
    const cart = cartFor(ctx, input.registerId);
    if (input.employeeId !== null) {
      requirePermission(ctx, "pos.sale.employee");
      if (!settingsOf(ctx).employeeSalesEnabled) fail("FORBIDDEN", "Employee sales are switched off in this business.");
      const employee = ctx.store.fixtures.employees.find((e) => e.id === input.employeeId && e.businessId === ctx.session.businessId);
      if (!employee) fail("NOT_FOUND", "That employee does not exist.");
      if (employee.personId === ctx.session.personId) {
        mustHaveOverride(ctx, input.override, "EMPLOYEE_OWN_SALE", "Selling to yourself at employee prices needs a supervisor.");
      }
      cart.customerId = null;
    }
    cart.employeeId = input.employeeId;
    return { success: true as const };
  }),

  setDeliveryApp: signedIn
    .input(onRegister({ appId: z.string().nullable(), orderNumber: z.string().max(60).nullish() }))
    .mutation(({ ctx, input }) => {
      const cart = cartFor(ctx, input.registerId);
      if (input.appId === null) {
        // The app's account goes with the app; a customer chosen without one stays.
        if (cart.deliveryAppId !== null) cart.customerId = null;
        cart.deliveryAppId = null;
        cart.appOrderNumber = null;
        return answer(ctx, cart);
      }
      const app = deliveryAppsOf(ctx).find((a) => a.id === input.appId);
      if (!app) fail("NOT_FOUND", "That delivery app is not connected to this business.");
      const typed = input.orderNumber?.trim() ? input.orderNumber : null;
      const number = typed === null ? null : normaliseAppOrderNumber(typed);
      if (typed !== null && number === null) {
        fail("BAD_REQUEST", "That is not an order number. Type it as the app shows it, letters and digits only.");
      }
      Object.assign(cart, {
        deliveryAppId: app.id,
        appOrderNumber: number,
        customerId: app.customerId,
        orderType: "online_order" satisfies OrderType,
        deliveryZoneId: null,
        deliveryFeeOverride: null,
      });
      return answer(ctx, cart);
    }),

  setDeliveryFee: signedIn
    .input(
      onRegister({
        zoneId: z.string(),
        feeUsd: z.string().optional(),
        feeLbp: z.string().optional(),
        reason: z.string().max(255).optional(),
      }),
    )
    .mutation(({ ctx, input }) => {
      const cart = cartFor(ctx, input.registerId);
      const zone = ctx.store.fixtures.deliveryZones.find((z) => z.id === input.zoneId && z.businessId === ctx.session.businessId);
      if (!zone) fail("NOT_FOUND", "That delivery zone does not exist.");
      if (!settingsOf(ctx).orderTypes.enabled.includes("delivery")) fail("BAD_REQUEST", "This business does not take that kind of order.");
      let fee: { cents: number; reason: string } | null = null;
      if (input.feeUsd !== undefined || input.feeLbp !== undefined) {
        requirePermission(ctx, "pos.delivery.override_fee");
        const reason = input.reason?.trim() ?? "";
        if (!reason) fail("BAD_REQUEST", "Say why the fee differs from the zone's.");
        const usd = input.feeUsd ?? (Number(input.feeLbp) / settingsOf(ctx).exchangeRateUsdToLbp).toFixed(2);
        if (!/^\d+(\.\d{1,2})?$/.test(usd)) fail("BAD_REQUEST", "A delivery fee is an amount of 0 or more.");
        fee = { cents: toCents(usd), reason };
      }
      cart.orderType = "delivery" satisfies OrderType;
      cart.deliveryZoneId = zone.id;
      cart.deliveryFeeOverride = fee;
      return { cartId: cart.id };
    }),

  listOpen: signedIn.input(onRegister({})).query(({ ctx, input }) => {
    registerOf(ctx, input.registerId);
    ctx.store.till.currentCart(ctx.session.businessId, input.registerId, ctx.session.personId);
    return openOrders(ctx, input.registerId);
  }),

  switchTo: signedIn.input(onRegister({ cartId: z.string() })).mutation(({ ctx, input }) => {
    const current = cartFor(ctx, input.registerId);
    const target = ctx.store.till.carts.get(input.cartId);
    if (!target || target.registerId !== input.registerId) fail("NOT_FOUND", "That order is not open on this register.");
    if (target !== current) {
      // An empty order on screen is dropped rather than kept as an open order of nothing.
      if (current.lines.length === 0) ctx.store.till.carts.delete(current.id);
      else {
        current.status = "open";
        current.heldAt = new Date();
      }
      target.status = "current";
      target.heldAt = null;
    }
    return answer(ctx, target);
  }),

  setAside: signedIn.input(onRegister({})).mutation(({ ctx, input }) => ({ setAside: setAside(ctx, input.registerId) })),

  hold: signedIn.input(onRegister({})).mutation(({ ctx, input }) => {
    if (!setAside(ctx, input.registerId)) fail("BAD_REQUEST", "There is no order on screen to hold.");
    return { success: true as const };
  }),
};
