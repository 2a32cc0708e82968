// What the offline sale and the kitchen fire need of the local basket, as one
// injected object: the default is the local basket's own module, and the
// tests hand in a fake.
import type { LocalCart } from "../records";
import { offlineStore } from "../store";

/** The fields of a basket line that the sale and the kitchen read. */
export interface BasketLine {
  itemId: string;
  variantId: string;
  productId: string;
  productName: string;
  variantSku?: string | null;
  variantAttributes?: Record<string, string> | null;
  quantity: number;
  unitPriceUsd: number;
  unitPriceLbp?: number | null;
  packConfigId?: string | null;
  packUnitsPerPack?: number | null;
  modifiers?: {
    optionId: string;
    groupName: string;
    optionName: string;
    priceAdjustmentUsd: string;
    priceAdjustmentLbp?: string | null;
    kind?: string | null;
  }[];
  note?: string | null;
  uomAbbreviation?: string | null;
  uomDecimalPrecision?: number | null;
  lotNumber?: string | null;
  firedQuantity?: number;
  [field: string]: unknown;
}

export function basketLines(basket: LocalCart | null): BasketLine[] {
  return Array.isArray(basket?.lines) ? (basket.lines as BasketLine[]) : [];
}

export interface BasketKey {
  businessId: string;
  registerId: string;
  cashierId: string;
}

export interface BasketPort {
  /** The stored basket, or null when there is none. */
  read(key: BasketKey): Promise<LocalCart | null>;
  /** Saves a basket the till changed. */
  saveEdited(basket: LocalCart): Promise<void>;
  /** After the sale's transaction deleted the basket: clears the unsent flag. */
  forget(key: BasketKey): Promise<void>;
  /** Marks the server order a paid basket mirrored for hand-back. */
  noteSuperseded(cartId: string): void;
}

export const storeBasketPort: BasketPort = {
  async read(key) {
    return (await offlineStore()).getLocalCart(key.businessId, key.registerId, key.cashierId);
  },
  async saveEdited(basket) {
    await (await offlineStore()).putLocalCart({ ...basket, dirty: true });
  },
  async forget(key) {
    await (await offlineStore()).deleteLocalCart(key.businessId, key.registerId, key.cashierId);
  },
  noteSuperseded() {},
};
