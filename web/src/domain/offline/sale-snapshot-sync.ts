// The sale-snapshot sync: every fifteen minutes, and whenever a settings
// change asks for a warm-up, the till asks `pos.offline.snapshot` with the
// fingerprint it holds; the server answers "not modified" or a new snapshot,
// which replaces the stored one whole.
import type { ProcedureOutput } from "../../../../contract/server";
import { invalidateCatalogueIndex } from "./catalogue-index";
import type { SaleSnapshot } from "./records";
import { currentSaleSnapshot } from "./sale-snapshot";
import { offlineStore } from "./store";
import { syncLoop } from "./sync-loop";
import { onWarmupAsked } from "./warmup";

export const SALE_SNAPSHOT_EVERY_MS = 900_000;

/** Stores a snapshot the server sent and drops the in-memory index built on the last one. */
export async function storeSaleSnapshot(snapshot: SaleSnapshot): Promise<void> {
  await (await offlineStore()).putSaleSnapshot(snapshot);
  invalidateCatalogueIndex(String(snapshot.businessId));
}

export interface SaleSnapshotSyncDeps {
  fetchSnapshot: (input: { ifNoneMatch: string } | undefined) => Promise<ProcedureOutput<"pos.offline.snapshot">>;
  isConnected: () => boolean;
}

export type SnapshotOutcome = "skipped" | "not-modified" | "stored";

export async function syncSaleSnapshotOnce(businessId: string, deps: SaleSnapshotSyncDeps): Promise<SnapshotOutcome> {
  if (!deps.isConnected() || !businessId) return "skipped";
  const fingerprint = (await currentSaleSnapshot(businessId))?.fingerprint;
  const answer = await deps.fetchSnapshot(typeof fingerprint === "string" && fingerprint ? { ifNoneMatch: fingerprint } : undefined);
  if ("notModified" in answer) return "not-modified";
  await storeSaleSnapshot(answer as unknown as SaleSnapshot);
  return "stored";
}

/** Starts the loop for a business: a run now, every fifteen minutes and on every ask. Answers the stop. */
export function saleSnapshotSync(businessId: string, deps: SaleSnapshotSyncDeps): () => void {
  const loop = syncLoop({
    everyMs: SALE_SNAPSHOT_EVERY_MS,
    keepAsksWhileRunning: true,
    run: () => syncSaleSnapshotOnce(businessId, deps),
  });
  const stopListening = onWarmupAsked(() => loop.ask());
  loop.ask();
  return () => {
    loop.stop();
    stopListening();
  };
}
