// The cart procedures the till answers from its local basket while the
// server is out of reach (or the basket is unsent): each checks its input
// against the cached catalogue and settings, changes the basket, saves it
// before it answers, and answers the basket's cart view.
import { ORDER_TYPES, normaliseAppOrderNumber } from "../../../../../contract/rules/order-details";
import { type BasketDeliveryFee, basketDeliveryFee, localDay } from "../../till-core/pricing";
import { liraToUsdFloor, rateText } from "../../../../../contract/rules/currency";
import { addValues, decimalToText, toDecimal } from "../../../../../contract/rules/decimal";
import { randomUuid } from "../../lib/random-id";
import type { LocalCart, LocalCartLine } from "../records";
import type { SaleContext } from "../sale-context";
import { findDeliveryZone, getTenderSettingsCached } from "../settings-caches";
import { getOrNewBasket, saveEditedBasket } from "./basket";
import { basketQueue } from "./basket-queue";
import { cartView, type CartView } from "./cart-view";
import { basketPricing, pricedLine, repriceAll, withSnapshotRate } from "./line-pricing";
import { type LocalCartPath } from "./local-procedures";
import * as say from "./sentences";
export { LOCAL_CART_PROCEDURES, isLocalCartPath, type LocalCartPath } from "./local-procedures";
import { inDateUntil, optionsOf, packOf, sellingUnitOf, variantOf } from "./snapshot-facts";

type Input = Record<string, unknown>;
/** A change: the basket as it should be saved, or null when the call changes nothing. */
type Change = (basket: LocalCart, input: Input, context: SaleContext) => LocalCart | null | Promise<LocalCart | null>;

const refuse = (sentence: string): never => {
  throw new Error(sentence);
};
const text = (value: unknown): string | null => (typeof value === "string" ? value : null);
const given = (input: Input, field: string) => input[field] !== undefined;
const firedOf = (line: LocalCartLine) => line.firedQuantity ?? 0;
const isLira = (basket: LocalCart) => basket.priceCurrency === "LBP";

const sameOptions = (a: readonly string[], b: readonly string[]) => [...new Set(a)].sort().join(",") === [...new Set(b)].sort().join(",");

function addItem(basket: LocalCart, input: Input, context: SaleContext): LocalCart {
  const variantId = text(input.variantId) ?? "";
  const found = variantOf(context, variantId);
  if (!found) return refuse(say.NOT_IN_OFFLINE_CATALOGUE);
  const quantity = input.quantity === undefined || input.quantity === null ? 1 : input.quantity;
  if (typeof quantity !== "number" || !Number.isFinite(quantity) || quantity <= 0) return refuse(say.QUANTITY_NOT_POSITIVE);
  const { product, variant } = found;
  const productName = String(product.name ?? "");
  const limit = inDateUntil(context.snapshot, variantId);
  if (context.snapshot.expiredStock === "block" && limit !== null && limit < localDay(Date.now())) {
    refuse(say.expiredStockRefusal(productName, limit));
  }
  const optionIds = Array.isArray(input.modifierOptionIds) ? input.modifierOptionIds.map(String) : [];
  const offered = optionsOf(context.snapshot, String(product.id));
  const options = optionIds.map((id) => offered.get(id) ?? refuse(say.optionNotOffered(id)));
  const packConfigId = text(input.packConfigId);
  const pack = packConfigId === null ? null : (packOf(context.snapshot, variantId, packConfigId) ?? refuse(say.PACK_NOT_OFFERED));
  const note = text(input.note)?.trim() || null;
  const lotNumber = text(input.lotNumber) || null;

  const rated = withSnapshotRate(basket, context.snapshot);
  const same = rated.lines.find(
    (line) =>
      line.variantId === variantId &&
      line.packConfigId === packConfigId &&
      sameOptions(
        line.modifiers.map((m) => m.optionId),
        optionIds,
      ) &&
      line.note === note &&
      (line.lotNumber ?? null) === lotNumber,
  );
  if (same) {
    const grown = {
      ...same,
      quantity: Number(decimalToText(addValues(toDecimal(same.quantity, "quantity"), toDecimal(quantity, "quantity")))),
    };
    const priced = pricedLine(grown, rated, context, { pack: null, isNew: false });
    return { ...rated, lines: rated.lines.map((line) => (line === same ? priced : line)) };
  }
  const unit = sellingUnitOf(context.snapshot, variantId);
  const line: LocalCartLine = {
    itemId: randomUuid(),
    variantId,
    productId: String(product.id),
    productName,
    variantSku: text(variant.sku) ?? "",
    variantAttributes: (variant.attributes as Record<string, string> | undefined) ?? {},
    quantity,
    unitPriceUsd: 0,
    unitPriceLbp: null,
    packConfigId,
    packUnitsPerPack: pack?.unitsPerPack ?? null,
    packName: pack?.name ?? null,
    modifiers: options.map((o) => ({ ...o, priceAdjustmentLbp: o.priceAdjustmentLbp })),
    note,
    uomAbbreviation: unit?.abbreviation ?? text(product.uomAbbreviation) ?? text(variant.uomAbbreviation) ?? "",
    uomDecimalPrecision: unit?.decimalPrecision ?? (typeof product.uomDecimalPrecision === "number" ? product.uomDecimalPrecision : 0),
    availableStock: typeof variant.availableStock === "number" ? variant.availableStock : null,
    barcode: variant.barcode ?? null,
    pluCode: variant.pluCode ?? null,
  };
  if (product.productType === "simple" || product.productType === "weighted") line.productType = product.productType;
  if (product.serialTracked === true) line.serialTracked = true;
  if (lotNumber) line.lotNumber = lotNumber;
  return { ...rated, lines: [...rated.lines, pricedLine(line, rated, context, { pack, isNew: true })] };
}

