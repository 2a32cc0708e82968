// Reading a server cart answer (or any value that claims to be one) into the
// till's basket and back: the copy the mirror keeps, and the lines the till
// hands to the server when it adopts or pays for the basket.
import type { HandedBackLine } from "../../../../../contract/server";
import { ORDER_TYPES } from "../../../../../contract/rules/order-details";
import { randomUuid } from "../../lib/random-id";
import type { LocalCart, LocalCartLine, LocalModifier } from "../records";
import { basketFingerprint } from "./fingerprint";
import type { BasketKey } from "./types";

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const textOr = <T>(value: unknown, otherwise: T): string | T => (typeof value === "string" ? value : otherwise);
const filledText = (value: unknown): string | null => (typeof value === "string" && value.trim() !== "" ? value : null);
const numberOr = <T>(value: unknown, otherwise: T): number | T => {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : otherwise;
};
const isNonZero = (value: unknown) => value !== null && value !== undefined && numberOr(value, 1) !== 0;
const MODIFIER_KINDS: readonly string[] = ["no", "less", "extra", "add"];
const KNOWN_ORDER_TYPES: readonly string[] = ORDER_TYPES.map((entry) => entry.type);

function timeOf(value: unknown): number | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value.getTime();
  if (typeof value === "string" || typeof value === "number") {
    const ms = new Date(value).getTime();
    return Number.isNaN(ms) ? null : ms;
  }
  return null;
}

function modifierOf(value: unknown): LocalModifier | null {
  if (!isObject(value)) return null;
  const modifier: LocalModifier = {
    optionId: textOr(value.optionId, ""),
    groupName: textOr(value.groupName, ""),
    optionName: textOr(value.optionName, ""),
    priceAdjustmentUsd: textOr(value.priceAdjustmentUsd, String(numberOr(value.priceAdjustmentUsd, 0))),
  };
  if (typeof value.priceAdjustmentLbp === "string") modifier.priceAdjustmentLbp = value.priceAdjustmentLbp;
  if (typeof value.kind === "string" && MODIFIER_KINDS.includes(value.kind)) modifier.kind = value.kind as LocalModifier["kind"];
  return modifier;
}

function attributesOf(value: unknown): Record<string, string> {
  if (!isObject(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === "string"));
}

function lineOf(item: Fields): LocalCartLine {
  const line: LocalCartLine = {
    itemId: textOr(item.itemId, ""),
    variantId: textOr(item.variantId, ""),
    productId: textOr(item.productId, ""),
    productName: textOr(item.productName, ""),
    variantSku: textOr(item.variantSku, ""),
    variantAttributes: attributesOf(item.variantAttributes),
    quantity: numberOr(item.quantity, 0),
    unitPriceUsd: numberOr(item.unitPriceUsd, 0),
    unitPriceLbp: numberOr(item.unitPriceLbp, null),
    packConfigId: textOr(item.packConfigId, null),
    packUnitsPerPack: numberOr(item.packUnitsPerPack, null),
    packName: textOr(item.packName, null),
    modifiers: (Array.isArray(item.modifiers) ? item.modifiers : []).map(modifierOf).filter((m): m is LocalModifier => m !== null),
    note: textOr(item.note, null),
    uomAbbreviation: textOr(item.uomAbbreviation, ""),
    uomDecimalPrecision: numberOr(item.uomDecimalPrecision, 0),
    availableStock: numberOr(item.availableStock, null),
    barcode: textOr(item.barcode, null),
    pluCode: textOr(item.pluCode, null),
  };
  if (item.serialTracked === true) line.serialTracked = true;
  if (item.productType === "simple" || item.productType === "weighted") line.productType = item.productType;
  if (typeof item.lotNumber === "string") line.lotNumber = item.lotNumber;
  const fired = numberOr(item.firedQuantity, 0);
  if (fired > 0) line.firedQuantity = fired;
  return line;
}

/** An item the till may copy: an object with a product id and no discount, which the till cannot price. */
const copyable = (item: unknown): item is Fields =>
  isObject(item) && typeof item.productId === "string" && !isNonZero(item.discountAmount) && !isNonZero(item.discountAmountLbp);

/** The till's copy of a server cart; null when it must not be copied. */
export function basketFromServerCart(key: BasketKey, serverCart: unknown, now = Date.now()): LocalCart | null {
  if (!isObject(serverCart) || !Array.isArray(serverCart.items) || !serverCart.items.every(copyable)) return null;
  const cart = serverCart;
  const lines = (cart.items as Fields[]).map(lineOf);
  const rate = numberOr(cart.exchangeRateUsdToLbp, 0);
  const rated = lines.length > 0 && rate > 0;
  const cartId = filledText(cart.cartId);
  const basket: LocalCart = {
    cartId: cartId ?? randomUuid(),
    businessId: key.businessId,
    registerId: key.registerId,
    cashierId: key.cashierId,
    customerId: textOr(cart.customerId, null),
    deliveryFeeUsd: numberOr(cart.deliveryFeeUsd, 0) + numberOr(cart.deliveryFeeWaivedUsd, 0),
    exchangeRateUsdToLbp: rated ? rate : null,
    lines,
    updatedAt: now,
    dirty: false,
  };
  const freeOverUsd = numberOr(cart.deliveryFreeOverUsd, null);
  if (freeOverUsd !== null) basket.deliveryFreeOverUsd = freeOverUsd;
  if (cart.priceCurrency === "LBP" && rated) {
    basket.priceCurrency = "LBP";
    basket.deliveryFeeLbp = numberOr(cart.deliveryFeeLbp, 0) + numberOr(cart.deliveryFeeWaivedLbp, 0);
    basket.deliveryFreeOverLbp = numberOr(cart.deliveryFreeOverLbp, null);
  }
  const label = filledText(cart.label);
  if (label !== null) basket.label = label;
  if (typeof cart.orderType === "string" && KNOWN_ORDER_TYPES.includes(cart.orderType))
    basket.orderType = cart.orderType as LocalCart["orderType"];
  const guests = cart.guestCount;
  if (typeof guests === "number" && Number.isInteger(guests) && guests >= 1) basket.guestCount = guests;
  if (typeof cart.deliveryAppId === "string") basket.deliveryAppId = cart.deliveryAppId;
  if (typeof cart.appOrderNumber === "string") basket.appOrderNumber = cart.appOrderNumber;
  const firedAt = timeOf(cart.firedAt);
  if (firedAt !== null) basket.kitchenFiredAt = firedAt;
  if (cartId !== null) basket.mirroredFrom = { cartId, fingerprint: basketFingerprint(lines) };
  return basket;
}

/** A line as the server takes it back; its item id only where the server must know the line. */
export function handedBackLine(line: LocalCartLine, withItemId: boolean): HandedBackLine {
  const fired = line.firedQuantity ?? 0;
  const out: HandedBackLine = {
    variantId: line.variantId,
    quantity: line.quantity,
    packConfigId: line.packConfigId,
    note: line.note,
  };
  if (withItemId || fired > 0) out.itemId = line.itemId;
  if (line.modifiers.length > 0) out.modifierOptionIds = line.modifiers.map((m) => m.optionId);
  if (line.lotNumber) out.lotNumber = line.lotNumber;
  if (fired > 0) out.firedQuantity = fired;
  return out;
}

export const isoTime = (ms: number) => new Date(ms).toISOString();
