// Sending one row at once, outside the runner's schedule: the sync page's
// Carry over, with a supervisor's override in the sender. A failure is the
// caller's to show; the row stays as it was.
import type { OutboxEntry, OutboxKind } from "../records";
import { offlineStore } from "../store";
import { recordSent, UNREADABLE_SALE, type DrawerEventSender, type SaleSender } from "./drain";
import { readQueuedDrawerEvent, readQueuedSale } from "./queued";
import { toDrawerReplayInput, toReplayInput } from "./replay";

export const SALE_NOT_WAITING = "This sale is no longer waiting to be sent.";
export const DRAWER_EVENT_NOT_WAITING = "This drawer movement is no longer waiting to be sent.";

async function waitingRow(businessId: string, registerId: string, clientRequestId: string, kind: OutboxKind): Promise<OutboxEntry | null> {
  const entry = await (await offlineStore()).readOutboxEntry(clientRequestId);
  const ours = entry && entry.businessId === businessId && entry.registerId === registerId && entry.kind === kind;
  return ours ? entry : null;
}

export async function sendQueuedSaleNow(businessId: string, registerId: string, clientRequestId: string, send: SaleSender): Promise<void> {
  const entry = await waitingRow(businessId, registerId, clientRequestId, "sale");
  if (!entry) throw new Error(SALE_NOT_WAITING);
  const sale = readQueuedSale(entry.payload);
  if (!sale) throw new Error(UNREADABLE_SALE);
  const answer = await send(toReplayInput(sale));
  await recordSent(entry, answer, Date.now());
}

export async function sendQueuedDrawerEventNow(
  businessId: string,
  registerId: string,
  clientRequestId: string,
  send: DrawerEventSender,
): Promise<void> {
  const entry = await waitingRow(businessId, registerId, clientRequestId, "drawer_event");
  const event = entry ? readQueuedDrawerEvent(entry.payload) : null;
  if (!entry || !event) throw new Error(DRAWER_EVENT_NOT_WAITING);
  const answer = await send(toDrawerReplayInput(event));
  await recordSent(entry, answer, Date.now());
}
