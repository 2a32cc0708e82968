// Sending one row at once, outside the runner's schedule: the sync page's
// Carry over, with a supervisor's override in the sender.
import type { DrawerEventSender, SaleSender } from "./drain";

export const SALE_NOT_WAITING = "This sale is no longer waiting to be sent.";
export const DRAWER_EVENT_NOT_WAITING = "This drawer movement is no longer waiting to be sent.";

export async function sendQueuedSaleNow(businessId: string, registerId: string, clientRequestId: string, send: SaleSender): Promise<void> {
  void [businessId, registerId, clientRequestId, send];
  throw new Error("not built yet");
}

export async function sendQueuedDrawerEventNow(
  businessId: string,
  registerId: string,
  clientRequestId: string,
  send: DrawerEventSender,
): Promise<void> {
  void [businessId, registerId, clientRequestId, send];
  throw new Error("not built yet");
}
