// What the sync page reads and does, as one object: the offline store's
// rows, the outbox's registers, runners and send-now, the server's carry
// procedures, the connection and the clipboard. The page takes it as a prop,
// so that its tests give it fakes; the default is made of the real modules
// and the page's server client.
import type { SupervisorOverride } from "../../../../contract/server";
import { listOutboxAcross, outboxRegisters } from "../../domain/offline/outbox/registers";
import { kickOutboxRunners } from "../../domain/offline/outbox/runner";
import { sendQueuedDrawerEventNow, sendQueuedSaleNow } from "../../domain/offline/outbox/send-now";
import { catalogueIndex } from "../../domain/offline/catalogue-index";
import type { CatalogProduct, OutboxEntry, SyncHistoryEntry } from "../../domain/offline/records";
import { offlineStore, onOfflineStoreChange, storeIsDurable } from "../../domain/offline/store";
import type { ServerClient } from "../../platform/server/client";
import { getConnectivity } from "../../platform/server/connectivity";

/** A row the page acts on: which outbox row of which register. */
export interface RowKey {
  id: string;
  businessId: string;
  registerId: string;
}

export interface CatalogueName {
  name: string;
  sku: string | null;
}

export interface SyncSources {
  storeIsDurable(): Promise<boolean>;
  registers(businessId: string, terminalRegisterId: string | null, selectedRegisterId: string | null): Promise<string[]>;
  readOutbox(businessId: string, registers: readonly string[]): Promise<OutboxEntry[]>;
  readHistory(businessId: string, registers: readonly string[], since: number): Promise<SyncHistoryEntry[]>;
  readSetAside(): Promise<OutboxEntry[]>;
  /** The cached catalogue's names of these variants, by variant id. */
  productNames(businessId: string, variantIds: readonly string[]): Promise<Record<string, CatalogueName>>;
  retry(row: RowKey, now: number): Promise<void>;
  /** Whether any outbox runner is running to hear the kick. */
  kickRunners(): boolean;
  carrySale(row: RowKey, override: SupervisorOverride): Promise<void>;
  carryDrawerEvent(row: RowKey, override: SupervisorOverride): Promise<void>;
  isReachable(): boolean;
  onChange(listener: () => void): () => void;
  copyText(text: string): Promise<void>;
  now(): number;
}

interface VariantsFound {
  productOf(variantId: string): CatalogProduct | undefined;
}

// The store looks variants up itself once its listing is whole; until then
// (a first crawl the outage cut short, say) the in-memory index of the cached
// catalogue answers, as it does for the sale screen.
async function findVariants(businessId: string, variantIds: readonly string[]): Promise<VariantsFound | null> {
  const found = await (await offlineStore()).lookupCatalog(businessId, { variantIds });
  if (found) {
    const products = new Map(found.products.map((product) => [product.id, product]));
    return { productOf: (id) => products.get(found.byVariantId[id]?.productId ?? "") };
  }
  const memory = await catalogueIndex(businessId);
  if (!memory) return null;
  return { productOf: (id) => memory.productsById.get(memory.index.byVariantId.get(id)?.productId ?? "") };
}

export async function productNames(businessId: string, variantIds: readonly string[]): Promise<Record<string, CatalogueName>> {
  if (variantIds.length === 0) return {};
  const found = await findVariants(businessId, variantIds);
  if (!found) return {};
  const names: Record<string, CatalogueName> = {};
  for (const variantId of variantIds) {
    const product = found.productOf(variantId);
    if (!product) continue;
    const variant = product.variants?.find((v) => v.id === variantId);
    names[variantId] = { name: product.name, sku: variant?.sku ?? null };
  }
  return names;
}

async function readHistory(businessId: string, registers: readonly string[], since: number): Promise<SyncHistoryEntry[]> {
  const store = await offlineStore();
  const lists = await Promise.all(registers.map((registerId) => store.listSyncHistory(businessId, registerId, since)));
  return lists.flat();
}

export const pageSyncSources = (server: ServerClient): SyncSources => ({
  storeIsDurable,
  registers: outboxRegisters,
  readOutbox: listOutboxAcross,
  readHistory,
  readSetAside: async () => (await offlineStore()).listSetAside(),
  productNames,
  retry: async (row, now) => (await offlineStore()).retryOutboxEntry(row.businessId, row.registerId, row.id, now),
  kickRunners: kickOutboxRunners,
  carrySale: (row, override) =>
    sendQueuedSaleNow(row.businessId, row.registerId, row.id, (input) => server.pos.carryQueuedSale.mutate({ ...input, override })),
  carryDrawerEvent: (row, override) =>
    sendQueuedDrawerEventNow(row.businessId, row.registerId, row.id, (input) =>
      server.pos.shifts.carryDrawerEvent.mutate({ ...input, override }),
    ),
  isReachable: () => getConnectivity().status !== "disconnected",
  onChange: onOfflineStoreChange,
  copyText: (text) => navigator.clipboard.writeText(text),
  now: () => Date.now(),
});
