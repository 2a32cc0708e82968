// A small shop for the basket's tests: three products (one with a six-pack,
// one with an option, one past its expiry date), a price list for one
// customer, a delivery app and a zone, and the sale context over them.
import type { DeliveryZone, TillTenderSettings } from "../../../../../../contract/server";
import type { CatalogProduct, LocalCart, LocalCartLine, SaleSnapshot } from "../../records";
import type { SaleContext } from "../../sale-context";
import { resetBasketFlags } from "../flags";
import { basketStore } from "./basket-store";

export const KEY = { businessId: "b1", registerId: "r1", cashierId: "u1" };
export const RATE = 89500;

export const PRODUCTS: CatalogProduct[] = [
  { id: "pCola", name: "Cola", productType: "simple", variants: [{ id: "vCola", sku: "COLA", barcode: "111", priceUsd: "1.00" }] },
  { id: "pLatte", name: "Latte", variants: [{ id: "vLatte", sku: "LAT", priceUsd: "3.00" }] },
  { id: "pMilk", name: "Milk", variants: [{ id: "vMilk", sku: "MLK", priceUsd: "2.00" }] },
];

export const SNAPSHOT: SaleSnapshot = {
  businessId: "b1",
  version: 3,
  takenAt: 1_000,
  fingerprint: "f1",
  exchangeRateUsdToLbp: RATE,
  priceCurrency: "USD",
  expiredStock: "block",
  inDateUntil: { vMilk: "2000-01-01", vCola: "2999-12-31" },
  sellingUnits: [{ variantId: "vCola", abbreviation: "can", decimalPrecision: 0 }],
  packs: [{ packConfigId: "pk6", variantId: "vCola", name: "Six-pack", unitsPerPack: 6, sellPriceUsd: null, barcode: "666" }],
  modifierGroups: [
    { productId: "pLatte", name: "Milk", options: [{ id: "oOat", name: "Oat", priceAdjustmentUsd: "0.50", priceAdjustmentLbp: null }] },
  ],
  pricing: {
    lists: [{ priceListId: "L1", listPriority: 0, listCreatedAtMs: 0, isDefault: false }],
    entries: [{ id: "e1", priceListId: "L1", variantId: "vCola", minQuantity: 1, priceUsd: "0.80" }],
    assignments: [{ customerId: "cVip", priceListId: "L1", priority: 1 }],
    customerParents: {},
  },
};

export const ZONE: DeliveryZone = {
  id: "z1",
  name: "Hamra",
  deliveryFeeUsd: "2.50",
  deliveryFeeLbp: null,
  freeShippingThresholdUsd: "50",
  freeShippingThresholdLbp: null,
  minOrderUsd: "0",
  minOrderLbp: null,
  estimatedMinutes: 30,
};

export const TENDER_SETTINGS: TillTenderSettings = {
  cashRounding: { rules: { USD: { step: "0.01", mode: "nearest" } }, tenders: "cash" },
  currencyConfig: {
    primary: "USD",
    secondary: "LBP",
    primaryLocale: "en-US",
    secondaryLocale: "ar-LB",
    primaryDecimals: 2,
    secondaryDecimals: 0,
  },
  paymentMethods: [{ method: "cash", enabled: true }],
  denominations: null,
  orderTypes: { enabled: ["takeaway", "delivery", "online_order"], default: "takeaway" },
  drawerPolicy: "shared",
  deliveryApps: [{ id: "app1", name: "Toters", customerId: "cToters", orderNumberRequired: true }],
};

export function saleContextFor(snapshot: SaleSnapshot = SNAPSHOT): SaleContext {
  const byVariantId = Object.fromEntries(
    PRODUCTS.flatMap((p) => (p.variants ?? []).map((v) => [v.id!, { productId: p.id, variantId: v.id! }])),
  );
  return { ...KEY, snapshot, products: PRODUCTS, index: { byCode: {}, byVariantId, packByBarcode: {}, weighedByItemCode: {} } };
}

export function line(fields: Partial<LocalCartLine> = {}): LocalCartLine {
  return {
    itemId: "i1",
    variantId: "vCola",
    productId: "pCola",
    productName: "Cola",
    variantSku: "COLA",
    variantAttributes: {},
    quantity: 1,
    unitPriceUsd: 1,
    unitPriceLbp: RATE,
    packConfigId: null,
    packUnitsPerPack: null,
    packName: null,
    modifiers: [],
    note: null,
    uomAbbreviation: "can",
    uomDecimalPrecision: 0,
    availableStock: null,
    barcode: "111",
    pluCode: null,
    ...fields,
  };
}

export function basket(fields: Partial<LocalCart> = {}): LocalCart {
  return {
    cartId: "c1",
    ...KEY,
    customerId: null,
    deliveryFeeUsd: 0,
    exchangeRateUsdToLbp: RATE,
    lines: [line()],
    updatedAt: 10,
    dirty: true,
    openedAt: 5,
    ...fields,
  };
}

/** The stored basket of the test's cashier. */
export const storedBasket = () => basketStore.carts.get(`${KEY.businessId}|${KEY.registerId}|${KEY.cashierId}`) ?? null;

/** An empty store with the shop's snapshot, settings and zone cached, and no flags. */
export function freshShop(): void {
  basketStore.clear();
  basketStore.snapshot = { snapshot: SNAPSHOT, syncedAt: 1_000 };
  basketStore.tenderSettings = { businessId: "b1", syncedAt: 1, settings: TENDER_SETTINGS };
  basketStore.deliveryZones = { businessId: "b1", syncedAt: 1, zones: [ZONE] };
  resetBasketFlags();
}
