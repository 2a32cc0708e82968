// A register's cart as the page receives it: each line priced from the
// catalogue (pack, options, employee price, a deal's saving), the totals in
// dollars and lira with the delivery fee, and the summaries of open orders.
import type { Cart, CartItem, KitchenCancellation, OpenOrderItem, OpenOrderSummary } from "../../../contract/server.js";
import { cartFingerprint } from "../../../contract/rules/cart-fingerprint.js";
import { optionGroups, type DemoCatalogue } from "./catalogue.js";
import { cents } from "./catalogue-view.js";
import type { Fixtures, TillSettingsFixture } from "./fixtures.js";
import { givenDiscountCents } from "./discounts.js";
import { toCents } from "./money.js";
import type { CartLine, ServerCart, TillState } from "./till-state.js";

/** Employees pay this share of the shelf price. */
export const employeePriceShare = 0.8;

export interface CartWorld {
  catalogue: DemoCatalogue;
  settings: TillSettingsFixture;
  fixtures: Fixtures;
  till: TillState;
}

export interface OptionRef {
  optionId: string;
  groupKey: string;
  index: number;
}

/** The option an id names (`mop_<group>_<n>`), when the product offers that group. */
export function optionOf(optionId: string, groupKeys: readonly string[]): OptionRef | null {
  const match = /^mop_([a-z]+)_(\d+)$/.exec(optionId);
  if (!match || !groupKeys.includes(match[1]!)) return null;
  const group = optionGroups.find((g) => g.key === match[1]);
  const index = Number(match[2]) - 1;
  return group && index >= 0 && index < group.options.length ? { optionId, groupKey: match[1]!, index } : null;
}

function lira(centsValue: number, rate: number): string {
  return String(Math.round((centsValue * rate) / 100));
}

export interface PricedLine {
  item: CartItem;
  grossCents: number;
  discountCents: number;
  /** The part of the discount a cashier gave. */
  givenCents: number;
}

export function priceLine(line: CartLine, cart: ServerCart, world: CartWorld): PricedLine {
  const hit = world.catalogue.byVariantId.get(line.variantId);
  if (!hit) throw new Error(`Cart ${cart.id} holds ${line.variantId}, which the catalogue no longer has.`);
  const { product, variant } = hit;
  const pack = product.packs.find((p) => p.packConfigId === line.packConfigId) ?? null;
  const modifiers = line.modifierOptionIds.map((id) => {
    const ref = optionOf(id, product.optionGroupKeys)!;
    const group = optionGroups.find((g) => g.key === ref.groupKey)!;
    const option = group.options[ref.index]!;
    return { optionId: id, groupName: group.en, optionName: option.en, priceCents: Math.round(option.price * 100) };
  });
  const shelfCents = (pack ? pack.priceCents : variant.priceCents) + modifiers.reduce((sum, m) => sum + m.priceCents, 0);
  const employeeCents = cart.employeeId ? Math.round(shelfCents * employeePriceShare) : null;
  const unitCents = employeeCents ?? shelfCents;
  const grossCents = Math.round(unitCents * line.quantity);
  const givenCents = line.lineDiscount
    ? givenDiscountCents(line.lineDiscount, unitCents, line.quantity, grossCents - line.discountCents)
    : 0;
  const discountCents = line.discountCents + givenCents;
  const rate = world.settings.exchangeRateUsdToLbp;
  const item: CartItem = {
    itemId: line.itemId,
    variantId: variant.id,
    productId: product.id,
    productName: product.en,
    variantSku: variant.sku,
    variantAttributes: { ...variant.attributes },
    quantity: line.quantity,
    unitPriceUsd: cents(shelfCents),
    unitPriceLbp: null,
    discountAmount: cents(discountCents),
    discountAmountLbp: discountCents ? lira(discountCents, rate) : null,
    discountType: givenCents ? line.lineDiscount!.type : line.discountCents ? "bundle" : null,
    packConfigId: pack?.packConfigId ?? null,
    packName: pack?.name.en ?? null,
    packUnitsPerPack: pack?.unitsPerPack ?? null,
    availablePacks: product.packs.map((p) => ({ packConfigId: p.packConfigId, name: p.name.en, unitsPerPack: p.unitsPerPack })),
    productType: product.productType,
    uomAbbreviation: product.uom,
    uomDecimalPrecision: product.uomDecimals,
    availableStock: product.stockTracking === "tracked" && !product.sellsFromRecipe ? variant.stock : null,
    barcode: variant.barcode,
    pluCode: variant.pluCode,
    modifiers: modifiers.map((m) => ({
      optionId: m.optionId,
      groupName: m.groupName,
      optionName: m.optionName,
      priceAdjustmentUsd: cents(m.priceCents),
      priceAdjustmentLbp: null,
      kind: null,
    })),
    hasModifiers: product.optionGroupKeys.length > 0,
    note: line.note,
    firedQuantity: line.firedQuantity ?? 0,
    bundleGroupId: line.bundleGroupId,
    bundleName: line.bundleName,
    employeeQuantity: employeeCents === null ? null : line.quantity,
    employeeUnitPriceUsd: employeeCents === null ? null : cents(employeeCents),
    employeeLimitReached: false,
    serialTracked: false,
  };
  return { item, grossCents, discountCents, givenCents };
}

