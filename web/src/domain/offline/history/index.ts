// The sales this till rang offline, for the screens that list or reprint them.
export { offlineHistory, type OfflineHistoryEntry } from "./offline-history";
export { mergeHistory, type ListedRow, type OfflineRow } from "./merge-history";
export { receiptToReprint, type ReceiptToReprint } from "./reprint";
export { clientRequestIdOfRow, offlineRowId } from "./row-id";
