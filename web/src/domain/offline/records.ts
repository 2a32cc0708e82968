// The records the offline store takes and gives back. Most of them are the
// server's own objects, kept whole as JSON; only the fields the store itself
// reads or writes into columns are typed here.
import type { OrderType, ProductType } from "../../../../contract/server";

/** A product of the server's catalogue, as the till caches it. */
export interface CatalogProduct {
  id: string;
  name: string;
  category?: string | null;
  slug?: string | null;
  variants?: CatalogVariant[];
  stockTracking?: string;
  sellsFromRecipe?: boolean;
  availableServings?: number | null;
  productType?: string;
  [field: string]: unknown;
}

export interface CatalogVariant {
  id?: string;
  sku?: string | null;
  barcode?: string | null;
  pluCode?: string | null;
  extraBarcodes?: string[];
  availableStock?: number | null;
  [field: string]: unknown;
}

export interface CatalogMeta {
  businessId: string;
  syncedAt: number;
  count: number;
  watermark: string | null;
}

export interface CatalogFilter {
  businessId: string;
  category?: string | null;
  search?: string | null;
  onlyInStock?: boolean;
  limit?: number;
}

export interface ListingKey {
  sortKey: string;
  id: string;
}

export interface CatalogPageFilter extends CatalogFilter {
  after?: ListingKey | null;
  limit: number;
}

export interface CatalogPage {
  items: CatalogProduct[];
  next: ListingKey | null;
}

export interface CatalogLookupRequest {
  codes?: readonly string[];
  variantIds?: readonly string[];
  itemCodes?: readonly string[];
}

export interface VariantRef {
  productId: string;
  variantId: string;
}

export interface CatalogLookup {
  products: CatalogProduct[];
  byCode: Record<string, VariantRef>;
  byVariantId: Record<string, VariantRef>;
  weighedByItemCode: Record<string, VariantRef | null>;
}

/** The server's sale snapshot; stored whole, split by its lists. */
export interface SaleSnapshot {
  businessId: string;
  version: number;
  takenAt: number;
  fingerprint?: string;
  sellingUnits?: { variantId: string; [field: string]: unknown }[];
  packs?: { variantId: string; barcode?: string | null; [field: string]: unknown }[];
  modifierGroups?: { productId: string; [field: string]: unknown }[];
  pricing?: { entries?: { variantId?: string | null; productId?: string | null; [field: string]: unknown }[]; [field: string]: unknown };
  taxClasses?: Record<string, unknown>;
  inDateUntil?: Record<string, unknown>;
  [field: string]: unknown;
}

export interface StoredSaleSnapshot {
  snapshot: SaleSnapshot;
  syncedAt: number;
}

export interface SaleSnapshotRequest {
  variantIds?: readonly string[];
  productIds?: readonly string[];
  packBarcodes?: readonly string[];
}

/** One option chosen on a basket line, as the server's cart carries it. */
export interface LocalModifier {
  optionId: string;
  groupName: string;
  optionName: string;
  /** Decimal text. */
  priceAdjustmentUsd: string;
  priceAdjustmentLbp?: string | null;
  kind?: "no" | "less" | "extra" | "add" | null;
}

/** One line of the till's basket. */
export interface LocalCartLine {
  itemId: string;
  variantId: string;
  productId: string;
  productName: string;
  variantSku: string;
  variantAttributes: Record<string, string>;
  quantity: number;
  unitPriceUsd: number;
  unitPriceLbp: number | null;
  packConfigId: string | null;
  packUnitsPerPack: number | null;
  packName: string | null;
  modifiers: LocalModifier[];
  note: string | null;
  uomAbbreviation: string;
  uomDecimalPrecision: number;
  availableStock: number | null;
  barcode: string | null;
  pluCode: string | null;
  serialTracked?: boolean;
  /** As the catalogue has it, for the cart view; absent on lines of older tills. */
  productType?: ProductType;
  lotNumber?: string | null;
  /** What the kitchen already has of this line; absent when nothing. */
  firedQuantity?: number;
}

/** The till's copy of a basket, one per business, register and cashier. */
export interface LocalCart {
  cartId: string;
  businessId: string;
  registerId: string;
  cashierId: string;
  customerId: string | null;
  deliveryFeeUsd: number;
  /** The rate fixed for the basket. */
  exchangeRateUsdToLbp: number | null;
  lines: LocalCartLine[];
  updatedAt: number;
  /** Changed on the till since it was copied from the server or started. */
  dirty: boolean;
  idMintedOnTill?: boolean;
  /** Set when the basket first has lines. */
  openedAt?: number;
  priceCurrency?: "LBP";
  deliveryFeeLbp?: number | null;
  deliveryFreeOverLbp?: number | null;
  deliveryFreeOverUsd?: number | null;
  label?: string | null;
  orderType?: OrderType | null;
  guestCount?: number | null;
  deliveryAppId?: string | null;
  appOrderNumber?: string | null;
  kitchenFiredAt?: number | null;
  kitchenFiredHereAt?: number | null;
  /** The server's kitchen ticket number. */
  kitchenTicketNumber?: string | number | null;
  /** The till's own kitchen ticket number, made offline. */
  kitchenLocalNumber?: string | number | null;
  /** The server cart this basket copies. */
  mirroredFrom?: { cartId: string; fingerprint: string } | null;
  /** The payment's request id, once an offline payment of this basket started, or an online one carried it. */
  tenderClientRequestId?: string | null;
  /** The basket's `updatedAt` when an online payment carried it to the server: unchanged since, it is what that payment sold. */
  tenderSentAsOf?: number | null;
}

