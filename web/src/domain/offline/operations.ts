// The offline store's operations: one interface that both the durable store
// (the offline database) and the fallback (the browser's IndexedDB) offer,
// each declared as an object that `satisfies` it.
import type {
  CatalogFilter,
  CatalogLookup,
  CatalogLookupRequest,
  CatalogMeta,
  CatalogPage,
  CatalogPageFilter,
  CatalogProduct,
  DeliveryZonesCache,
  HeldCopy,
  LocalCart,
  NumberState,
  OfflineSaleCommit,
  OfflineSaleWrite,
  OutboxCounts,
  OutboxEntry,
  ParkedOrder,
  PrinterConfigCache,
  ReceiptContextCache,
  SaleSnapshot,
  SaleSnapshotRequest,
  StoredSaleSnapshot,
  SyncHistoryEntry,
  TenderSettingsCache,
} from "./records";

export interface OfflineStore {
  putCatalog(businessId: string, products: CatalogProduct[], watermark?: string | null): Promise<void>;
  putCatalogPage(businessId: string, crawlId: string, products: CatalogProduct[]): Promise<void>;
  finishCatalogCrawl(businessId: string, crawlId: string, watermark?: string | null): Promise<void>;
  readCatalog(filter: CatalogFilter): Promise<CatalogProduct[]>;
  readCatalogPage(filter: CatalogPageFilter): Promise<CatalogPage>;
  countCatalog(filter: CatalogFilter): Promise<number>;
  lookupCatalog(businessId: string, request: CatalogLookupRequest): Promise<CatalogLookup | null>;
  getProduct(businessId: string, productId: string): Promise<CatalogProduct | null>;
  readCategories(businessId: string): Promise<string[]>;
  getCatalogMeta(): Promise<CatalogMeta | null>;
  putSaleSnapshot(snapshot: SaleSnapshot): Promise<void>;
  getSaleSnapshot(): Promise<StoredSaleSnapshot | null>;
  readSaleSnapshotFor(businessId: string, request: SaleSnapshotRequest): Promise<StoredSaleSnapshot | null>;
  putLocalCart(cart: LocalCart): Promise<void>;
  getLocalCart(businessId: string, registerId: string, cashierId: string): Promise<LocalCart | null>;
  deleteLocalCart(businessId: string, registerId: string, cashierId: string): Promise<void>;
  putParkedCart(parked: ParkedOrder): Promise<void>;
  listParkedCarts(businessId: string, registerId: string): Promise<ParkedOrder[]>;
  deleteParkedCart(businessId: string, registerId: string, cartId: string): Promise<void>;
  putHeldCopy(copy: HeldCopy): Promise<void>;
  listHeldCopies(businessId: string, registerId: string): Promise<HeldCopy[]>;
  deleteHeldCopy(businessId: string, registerId: string, cartId: string): Promise<void>;
  getPrinterConfigCache(businessId: string): Promise<PrinterConfigCache | null>;
  putPrinterConfigCache(record: PrinterConfigCache): Promise<void>;
  getTenderSettingsCache(businessId: string): Promise<TenderSettingsCache | null>;
  putTenderSettingsCache(record: TenderSettingsCache): Promise<void>;
  getDeliveryZonesCache(businessId: string): Promise<DeliveryZonesCache | null>;
  putDeliveryZonesCache(record: DeliveryZonesCache): Promise<void>;
  enqueueOutbox(entry: OutboxEntry): Promise<void>;
  /** A sale's number, outbox row and basket deletion in one transaction; only a durable store has it. */
  commitOfflineSale(write: OfflineSaleWrite): Promise<OfflineSaleCommit>;
  readOutboxEntry(clientRequestId: string): Promise<OutboxEntry | null>;
  setAsideForeignUnsent(businessId: string): Promise<number>;
  restoreSetAside(businessId: string): Promise<number>;
  listSetAside(): Promise<OutboxEntry[]>;
  readDueOutbox(businessId: string, registerId: string, now: number, limit: number): Promise<OutboxEntry[]>;
  readOutboxCounts(businessId: string, registerId: string): Promise<OutboxCounts>;
  countForeignUnsent(businessId: string): Promise<number>;
  countUnsentOnOtherRegisters(businessId: string, registerId: string): Promise<number>;
  deleteOutboxEntry(clientRequestId: string): Promise<void>;
  rescheduleOutboxEntry(clientRequestId: string, nextAttemptAt: number, lastError: string | null): Promise<void>;
  blockOutboxEntry(clientRequestId: string, lastError: string | null): Promise<void>;
  patchCatalog(businessId: string, products: CatalogProduct[], removedIds: string[], watermark?: string | null): Promise<void>;
  listOutbox(businessId: string, registerId: string): Promise<OutboxEntry[]>;
  listOutboxRegisters(businessId: string): Promise<string[]>;
  retryOutboxEntry(businessId: string, registerId: string, clientRequestId: string, nextAttemptAt: number): Promise<void>;
  recordSynced(entry: SyncHistoryEntry): Promise<void>;
  listSyncHistory(businessId: string, registerId: string, since: number): Promise<SyncHistoryEntry[]>;
  pruneSyncHistory(before: number): Promise<void>;
  getReceiptContext(businessId: string, registerId: string): Promise<ReceiptContextCache | null>;
  putReceiptContext(record: ReceiptContextCache): Promise<void>;
  getNumberState(businessId: string, registerId: string, day: string): Promise<NumberState | null>;
  getCurrentNumberState(businessId: string, registerId: string): Promise<NumberState | null>;
  putNumberState(state: NumberState): Promise<void>;
  clearCatalog(): Promise<void>;
}

export type OperationName = keyof OfflineStore;

/** The operations after which outbox badges and the like must refresh. */
export const CHANGE_OPERATIONS: readonly OperationName[] = [
  "enqueueOutbox",
  "commitOfflineSale",
  "deleteOutboxEntry",
  "rescheduleOutboxEntry",
  "blockOutboxEntry",
  "retryOutboxEntry",
  "recordSynced",
  "pruneSyncHistory",
  "setAsideForeignUnsent",
  "restoreSetAside",
  "clearCatalog",
];

export const UNSENT_SALES_UNREADABLE = "Could not read this device\u2019s unsent sales";
