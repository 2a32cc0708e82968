// The sale snapshot as the till reads it: what prices and prints a sale while
// the server is out of reach. A stored snapshot counts only when it is of
// version 3 and of the business asking; anything else is treated as absent.
// The durable store can answer a snapshot restricted to what a sale rings;
// where it cannot (the fallback store, or the split tables still empty after
// the upgrade that added them) the caller uses the whole snapshot.
import type { SaleSnapshot, SaleSnapshotRequest, StoredSaleSnapshot } from "./records";
import { isDurable, offlineStore } from "./store";

export const SALE_SNAPSHOT_VERSION = 3;

function isUsable(stored: StoredSaleSnapshot | null, businessId: string): stored is StoredSaleSnapshot {
  return (
    stored !== null &&
    typeof stored.snapshot === "object" &&
    stored.snapshot !== null &&
    stored.snapshot.version === SALE_SNAPSHOT_VERSION &&
    stored.snapshot.businessId === businessId
  );
}

/** The stored whole snapshot of this business, or null. */
export async function wholeSaleSnapshot(businessId: string): Promise<StoredSaleSnapshot | null> {
  try {
    const stored = await (await offlineStore()).getSaleSnapshot();
    return isUsable(stored, businessId) ? stored : null;
  } catch {
    return null;
  }
}

/**
 * The snapshot restricted to the request; null when none is valid for this
 * business; "whole" when the store cannot restrict and the whole one serves.
 */
export async function saleSnapshotFor(businessId: string, request: SaleSnapshotRequest): Promise<StoredSaleSnapshot | "whole" | null> {
  const store = await offlineStore();
  if (!isDurable()) return (await wholeSaleSnapshot(businessId)) ? "whole" : null;
  let restricted: StoredSaleSnapshot | null = null;
  try {
    restricted = await store.readSaleSnapshotFor(businessId, request);
  } catch {
    restricted = null;
  }
  if (restricted) return isUsable(restricted, businessId) ? restricted : null;
  return (await wholeSaleSnapshot(businessId)) ? "whole" : null;
}

/** The core alone (for the fingerprint, the time taken and the rate), else the whole snapshot. */
export async function currentSaleSnapshot(businessId: string): Promise<SaleSnapshot | null> {
  const core = await saleSnapshotFor(businessId, {});
  if (core === null) return null;
  if (core !== "whole") return core.snapshot;
  return (await wholeSaleSnapshot(businessId))?.snapshot ?? null;
}