const lineById = (basket: LocalCart, input: Input) => basket.lines.find((line) => line.itemId === input.itemId);

function updateItem(basket: LocalCart, input: Input, context: SaleContext): LocalCart | null {
  const line = lineById(basket, input);
  if (!line) return null;
  const quantity = typeof input.quantity === "number" && Number.isFinite(input.quantity) ? input.quantity : NaN;
  if (Number.isNaN(quantity)) return refuse(say.QUANTITY_NOT_POSITIVE);
  if (quantity < firedOf(line)) return refuse(say.FIRED_TAKE_BACK);
  if (quantity <= 0) return { ...basket, lines: basket.lines.filter((l) => l !== line) };
  const priced = pricedLine({ ...line, quantity }, basket, context, { pack: null, isNew: false });
  return { ...basket, lines: basket.lines.map((l) => (l === line ? priced : l)) };
}

function setItemNote(basket: LocalCart, input: Input): LocalCart | null {
  const line = lineById(basket, input);
  if (!line) return null;
  const note = text(input.note)?.trim() || null;
  return { ...basket, lines: basket.lines.map((l) => (l === line ? { ...l, note } : l)) };
}

function removeLines(basket: LocalCart, itemIds: readonly unknown[]): LocalCart | null {
  const going = basket.lines.filter((line) => itemIds.includes(line.itemId));
  if (going.some((line) => firedOf(line) > 0)) return refuse(say.FIRED_TAKE_BACK);
  return going.length === 0 ? null : { ...basket, lines: basket.lines.filter((line) => !going.includes(line)) };
}

function clear(basket: LocalCart): LocalCart {
  if (basket.lines.some((line) => firedOf(line) > 0)) refuse(say.FIRED_TAKE_BACK);
  const cleared: LocalCart = {
    ...basket,
    lines: [],
    deliveryFeeUsd: 0,
    deliveryFreeOverUsd: null,
    exchangeRateUsdToLbp: null,
    customerId: null,
    deliveryAppId: null,
    appOrderNumber: null,
  };
  for (const field of [
    "priceCurrency",
    "deliveryFeeLbp",
    "deliveryFreeOverLbp",
    "kitchenFiredAt",
    "kitchenFiredHereAt",
    "kitchenTicketNumber",
    "kitchenLocalNumber",
  ] as const) {
    delete cleared[field];
  }
  return cleared;
}

function setCustomer(basket: LocalCart, input: Input, context: SaleContext): LocalCart {
  return repriceAll({ ...basket, customerId: text(input.customerId), deliveryAppId: null, appOrderNumber: null }, context);
}

const withoutDeliveryFees = (basket: LocalCart): LocalCart => {
  const next: LocalCart = { ...basket, deliveryFeeUsd: 0, deliveryFreeOverUsd: null };
  if (isLira(basket)) Object.assign(next, { deliveryFeeLbp: 0, deliveryFreeOverLbp: null });
  return next;
};

async function setDeliveryApp(basket: LocalCart, input: Input, context: SaleContext): Promise<LocalCart> {
  const appId = text(input.appId);
  if (appId === null) {
    const customerId = basket.deliveryAppId ? null : basket.customerId;
    return repriceAll({ ...basket, deliveryAppId: null, appOrderNumber: null, customerId }, context);
  }
  const cached = await getTenderSettingsCached(context.businessId);
  const app = cached?.settings.deliveryApps.find((a) => a.id === appId) ?? refuse(say.DELIVERY_APP_UNKNOWN);
  const typed = text(input.orderNumber);
  const orderNumber = typed === null ? null : (normaliseAppOrderNumber(typed) ?? refuse(say.APP_ORDER_NUMBER_INVALID));
  const next = { ...withoutDeliveryFees(basket), deliveryAppId: app.id, appOrderNumber: orderNumber, customerId: app.customerId };
  return repriceAll({ ...next, orderType: "online_order" }, context);
}

/** A fee sent as text is read as a number; anything else goes to the fee checks as it came, to be named there. */
const feeValue = (value: unknown) =>
  typeof value === "string" && value.trim() !== "" && Number.isFinite(Number(value)) ? Number(value) : value;

