// What the offline sale and the kitchen fire need of the local basket, as one
// injected object: the default is the local basket's own module, and the
// tests hand in a fake.
import type { LocalCart } from "../records";
import { offlineStore } from "../store";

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
