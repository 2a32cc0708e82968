// The local basket: the till's own copy of the order on screen, kept in the
// offline store so that a crash never loses a line, and the bookkeeping that
// keeps it in step with the server's cart (mirroring, adoption, payment).
import type { LocalCart } from "../records";
import type { AdoptionInput, BasketKey, PaymentHandBack } from "./types";

const notBuilt = (): never => {
  throw new Error("not built yet");
};

/** The stored basket, or a new empty one made on the till (not saved). */
export async function getOrNewBasket(key: BasketKey): Promise<LocalCart> {
  void key;
  return notBuilt();
}

/** Saves a basket changed on the till; answers it as saved. */
export async function saveEditedBasket(basket: LocalCart): Promise<LocalCart> {
  void basket;
  return notBuilt();
}

/** Saves a new empty basket and clears the unsent flag. */
export async function startFreshBasket(key: BasketKey): Promise<LocalCart> {
  void key;
  return notBuilt();
}

/** Reads the basket and sets the unsent flag from it; answers the flag. */
export async function refreshUnsentFlag(key: BasketKey): Promise<boolean> {
  void key;
  return notBuilt();
}

export async function deleteBasket(key: BasketKey): Promise<void> {
  void key;
  return notBuilt();
}

/** After a `pos.cart.get` answered by the server: keep a copy of its cart. */
export async function mirrorServerCart(key: BasketKey, serverCart: unknown): Promise<void> {
  void key;
  void serverCart;
  return notBuilt();
}

/** The till's copy of a server cart; null when it must not be copied. */
export function basketFromServerCart(key: BasketKey, serverCart: unknown, now = Date.now()): LocalCart | null {
  void key;
  void serverCart;
  void now;
  return notBuilt();
}

/** After a server fire: the server's ticket number onto the stored basket. */
export async function keepServerTicketNumber(key: BasketKey, ticketNumber: string | number): Promise<void> {
  void key;
  void ticketNumber;
  return notBuilt();
}

export function adoptionInput(basket: LocalCart): AdoptionInput {
  void basket;
  return notBuilt();
}

/** What a payment taken online carries of an unsent basket; null when there is none. */
export async function paymentHandBack(key: BasketKey): Promise<PaymentHandBack | null> {
  void key;
  return notBuilt();
}

/** After the server adopted a basket: whether the stored basket was still that one (and is now its copy). */
export async function afterAdoption(key: BasketKey, handedBack: LocalCart, serverCart: unknown): Promise<boolean> {
  void key;
  void handedBack;
  void serverCart;
  return notBuilt();
}
