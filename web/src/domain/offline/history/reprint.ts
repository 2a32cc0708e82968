// Which receipt "print the last receipt again" means: the newest sale this
// till rang, whether the server has it or it still waits in the outbox.
import type { ReceiptRecord } from "../../receipt/receipt-record";
import type { OfflineHistoryEntry } from "./offline-history";

export type ReceiptToReprint =
  { kind: "kept"; id: string; receipt: ReceiptRecord } | { kind: "no-slip" } | { kind: "server"; id: string } | { kind: "none" };

export interface ServerSaleRow {
  id: string;
  status: string;
  createdAt: Date | string | number;
}

function keptOf(entry: OfflineHistoryEntry): ReceiptToReprint {
  return entry.receipt ? { kind: "kept", id: entry.clientRequestId, receipt: entry.receipt } : { kind: "no-slip" };
}

/**
 * `server` is null when the server did not answer; `offline` is newest
 * first. An unsent sale rung at or after the server's newest one is the
 * later of the two.
 */
export function receiptToReprint(server: readonly ServerSaleRow[] | null, offline: readonly OfflineHistoryEntry[]): ReceiptToReprint {
  if (server === null) return offline[0] ? keptOf(offline[0]) : { kind: "none" };
  const completed = server
    .filter((row) => row.status === "completed")
    .map((row) => ({ id: row.id, at: new Date(row.createdAt).getTime() }))
    .sort((a, b) => b.at - a.at)[0];
  const unsent = offline.find((entry) => entry.state === "unsent");
  if (unsent && (!completed || unsent.rungAt.getTime() >= completed.at)) return keptOf(unsent);
  return completed ? { kind: "server", id: completed.id } : { kind: "none" };
}
