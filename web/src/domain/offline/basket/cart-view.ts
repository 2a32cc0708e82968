// The cart view: the local basket in the shape of the server's cart answer,
// with the totals of the till's cart arithmetic; and the list entry of an
// open or held order built from a basket.
import type { Cart, CartItem } from "../../../../../contract/server";
import { cartTotals, type CartTotals } from "../../till-core/cart";
import { liraLineTotal } from "../../../../../contract/rules/currency";
import { fixedText, multiplyValues, numberToDecimal, toDecimal, unitsToText, roundToScale } from "../../../../../contract/rules/decimal";
import type { LocalCart, LocalCartLine, OrderListEntry, SaleSnapshot } from "../records";
import { basketFingerprint } from "./fingerprint";
import { amountOr } from "./snapshot-facts";

const usdText = (value: number) => fixedText(value, 2, "amount");
const liraText = (value: number) => fixedText(value, 0, "amount");
const decimal = (value: number) => numberToDecimal(value, "amount");

function totalsOf(basket: LocalCart, currency: "USD" | "LBP", rate: number): CartTotals {
  return cartTotals(
    basket.lines.map((line) => ({ unitPriceUsd: line.unitPriceUsd, unitPriceLbp: line.unitPriceLbp ?? 0, quantity: line.quantity })),
    {
      deliveryFeeUsd: basket.deliveryFeeUsd,
      deliveryFreeOverUsd: basket.deliveryFreeOverUsd ?? null,
      deliveryFeeLbp: basket.deliveryFeeLbp ?? null,
      deliveryFreeOverLbp: basket.deliveryFreeOverLbp ?? null,
    },
    currency,
    rate,
  );
}

function itemOf(line: LocalCartLine): CartItem {
  return {
    itemId: line.itemId,
    variantId: line.variantId,
    productId: line.productId,
    productName: line.productName,
    variantSku: line.variantSku,
    variantAttributes: line.variantAttributes,
    quantity: line.quantity,
    unitPriceUsd: decimal(line.unitPriceUsd),
    unitPriceLbp: line.unitPriceLbp === null ? null : decimal(line.unitPriceLbp),
    discountAmount: "0",
    discountAmountLbp: null,
    discountType: null,
    packConfigId: line.packConfigId,
    packName: line.packName,
    packUnitsPerPack: line.packUnitsPerPack,
    availablePacks: [],
    productType: line.productType ?? "simple",
    uomAbbreviation: line.uomAbbreviation,
    uomDecimalPrecision: line.uomDecimalPrecision,
    availableStock: line.availableStock,
    barcode: line.barcode,
    pluCode: line.pluCode,
    modifiers: line.modifiers.map((m) => ({ ...m, priceAdjustmentLbp: m.priceAdjustmentLbp ?? null, kind: m.kind ?? null })),
    hasModifiers: line.modifiers.length > 0,
    note: line.note,
    firedQuantity: line.firedQuantity ?? 0,
    bundleGroupId: null,
    bundleName: null,
    employeeQuantity: null,
    employeeUnitPriceUsd: null,
    employeeLimitReached: false,
    serialTracked: line.serialTracked ?? false,
  };
}

/** The server's cart answer, with the register and cashier the basket belongs to. */
export type CartView = Cart & { registerId: string; cashierId: string };

/** The basket as the server would answer it; the snapshot gives the currency and rate of a basket that has none yet. */
export function cartView(basket: LocalCart, snapshot: SaleSnapshot | null): CartView {
  const snapshotRate = amountOr(snapshot?.exchangeRateUsdToLbp, 0);
  const liraSnapshot = snapshot?.priceCurrency === "LBP";
  const lira = basket.priceCurrency === "LBP" || (liraSnapshot && basket.exchangeRateUsdToLbp === null);
  const rate = basket.exchangeRateUsdToLbp ?? (liraSnapshot ? snapshotRate : 0);
  const totals = totalsOf(basket, lira ? "LBP" : "USD", basket.exchangeRateUsdToLbp ?? snapshotRate);
  return {
    cartId: basket.cartId,
    registerId: basket.registerId,
    cashierId: basket.cashierId,
    items: basket.lines.map(itemOf),
    priceCurrency: lira ? "LBP" : "USD",
    exchangeRateUsdToLbp: rate,
    subtotalUsd: usdText(totals.subtotalUsd),
    subtotalLbp: liraText(totals.subtotalLbp),
    discountTotalUsd: usdText(totals.discountTotalUsd),
    discountTotalLbp: liraText(totals.discountTotalLbp),
    deliveryFeeUsd: usdText(totals.deliveryFeeUsd),
    deliveryFeeLbp: liraText(totals.deliveryFeeLbp),
    deliveryFeeWaivedUsd: usdText(totals.deliveryFeeWaivedUsd),
    deliveryFeeWaivedLbp: liraText(totals.deliveryFeeWaivedLbp),
    deliveryFreeOverUsd: totals.deliveryFreeOverUsd === null ? null : usdText(totals.deliveryFreeOverUsd),
    deliveryFreeOverLbp: totals.deliveryFreeOverLbp === null ? null : liraText(totals.deliveryFreeOverLbp),
    totalUsd: usdText(totals.totalUsd),
    totalLbp: liraText(totals.totalLbp),
    orderType: basket.orderType ?? null,
    tableId: null,
    tableName: null,
    guestCount: basket.guestCount ?? null,
    label: basket.label ?? null,
    customerId: basket.customerId,
    employeeId: null,
    employeeName: null,
    deliveryAppId: basket.deliveryAppId ?? null,
    appOrderNumber: basket.appOrderNumber ?? null,
    firedAt: basket.kitchenFiredAt ? new Date(basket.kitchenFiredAt) : null,
  };
}

const lineTotalUsd = (line: LocalCartLine) =>
  Number(unitsToText(roundToScale(multiplyValues(toDecimal(line.unitPriceUsd, "unitPrice"), toDecimal(line.quantity, "quantity")), 2), 2));

/** An open or held order's list entry, from the basket alone. */
export function orderListEntry(basket: LocalCart, cashierName: string): OrderListEntry {
  const lira = basket.priceCurrency === "LBP";
  const rate = basket.exchangeRateUsdToLbp ?? 0;
  const totals = totalsOf(basket, lira ? "LBP" : "USD", rate);
  return {
    cartId: basket.cartId,
    openedAt: basket.openedAt ?? basket.updatedAt,
    cashierId: basket.cashierId,
    cashierName,
    customerId: basket.customerId,
    customerName: null,
    orderType: basket.orderType ?? null,
    tableId: null,
    tableName: null,
    guestCount: basket.guestCount ?? null,
    label: basket.label ?? null,
    deliveryAppId: basket.deliveryAppId ?? null,
    appOrderNumber: basket.appOrderNumber ?? null,
    firedAt: null,
    itemCount: basket.lines.length,
    totalUsd: usdText(totals.totalUsd),
    totalLbp: liraText(totals.totalLbp),
    exchangeRateUsdToLbp: rate > 0 ? rate : null,
    priceCurrency: lira ? "LBP" : "USD",
    items: basket.lines.map((line) => ({
      itemId: line.itemId,
      variantId: line.variantId,
      productName: line.productName,
      quantity: line.quantity,
      unitPriceUsd: line.unitPriceUsd,
      lineTotalUsd: lineTotalUsd(line),
      discountUsd: 0,
      ...(lira
        ? { lineTotalLbp: Number(liraLineTotal(decimal(line.unitPriceLbp ?? 0), decimal(line.quantity))), discountLbp: 0 as const }
        : {}),
    })),
    fingerprint: basketFingerprint(basket.lines),
  };
}
