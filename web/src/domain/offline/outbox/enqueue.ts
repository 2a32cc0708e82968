// Putting a sale or a drawer movement into the outbox. Only a durable store
// may hold them: anything kept in the browser's storage could vanish with
// the cashier's sale. A repeat of the same client request id does nothing;
// every other failure reaches the caller, so that a paid sale is never
// dropped without the cashier seeing it.
import type { OutboxEntry } from "../records";
import { offlineStore, storeIsDurable } from "../store";
import { DRAWER_EVENT_PAYLOAD_VERSION, SALE_PAYLOAD_VERSION, type QueuedDrawerEvent, type QueuedSale } from "./queued";

export const SALE_NOT_DURABLE =
  "This terminal cannot hold unsent sales: its storage is not durable. Offline selling must be disabled here.";
export const DRAWER_EVENT_NOT_DURABLE = "This terminal cannot hold unsent drawer movements: its storage is not durable.";

/** The outbox row of a queued sale: pending, due at once. */
export function saleOutboxEntry(sale: QueuedSale): OutboxEntry {
  return freshEntry(sale, "sale", SALE_PAYLOAD_VERSION);
}

export function drawerEventOutboxEntry(event: QueuedDrawerEvent): OutboxEntry {
  return freshEntry(event, "drawer_event", DRAWER_EVENT_PAYLOAD_VERSION);
}

function freshEntry(record: QueuedSale | QueuedDrawerEvent, kind: OutboxEntry["kind"], version: number): OutboxEntry {
  return {
    clientRequestId: record.clientRequestId,
    businessId: record.businessId,
    registerId: record.registerId,
    kind,
    version,
    rungAt: record.rungAt,
    status: "pending",
    attempts: 0,
    nextAttemptAt: 0,
    lastError: null,
    payload: JSON.stringify(record),
  };
}

export async function enqueueSale(sale: QueuedSale): Promise<void> {
  if (!(await storeIsDurable())) throw new Error(SALE_NOT_DURABLE);
  await (await offlineStore()).enqueueOutbox(saleOutboxEntry(sale));
}

export async function enqueueDrawerEvent(event: QueuedDrawerEvent): Promise<void> {
  if (!(await storeIsDurable())) throw new Error(DRAWER_EVENT_NOT_DURABLE);
  await (await offlineStore()).enqueueOutbox(drawerEventOutboxEntry(event));
}