function deliveryFee(cart: ServerCart, world: CartWorld, subtotalCents: number) {
  const zone = world.fixtures.deliveryZones.find((z) => z.id === cart.deliveryZoneId);
  // A basket the till rang offline brings its fee with it, zone or not.
  if (!zone && cart.deliveryFeeOverride) return { feeCents: cart.deliveryFeeOverride.cents, waivedCents: 0, freeOverCents: null };
  if (!zone || cart.orderType !== "delivery") return { feeCents: 0, waivedCents: 0, freeOverCents: null };
  const zoneCents = toCents(zone.deliveryFeeUsd);
  const feeCents = cart.deliveryFeeOverride?.cents ?? zoneCents;
  const freeOverCents = zone.freeShippingThresholdUsd === null ? null : toCents(zone.freeShippingThresholdUsd);
  const waived = cart.deliveryFeeOverride === null && freeOverCents !== null && subtotalCents >= freeOverCents;
  return { feeCents: waived ? 0 : feeCents, waivedCents: waived ? feeCents : 0, freeOverCents };
}

export function cartRecord(cart: ServerCart, world: CartWorld): Cart {
  const lines = cart.lines.map((line) => priceLine(line, cart, world));
  const subtotal = lines.reduce((sum, l) => sum + l.grossCents, 0);
  const discount = lines.reduce((sum, l) => sum + l.discountCents, 0);
  const fee = deliveryFee(cart, world, subtotal - discount);
  const total = subtotal - discount + fee.feeCents;
  const rate = world.settings.exchangeRateUsdToLbp;
  const table = world.fixtures.tables.find((t) => t.id === cart.tableId);
  const employee = world.fixtures.employees.find((e) => e.id === cart.employeeId);
  return {
    cartId: cart.id,
    items: lines.map((l) => l.item),
    priceCurrency: "USD",
    exchangeRateUsdToLbp: rate,
    subtotalUsd: cents(subtotal),
    subtotalLbp: lira(subtotal, rate),
    discountTotalUsd: cents(discount),
    discountTotalLbp: lira(discount, rate),
    deliveryFeeUsd: cents(fee.feeCents),
    deliveryFeeLbp: lira(fee.feeCents, rate),
    deliveryFeeWaivedUsd: cents(fee.waivedCents),
    deliveryFeeWaivedLbp: lira(fee.waivedCents, rate),
    deliveryFreeOverUsd: fee.freeOverCents === null ? null : cents(fee.freeOverCents),
    deliveryFreeOverLbp: fee.freeOverCents === null ? null : lira(fee.freeOverCents, rate),
    totalUsd: cents(total),
    totalLbp: lira(total, rate),
    orderType: cart.orderType,
    tableId: cart.tableId,
    tableName: table?.name ?? null,
    guestCount: cart.guestCount,
    label: cart.label,
    customerId: cart.customerId,
    employeeId: cart.employeeId,
    employeeName: employee?.name ?? null,
    deliveryAppId: cart.deliveryAppId,
    appOrderNumber: cart.appOrderNumber,
    firedAt: cart.firedAt,
  };
}

/** The stand-in tells no kitchen of a change: it never answers a cancellation, even for lines a till fired. */
export const noKitchenCancellation: KitchenCancellation | null = null;

/** The lines a held order's card lists: each line's total after its discount. */
function openOrderItems(cart: ServerCart, world: CartWorld): OpenOrderItem[] {
  const rate = world.settings.exchangeRateUsdToLbp;
  return cart.lines.map((line) => {
    const { item, grossCents, discountCents } = priceLine(line, cart, world);
    const netCents = grossCents - discountCents;
    return {
      itemId: item.itemId,
      productName: item.productName,
      quantity: item.quantity,
      lineTotalUsd: cents(netCents),
      discountUsd: cents(discountCents),
      lineTotalLbp: lira(netCents, rate),
      discountLbp: lira(discountCents, rate),
    };
  });
}

export function openOrderSummary(cart: ServerCart, world: CartWorld, cashierName: string): OpenOrderSummary {
  const record = cartRecord(cart, world);
  return {
    guestCount: cart.guestCount,
    exchangeRateUsdToLbp: record.exchangeRateUsdToLbp,
    items: openOrderItems(cart, world),
    cartId: cart.id,
    isCurrent: cart.status === "current",
    label: cart.label,
    tableName: record.tableName,
    customerName: cart.customerId ? (world.till.customers.get(cart.customerId)?.name ?? null) : null,
    orderType: cart.orderType,
    itemCount: cart.lines.length,
    totalUsd: record.totalUsd,
    totalLbp: record.totalLbp,
    priceCurrency: "USD",
    heldAt: cart.heldAt,
    cashierId: cart.cashierId,
    cashierName,
    heldOnServer: "here",
    fingerprint: cartFingerprint(cart.lines),
  };
}
