// What the till's stock screens leave behind on the stand-in: the quick
// counts submitted for review, the waste recorded, and the shelf stock both
// change. The demo catalogue is built once and shared, so a change of stock
// is made on its variant and the first stock each variant had is kept, for a
// reset to put back.
import type { CycleCountWithItems, WasteReasonCode } from "../../../contract/server.js";
import type { DemoVariant } from "./catalogue.js";

export interface QuickCountRecord extends CycleCountWithItems {
  businessId: string;
  locationId: string;
  registerId: string;
}

export interface WasteRecord {
  id: string;
  businessId: string;
  locationId: string;
  variantId: string;
  quantity: string;
  reason: WasteReasonCode;
  notes: string | null;
  recordedBy: string;
  recordedAt: Date;
}

export class StockBook {
  counts: QuickCountRecord[] = [];
  waste: WasteRecord[] = [];
  private readonly before = new Map<DemoVariant, number | null>();

  setStock(variant: DemoVariant, quantity: number): void {
    if (!this.before.has(variant)) this.before.set(variant, variant.stock);
    variant.stock = quantity;
  }

  reset(): void {
    for (const [variant, stock] of this.before) variant.stock = stock;
    this.before.clear();
    this.counts = [];
    this.waste = [];
  }
}
