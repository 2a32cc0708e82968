// The returns the tills recorded: which lines of which sale came back and how
// much of each, the serial numbers that came back with them, what was handed
// back, the receipt each prints, and the exchanges whose credit still waits
// for a register's next sale. A sale's lines are known by their place in its
// receipt; quantities are counted in thousandths so a weighed line adds up.
import type { ReturnKind, ReturnRefundLeg, SaleReceipt } from "../../../contract/server.js";

export type ExchangeState = "pending" | "spent" | "cancelled";

export interface ReturnRecord {
  id: string;
  businessId: string;
  returnNumber: string;
  saleId: string;
  registerId: string | null;
  shiftId: string | null;
  cashierId: string;
  /** The supervisor who let the refund past the cashier's limit. */
  approvedBy: string | null;
  type: ReturnKind;
  reason: string | null;
  /** Thousandths of a unit by the line's place in the sale, and what the line refunds in cents before the sale's rounding. */
  lines: { index: number; milli: number; cents: number }[];
  serials: { variantId: string; serial: string }[];
  refundCents: number;
  refundLbp: number;
  legs: ReturnRefundLeg[];
  /** Null for a refund; an exchange's credit waits, is spent by a sale, or became a refund. */
  exchange: ExchangeState | null;
  /** The sale that spent the exchange's credit. */
  spentBy: string | null;
  createdAt: Date;
  receipt: SaleReceipt;
}

export const toMilli = (quantity: number) => Math.round(quantity * 1000);

export class ReturnsLedger {
  /** By return id, in the order they were made. */
  returns = new Map<string, ReturnRecord>();

  clear(): void {
    this.returns.clear();
  }

  /** Thousandths of the sale's line already taken back. */
  returnedMilli(saleId: string, index: number): number {
    let sum = 0;
    for (const record of this.returns.values()) {
      if (record.saleId !== saleId) continue;
      for (const line of record.lines) if (line.index === index) sum += line.milli;
    }
    return sum;
  }

  /** The serial numbers of the sale that came back already. */
  returnedSerials(saleId: string): Set<string> {
    const serials = new Set<string>();
    for (const record of this.returns.values()) {
      if (record.saleId === saleId) for (const s of record.serials) serials.add(`${s.variantId}\u0000${s.serial}`);
    }
    return serials;
  }

  /** The exchange whose credit the register's next sale spends. */
  pendingOn(businessId: string, registerId: string): ReturnRecord | null {
    for (const record of this.returns.values()) {
      if (record.businessId === businessId && record.registerId === registerId && record.exchange === "pending") return record;
    }
    return null;
  }
}
