// Orders parked on the till while the server is out of reach: at most ten
// per register, each a whole basket, recalled or discarded later. Parking
// writes the parked order before it starts the fresh basket, and a recall
// writes the basket before it deletes the parked order, so a crash between
// two writes leaves both; the next reconcile sees which step was missing.
import { randomUuid } from "../../lib/random-id";
import type { LocalCart, OrderListEntry, ParkedOrder } from "../records";
import { offlineStore } from "../store";
import { saveEditedBasket, startFreshBasket, storedBasket } from "./basket";
import { basketQueue } from "./basket-queue";
import { orderListEntry } from "./cart-view";
import { noteSuperseded, setParkedOrders } from "./flags";
import * as say from "./sentences";
import type { BasketKey, RecallMode } from "./types";

/** At most this many orders are parked on one till. */
export const PARKED_LIMIT = 10;

const hasLines = (basket: LocalCart | null): basket is LocalCart => basket !== null && basket.lines.length > 0;
const refuse = (sentence: string): never => {
  throw new Error(sentence);
};

export async function parkedOrders(key: BasketKey): Promise<ParkedOrder[]> {
  return (await offlineStore()).listParkedCarts(key.businessId, key.registerId);
}

async function reconcile(key: BasketKey): Promise<{ parked: ParkedOrder[]; active: LocalCart | null }> {
  const store = await offlineStore();
  const kept: ParkedOrder[] = [];
  let active = await storedBasket(key);
  for (const order of await parkedOrders(key)) {
    const from = order.parkedFrom;
    if (hasLines(active) && from?.cartId === active.cartId && from.updatedAt === active.updatedAt) {
      // Parked, but the fresh basket was never started.
      active = await startFreshBasket(key);
      kept.push(order);
    } else if (active && order.cart.cartId === active.cartId) {
      // Recalled, but the parked order was never deleted.
      await store.deleteParkedCart(key.businessId, key.registerId, order.cart.cartId);
    } else {
      kept.push(order);
    }
  }
  setParkedOrders(kept.length > 0);
  return { parked: kept, active };
}

async function park(key: BasketKey, cashierName: string, options: { emptyIsError: boolean; checkLimit: boolean }): Promise<string | null> {
  const { parked, active } = await reconcile(key);
  if (!hasLines(active)) return options.emptyIsError ? refuse(say.NOTHING_TO_HOLD) : null;
  if (options.checkLimit && parked.length >= PARKED_LIMIT) refuse(say.parkedLimitRefusal(PARKED_LIMIT));
  const cart: LocalCart = {
    ...active,
    cartId: active.idMintedOnTill ? active.cartId : randomUuid(),
    idMintedOnTill: true,
    openedAt: active.openedAt ?? active.updatedAt,
  };
  const order: ParkedOrder = {
    cart,
    parkedAt: Date.now(),
    cashierName,
    parkedFrom: { cartId: active.cartId, updatedAt: active.updatedAt },
  };
  await (await offlineStore()).putParkedCart(order);
  setParkedOrders(true);
  noteSuperseded(active.mirroredFrom?.cartId);
  await startFreshBasket(key);
  return cart.cartId;
}

/** Mends what a crash left half-done; sets the parked flag. */
export function reconcileParked(key: BasketKey): Promise<{ parked: ParkedOrder[]; active: LocalCart | null }> {
  return basketQueue(() => reconcile(key));
}

/** Parks the basket on screen; answers the parked cart id, or null when there was nothing to park. */
export function parkBasket(key: BasketKey, cashierName: string, options: { emptyIsError: boolean }): Promise<string | null> {
  return basketQueue(() => park(key, cashierName, { ...options, checkLimit: true }));
}

/**
 * Makes an order the basket on screen: its cart, this cashier's, changed on
 * the till. Saving moves `updatedAt` to now, or one past the cart's own when
 * that is later (a clock that went back).
 */
export async function becomeBasket(key: BasketKey, cart: LocalCart): Promise<LocalCart> {
  return saveEditedBasket({ ...cart, businessId: key.businessId, registerId: key.registerId, cashierId: key.cashierId });
}

/** Makes room for another order: refuses, parks or drops the basket on screen when it has lines. */
export async function makeRoom(key: BasketKey, cashierName: string, active: LocalCart | null, mode: RecallMode): Promise<void> {
  if (!hasLines(active) || mode === "replace") return;
  if (mode === "refuse") refuse(say.RECALL_BUSY);
  await park(key, cashierName, { emptyIsError: false, checkLimit: false });
}

/** Makes a parked order the basket on screen; null when that id is not parked. */
export function recallParked(key: BasketKey, cashierName: string, cartId: string, mode: RecallMode): Promise<LocalCart | null> {
  return basketQueue(async () => {
    const { parked, active } = await reconcile(key);
    const order = parked.find((p) => p.cart.cartId === cartId);
    if (!order) return null;
    await makeRoom(key, cashierName, active, mode);
    const basket = await becomeBasket(key, order.cart);
    await (await offlineStore()).deleteParkedCart(key.businessId, key.registerId, cartId);
    await reconcile(key);
    return basket;
  });
}

/** Whether an order was discarded. */
export function discardParked(key: BasketKey, cartId: string): Promise<boolean> {
  return basketQueue(async () => {
    const parked = await parkedOrders(key);
    const order = parked.find((p) => p.cart.cartId === cartId);
    if (!order) return false;
    if (order.cart.lines.some((line) => (line.firedQuantity ?? 0) > 0)) refuse(say.FIRED_DISCARD);
    await (await offlineStore()).deleteParkedCart(key.businessId, key.registerId, cartId);
    setParkedOrders(parked.length > 1);
    return true;
  });
}

const parkedEntry = (order: ParkedOrder): OrderListEntry => ({
  ...orderListEntry(order.cart, order.cashierName),
  isCurrent: false,
  heldAt: order.parkedAt,
});

/** The parked orders and, when asked, the basket on screen, oldest first. */
export function listOpenLocal(key: BasketKey, cashierName: string, includeCurrent: boolean): Promise<OrderListEntry[]> {
  return basketQueue(async () => {
    const { parked, active } = await reconcile(key);
    const entries = parked.map(parkedEntry);
    if (includeCurrent && active) entries.push({ ...orderListEntry(active, cashierName), isCurrent: true, heldAt: null });
    return entries.sort((a, b) => (a.openedAt ?? 0) - (b.openedAt ?? 0));
  });
}

/** The parked orders, newest first. */
export function listHeldLocal(key: BasketKey): Promise<OrderListEntry[]> {
  return basketQueue(async () => {
    const { parked } = await reconcile(key);
    return parked.map(parkedEntry).sort((a, b) => (b.heldAt ?? 0) - (a.heldAt ?? 0));
  });
}
