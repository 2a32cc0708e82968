// The sale a stop of the till may have cut off from its receipt. Each
// receipt is marked on the device the moment it shows; on the first sale
// screen after a start, the last sale that went through (this till's unsent
// offline sale, or the shift's last sale at the server) is told to the
// cashier when no receipt of it was marked, so a sale taken just before a
// crash is not rung and paid a second time.
import type { ShiftSale } from "../../../../../contract/server";
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../../domain/lib/storage";
import { receiptToReprint, type OfflineHistoryEntry } from "../../../domain/offline/history";
import type { ReceiptRecord } from "../../../domain/receipt/receipt-record";

export const RECEIPT_SHOWN_KEY = "pos:receipt-shown.";

/** The names one sale goes by: the server's id, the till's number and request id. */
export type SaleNames = readonly string[];

/** The last sale that went through, as the notice tells it. */
export interface LastSale {
  names: SaleNames;
  /** The server's sale, whose receipt the server gives; null for one only this till holds. */
  transactionId: string | null;
  /** The receipt the till kept, when it holds the sale itself. */
  receipt: ReceiptRecord | null;
  number: string | null;
  totalUsd: string | null;
}

/** Marks the sale's receipt as shown; the write is made at once, before anything else happens. */
export function markReceiptShown(registerId: string, names: readonly (string | null | undefined)[]): void {
  const kept = names.filter((name): name is string => typeof name === "string" && name !== "");
  if (kept.length === 0) return;
  writeStoredText(safeLocalStorage(), RECEIPT_SHOWN_KEY + registerId, JSON.stringify(kept));
}

/** The names of the sale whose receipt showed last on this register; none when nothing was marked. */
export function receiptShownLast(registerId: string): SaleNames {
  const stored = readStoredJson(safeLocalStorage(), RECEIPT_SHOWN_KEY + registerId);
  return Array.isArray(stored) ? stored.filter((name): name is string => typeof name === "string") : [];
}

function fromKept(entry: OfflineHistoryEntry): LastSale {
  return {
    names: [entry.transactionNumber, entry.clientRequestId, ...(entry.serverTransactionId ? [entry.serverTransactionId] : [])],
    transactionId: null,
    receipt: entry.receipt,
    number: entry.transactionNumber,
    totalUsd: entry.totalUsd,
  };
}

/**
 * The last sale of the shift that went through: `server` is the server's
 * answer (null when it did not answer), `kept` this till's offline sales of
 * the shift, newest first. Without the server only a sale still waiting in
 * the outbox counts: one already sent may be older than the server's last.
 */
export function lastSaleOfShift(server: readonly ShiftSale[] | null, kept: readonly OfflineHistoryEntry[]): LastSale | null {
  const unsent = kept.find((entry) => entry.state === "unsent");
  if (server === null) return unsent ? fromKept(unsent) : null;
  const choice = receiptToReprint(server, kept);
  if (choice.kind === "kept" || choice.kind === "no-slip") return unsent ? fromKept(unsent) : null;
  if (choice.kind !== "server") return null;
  // A sale rung offline and sent since is the same sale under the server's id.
  const sent = kept.find((entry) => entry.serverTransactionId === choice.id);
  const names = sent ? [choice.id, sent.transactionNumber, sent.clientRequestId] : [choice.id];
  return {
    names,
    transactionId: choice.id,
    receipt: sent?.receipt ?? null,
    number: sent?.transactionNumber ?? null,
    totalUsd: sent?.totalUsd ?? null,
  };
}

export function receiptWasShown(sale: LastSale, shown: SaleNames): boolean {
  return sale.names.some((name) => shown.includes(name));
}
