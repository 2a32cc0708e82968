// Recording a drawer movement while the server is out of reach: checked
// against the cashier's rights and the drawer policy as the till last knew
// them, then queued in the outbox for the server to book.
import type { DrawerPolicy } from "../../../../contract/server";
import type { DrawerMovementType } from "../outbox/queued";

/** The input of `pos.shifts.recordDrawerEvent`, as the caller sent it. */
export interface DrawerEventInput {
  registerId?: unknown;
  shiftId?: unknown;
  type?: unknown;
  amount?: unknown;
  currency?: unknown;
  amountNative?: unknown;
  notes?: unknown;
  [field: string]: unknown;
}

export interface DrawerEventQueued {
  queued: true;
  clientRequestId: string;
  /** The same id, where the server's answer carries the event's. */
  id: string;
  type: DrawerMovementType;
}

/** What the till knows of who records the movement and whose drawer it is. */
export interface DrawerFacts {
  businessId: string | null;
  registerId: string | null;
  user: { id: string; name: string | null; permissions: readonly string[] | null } | null;
  drawerPolicy: DrawerPolicy | null;
  /** The user who opened the shift, when the till knows it. */
  shiftOpenerId: string | null;
  durable: boolean;
  now: number;
}

export async function recordDrawerEventOffline(input: DrawerEventInput, facts?: () => Promise<DrawerFacts>): Promise<DrawerEventQueued> {
  throw new Error(`not built yet: ${JSON.stringify(input)} ${typeof facts}`);
}