/** An order parked on the till while the server was out of reach. */
export interface ParkedOrder {
  cart: LocalCart;
  parkedAt: number;
  cashierName: string;
  /** The basket it came from, to tell a finished park from a half-done one. */
  parkedFrom: { cartId: string; updatedAt: number };
}

/** One item of an open or held order's list entry. */
export interface OrderListItem {
  itemId: string;
  variantId: string;
  productName: string;
  quantity: number;
  unitPriceUsd: number;
  lineTotalUsd: number;
  discountUsd: 0;
  lineTotalLbp?: number;
  discountLbp?: 0;
}

/** Where a held order can be opened from this till. */
export type HeldAvailability = "here" | "elsewhere" | "needsConnection";

/** An open or held order as the selling screen's lists show it. */
export type OrderListEntry = {
  cartId: string;
  openedAt: number | null;
  cashierId: string;
  cashierName: string;
  customerId: string | null;
  customerName: string | null;
  orderType: OrderType | null;
  tableId: string | null;
  tableName: string | null;
  guestCount: number | null;
  label: string | null;
  deliveryAppId: string | null;
  appOrderNumber: string | null;
  firedAt: number | null;
  itemCount: number;
  /** Two places. */
  totalUsd: string;
  totalLbp: string;
  exchangeRateUsdToLbp: number | null;
  priceCurrency: "USD" | "LBP";
  items: OrderListItem[];
  fingerprint: string;
  isCurrent?: boolean;
  heldAt?: number | null;
  heldOnServer?: HeldAvailability;
};

/** The till's copy of an order held on the server. */
export interface HeldCopy {
  businessId: string;
  registerId: string;
  cartId: string;
  /** The server held it at this till's request, and the till kept the cart. */
  heldHere: boolean;
  heldAt: number;
  fingerprint: string;
  summary: OrderListEntry | null;
  cart: LocalCart | null;
  syncedAt: number;
  /** The time of the last server list that still showed it unchanged. */
  confirmedAt: number;
}

export interface PrinterConfigCache {
  businessId: string;
  syncedAt: number;
  config: unknown;
}

export interface TenderSettingsCache {
  businessId: string;
  syncedAt: number;
  settings: unknown;
}

export interface DeliveryZonesCache {
  businessId: string;
  syncedAt: number;
  zones: unknown;
}

export interface ReceiptContextCache {
  businessId: string;
  registerId: string;
  version: number;
  syncedAt: number;
  context: unknown;
}

export type OutboxKind = "sale" | "drawer_event";
export type OutboxStatus = "pending" | "blocked";

export interface OutboxEntry {
  clientRequestId: string;
  businessId: string;
  registerId: string;
  kind: OutboxKind;
  version: number;
  rungAt: number;
  status: OutboxStatus;
  attempts: number;
  nextAttemptAt: number;
  lastError: string | null;
  /** The queued record as JSON text. */
  payload: string;
  setAsideAt?: number | null;
}

export interface SyncDiscrepancy {
  field: string;
  till: string;
  server: string;
  item?: string;
}

export interface SyncHistoryEntry {
  clientRequestId: string;
  businessId: string;
  registerId: string;
  kind: OutboxKind;
  rungAt: number;
  syncedAt: number;
  attempts: number;
  lastError: string | null;
  serverTransactionId: string | null;
  discrepancies: SyncDiscrepancy[];
  /** The queued record as sent, JSON text. */
  payload: string;
  /** The server's answer as JSON text; "null" when it had none. */
  serverResult: string;
}

export interface OutboxCounts {
  pending: number;
  blocked: number;
  oldestRungAt: number | null;
}

export interface NumberState {
  businessId: string;
  registerId: string;
  day: string;
  band: number;
  nextSeq: number;
  updatedAt: number;
  timeZone: string | null;
  offlineSelling: boolean | null;
}

/**
 * The writes of one sale rung offline, made together or not at all: the
 * number it used, its outbox row, and the end of the basket it was rung from.
 */
export interface OfflineSaleWrite {
  numberState: NumberState;
  entry: OutboxEntry;
  basket: { businessId: string; registerId: string; cashierId: string; cartId: string };
}

/** "alreadyQueued": the outbox held that request id, and nothing was written. */
export type OfflineSaleCommit = "queued" | "alreadyQueued";
