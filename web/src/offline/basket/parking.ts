// Orders parked on the till while the server is out of reach: at most ten
// per register, each a whole basket, recalled or discarded later. Every step
// is written so that a crash between two writes is mended by the next
// reconcile, and no order is lost or kept twice.
import type { LocalCart, OrderListEntry, ParkedOrder } from "../records";
import type { BasketKey, RecallMode } from "./types";

/** At most this many orders are parked on one till. */
export const PARKED_LIMIT = 10;

const notBuilt = (): never => {
  throw new Error("not built yet");
};

/** Mends what a crash left half-done; sets the parked flag. */
export async function reconcileParked(key: BasketKey): Promise<{ parked: ParkedOrder[]; active: LocalCart | null }> {
  void key;
  return notBuilt();
}

/** Parks the basket on screen; answers the parked cart id, or null when there was nothing to park. */
export async function parkBasket(key: BasketKey, cashierName: string, options: { emptyIsError: boolean }): Promise<string | null> {
  void key;
  void cashierName;
  void options;
  return notBuilt();
}

/** Makes a parked order the basket on screen; null when that id is not parked. */
export async function recallParked(key: BasketKey, cashierName: string, cartId: string, mode: RecallMode): Promise<LocalCart | null> {
  void key;
  void cashierName;
  void cartId;
  void mode;
  return notBuilt();
}

/** Whether an order was discarded. */
export async function discardParked(key: BasketKey, cartId: string): Promise<boolean> {
  void key;
  void cartId;
  return notBuilt();
}

/** The parked orders and, when asked, the basket on screen, oldest first. */
export async function listOpenLocal(key: BasketKey, cashierName: string, includeCurrent: boolean): Promise<OrderListEntry[]> {
  void key;
  void cashierName;
  void includeCurrent;
  return notBuilt();
}

/** The parked orders, newest first. */
export async function listHeldLocal(key: BasketKey): Promise<OrderListEntry[]> {
  void key;
  return notBuilt();
}