/** The checked fee onto the basket; lira fees only onto a lira basket. */
function withFee(basket: LocalCart, fee: BasketDeliveryFee): LocalCart {
  const next = { ...basket, deliveryFeeUsd: fee.deliveryFeeUsd, deliveryFreeOverUsd: fee.deliveryFreeOverUsd };
  return isLira(basket) ? { ...next, deliveryFeeLbp: fee.deliveryFeeLbp, deliveryFreeOverLbp: fee.deliveryFreeOverLbp } : next;
}

async function setDeliveryFee(basket: LocalCart, input: Input, context: SaleContext): Promise<LocalCart> {
  const zoneId = text(input.zoneId);
  const feeUsd = given(input, "feeUsd") ? feeValue(input.feeUsd) : undefined;
  const feeLbp = given(input, "feeLbp") ? feeValue(input.feeLbp) : undefined;
  if (!zoneId) {
    const { rate } = basketPricing(basket, context.snapshot);
    const liraAsUsd = () => (typeof feeLbp === "number" && rate > 0 ? Number(liraToUsdFloor(String(feeLbp), rateText(rate))) : feeLbp);
    return withFee(basket, basketDeliveryFee(feeUsd ?? liraAsUsd() ?? 0, null, { fee: feeLbp }));
  }
  const zone = (await findDeliveryZone(context.businessId, zoneId)) ?? refuse(say.ZONE_UNKNOWN);
  const zoneUsd = Number(zone.deliveryFeeUsd);
  const zoneLbp = zone.deliveryFeeLbp === null ? null : Number(zone.deliveryFeeLbp);
  if ((feeUsd !== undefined && feeUsd !== zoneUsd) || (feeLbp !== undefined && feeLbp !== zoneLbp)) refuse(say.FEE_CHANGE);
  const amount = (value: string | null) => (value === null ? null : Number(value));
  return withFee(
    basket,
    basketDeliveryFee(zoneUsd, amount(zone.freeShippingThresholdUsd), { fee: zoneLbp, freeOver: amount(zone.freeShippingThresholdLbp) }),
  );
}

function clearDeliveryFee(basket: LocalCart): LocalCart {
  return isLira(basket) ? { ...basket, deliveryFeeUsd: 0, deliveryFeeLbp: 0 } : { ...basket, deliveryFeeUsd: 0 };
}

const KNOWN_ORDER_TYPES: readonly string[] = ORDER_TYPES.map((entry) => entry.type);

function setIdentity(basket: LocalCart, input: Input): LocalCart {
  if (input.tableId !== undefined && input.tableId !== null) refuse(say.TABLE_REFUSAL);
  const next = { ...basket };
  if (given(input, "label")) {
    const label = text(input.label)?.trim() ?? "";
    if ([...label].length > 80) refuse(say.LABEL_TOO_LONG);
    next.label = label === "" ? null : label;
  }
  if (given(input, "orderType") && input.orderType !== null) {
    if (typeof input.orderType !== "string" || !KNOWN_ORDER_TYPES.includes(input.orderType))
      refuse(say.unknownOrderType(String(input.orderType)));
    next.orderType = input.orderType as LocalCart["orderType"];
  }
  if (given(input, "guestCount")) {
    const guests = input.guestCount;
    if (guests !== null && (typeof guests !== "number" || !Number.isInteger(guests) || guests < 1 || guests > 99)) refuse(say.PARTY_SIZE);
    next.guestCount = guests as number | null;
  }
  return next;
}

const CHANGES: Record<Exclude<LocalCartPath, "pos.cart.get">, Change> = {
  "pos.cart.addItem": addItem,
  "pos.cart.updateItem": updateItem,
  "pos.cart.setItemNote": setItemNote,
  "pos.cart.removeItem": (basket, input) => {
    const line = lineById(basket, input);
    return line ? removeLines(basket, [line.itemId]) : null;
  },
  "pos.cart.removeItems": (basket, input) => removeLines(basket, Array.isArray(input.itemIds) ? input.itemIds : []),
  "pos.cart.clear": clear,
  "pos.cart.setCustomer": setCustomer,
  "pos.cart.setDeliveryApp": setDeliveryApp,
  "pos.cart.setDeliveryFee": setDeliveryFee,
  "pos.cart.clearDeliveryFee": clearDeliveryFee,
  "pos.cart.setIdentity": setIdentity,
};

/** Runs one cart procedure on the till; a refusal is an error whose message is its sentence. */
export function runLocalCartProcedure(path: LocalCartPath, input: unknown, saleContext: SaleContext): Promise<CartView> {
  const fields: Input = typeof input === "object" && input !== null ? (input as Input) : {};
  return basketQueue(async () => {
    const basket = await getOrNewBasket(saleContext);
    if (path === "pos.cart.get") return cartView(basket, saleContext.snapshot);
    const changed = await CHANGES[path](basket, fields, saleContext);
    return cartView(changed ? await saveEditedBasket(changed) : basket, saleContext.snapshot);
  });
}
