// Baskets for the tests of the offline sale and the kitchen fire: a line
// with every field a stored basket line has, and an unsent basket around it.
import type { LocalCart, LocalCartLine } from "../records";

export function basketLine(itemId: string, fields: Partial<LocalCartLine> = {}): LocalCartLine {
  return {
    itemId,
    variantId: `${itemId}-v`,
    productId: `${itemId}-p`,
    productName: `Item ${itemId}`,
    variantSku: "",
    variantAttributes: {},
    quantity: 1,
    unitPriceUsd: 1,
    unitPriceLbp: null,
    packConfigId: null,
    packUnitsPerPack: null,
    packName: null,
    modifiers: [],
    note: null,
    uomAbbreviation: "pc",
    uomDecimalPrecision: 0,
    availableStock: null,
    barcode: null,
    pluCode: null,
    ...fields,
  };
}

export function unsentBasket(fields: Partial<LocalCart> = {}): LocalCart {
  return {
    cartId: "cart-1",
    businessId: "b1",
    registerId: "r1",
    cashierId: "c1",
    customerId: null,
    deliveryFeeUsd: 0,
    exchangeRateUsdToLbp: null,
    lines: [],
    updatedAt: 1,
    dirty: true,
    ...fields,
  };
}
