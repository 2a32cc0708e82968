// What the stand-in keeps of the tills' outboxes: the sales and drawer
// movements it booked from a replay, each once per `clientRequestId`, and the
// last outbox report of each terminal. A reset empties it.
import type { KitchenTicketAnswer, OutboxReportInput, ReplayedSale } from "../../../contract/server.js";
import type { SaleFacts } from "./sale-facts.js";

export interface ReplayedSaleRecord {
  businessId: string;
  registerId: string;
  shiftId: string;
  clientRequestId: string;
  /** Carried into its shift after the shift had closed, with a supervisor's approval. */
  arrivedAfterClose: boolean;
  approvedBy: string | null;
  /** Why the supervisor let it in. */
  reason: string | null;
  answer: ReplayedSale;
  facts: SaleFacts;
  /** The kitchen ticket the till printed for it while it rang alone. */
  kitchenTicket: KitchenTicketAnswer | null;
}

export interface ReplayedDrawerEventRecord {
  businessId: string;
  clientRequestId: string;
  id: string;
  arrivedAfterClose: boolean;
  approvedBy: string | null;
}

export interface OutboxReportRecord extends OutboxReportInput {
  terminalId: string | null;
  personId: string;
  at: string;
}

export class OutboxLedger {
  sales = new Map<string, ReplayedSaleRecord>();
  drawerEvents = new Map<string, ReplayedDrawerEventRecord>();
  reports: OutboxReportRecord[] = [];
  /** Every booking made, in order: a second one for an id would be a sale counted twice. */
  bookings: { kind: "sale" | "drawer_event"; clientRequestId: string }[] = [];

  clear(): void {
    this.sales.clear();
    this.drawerEvents.clear();
    this.reports = [];
    this.bookings = [];
  }
}

/** The key of a till's request id within its business. */
export const requestKey = (businessId: string, clientRequestId: string) => `${businessId}:${clientRequestId}`;
