// The sales this till rang offline on this shift in the last 72 hours, with
// the receipts it kept for them, newest first, as the last-receipt key reads
// them. Storage that cannot be read counts as holding none.
import { offlineHistory, type OfflineHistoryEntry } from "../../../domain/offline/history";
import { currentTerminal } from "../../../platform/terminal/identity";

export const KEPT_FOR_REPRINT_MS = 4_320 * 60_000;

export async function keptOfflineSalesOfShift(registerId: string, shiftId: string | null): Promise<OfflineHistoryEntry[]> {
  const businessId = currentTerminal()?.businessId;
  if (!businessId || !shiftId) return [];
  try {
    const entries = await offlineHistory(businessId, registerId, { sentWithinMs: KEPT_FOR_REPRINT_MS });
    return entries.filter((entry) => entry.shiftId === shiftId);
  } catch {
    return [];
  }
}
