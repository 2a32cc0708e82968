// The three flags the offline link reads before every cart call: whether the
// local basket is unsent, whether an order is parked on the till, and which
// server carts the till has superseded and not yet reported. They live in
// memory; the stored baskets and orders set them again after a restart.

let unsent = false;
let parked = false;
const pending = new Set<string>();
const handedBack = new Set<string>();
let firstCollectionDone = false;

/** The local basket was changed on the till, has lines, and the server's cart is out of date. */
export function hasUnsentBasket(): boolean {
  return unsent;
}

/** At least one order is parked on the till. */
export function hasParkedOrders(): boolean {
  return parked;
}

/** Server cart ids the till superseded and has not reported. */
export function pendingHandBacks(): readonly string[] {
  return [...pending];
}

/** Whether a hand-back has anything to do: carts pending, or the first collection not run yet. */
export function handBackDue(): boolean {
  return pending.size > 0 || !firstCollectionDone;
}

export function setUnsentBasket(value: boolean): void {
  unsent = value;
}

export function setParkedOrders(value: boolean): void {
  parked = value;
}

/** Adds a superseded cart to the pending set unless it was already handed back. */
export function noteSuperseded(cartId: string | null | undefined): void {
  if (cartId && !handedBack.has(cartId)) pending.add(cartId);
}

/** Takes a cart off the pending set without counting it handed back: nothing on the till names it any more. */
export function forgetPending(cartId: string): void {
  pending.delete(cartId);
}

export function markHandedBack(cartId: string): void {
  pending.delete(cartId);
  handedBack.add(cartId);
}

export function firstCollectionRun(): boolean {
  return firstCollectionDone;
}

export function markFirstCollectionDone(): void {
  firstCollectionDone = true;
}

/** Forgets every flag: a new page, or a test. */
export function resetBasketFlags(): void {
  unsent = false;
  parked = false;
  pending.clear();
  handedBack.clear();
  firstCollectionDone = false;
}
