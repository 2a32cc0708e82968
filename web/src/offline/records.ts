// The records the offline store takes and gives back. Most of them are the
// server's own objects, kept whole as JSON; only the fields the store itself
// reads or writes into columns are typed here.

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

/** The till's copy of a basket; the store reads only its keys and rate. */
export interface LocalCart {
  cartId: string;
  businessId: string;
  registerId: string;
  cashierId: string;
  exchangeRateUsdToLbp: number | null;
  updatedAt: number;
  [field: string]: unknown;
}

export interface ParkedOrder {
  cart: LocalCart;
  parkedAt: number;
  [field: string]: unknown;
}

export interface HeldCopy {
  businessId: string;
  registerId: string;
  cartId: string;
  heldHere: boolean;
  syncedAt: number;
  [field: string]: unknown;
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
