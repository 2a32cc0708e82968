// The receipts this till kept for sales it rang offline, newest first, as the
// last-receipt key reads them. The offline receipt store is not on the till
// yet, so there are none: every reprint asks the server.
import type { ReceiptRecord } from "../printing/print-hook";
import type { KeptSale } from "./choices";

export async function keptOfflineReceiptsOfShift(registerId: string, shiftId: string | null): Promise<KeptSale<ReceiptRecord>[]> {
  void registerId;
  void shiftId;
  return [];
}
