// What the offline sale and the kitchen fire need of the local basket, as one
// injected object: the default is the local basket's own module, and the
// tests hand in a fake.
import { deleteBasket, getOrNewBasket, noteSuperseded, saveEditedBasket, type BasketKey } from "../basket";
import type { LocalCart } from "../records";

export type { BasketKey };

export interface BasketPort {
  /** The stored basket, or a new empty one. */
  read(key: BasketKey): Promise<LocalCart>;
  /** Saves a basket the till changed. */
  saveEdited(basket: LocalCart): Promise<void>;
  /** After the sale's transaction deleted the basket: forgets it and clears the unsent flag. */
  forget(key: BasketKey): Promise<void>;
  /** Marks the server order a paid basket mirrored for hand-back. */
  noteSuperseded(cartId: string): void;
}

export const basketModulePort: BasketPort = {
  read: getOrNewBasket,
  async saveEdited(basket) {
    await saveEditedBasket(basket);
  },
  forget: deleteBasket,
  noteSuperseded,
};
