// The local basket: the till's own copy of the order on screen, kept in the
// offline store so that a crash never loses a line, and the bookkeeping that
// keeps it in step with the server's cart (mirroring, adoption, payment).
import { randomUuid } from "../../lib/random-id";
import type { LocalCart } from "../records";
import { currentSaleSnapshot } from "../sale-snapshot";
import { isDurable, offlineStore } from "../store";
import { askForWarmup } from "../warmup";
import { hasUnsentBasket, noteSuperseded, setUnsentBasket } from "./flags";
import { basketFromServerCart, handedBackLine, isoTime } from "./server-cart";
import type { AdoptionInput, BasketKey, PaymentHandBack } from "./types";

export { basketFromServerCart } from "./server-cart";

const hasLines = (basket: LocalCart | null): basket is LocalCart => basket !== null && basket.lines.length > 0;
const isUnsent = (basket: LocalCart | null): boolean => hasLines(basket) && basket.dirty;
const isLira = (basket: LocalCart) => basket.priceCurrency === "LBP";

function emptyBasket(key: BasketKey, now: number): LocalCart {
  return {
    cartId: randomUuid(),
    businessId: key.businessId,
    registerId: key.registerId,
    cashierId: key.cashierId,
    customerId: null,
    deliveryFeeUsd: 0,
    exchangeRateUsdToLbp: null,
    lines: [],
    updatedAt: now,
    dirty: false,
    idMintedOnTill: true,
  };
}

/** A stored basket as this version reads it: one written by an older till may lack its lines. */
function readStored(stored: LocalCart | null): LocalCart | null {
  if (!stored) return null;
  return { ...stored, lines: Array.isArray(stored.lines) ? stored.lines : [], dirty: stored.dirty === true };
}

export async function storedBasket(key: BasketKey): Promise<LocalCart | null> {
  return readStored(await (await offlineStore()).getLocalCart(key.businessId, key.registerId, key.cashierId));
}

/** How many lines of this basket the server has not got: none when it is empty or in step with the server. */
export async function unsentBasketLines(key: BasketKey): Promise<number> {
  const basket = await storedBasket(key);
  return isUnsent(basket) ? basket!.lines.length : 0;
}

/** The stored basket, or a new empty one made on the till (not saved). */
export async function getOrNewBasket(key: BasketKey): Promise<LocalCart> {
  return (await storedBasket(key)) ?? emptyBasket(key, Date.now());
}

/**
 * Saves a basket changed on the till; answers it as saved. Its `updatedAt`
 * always moves past the one it had, even when the clock is behind it, so a
 * hand-back can tell that the basket changed after it was sent.
 */
export async function saveEditedBasket(basket: LocalCart): Promise<LocalCart> {
  const store = await offlineStore();
  const now = Date.now();
  const saved: LocalCart = { ...basket, dirty: true, updatedAt: Math.max(now, basket.updatedAt + 1) };
  if (saved.lines.length > 0) saved.openedAt = basket.openedAt ?? now;
  else delete saved.openedAt;
  await store.putLocalCart(saved);
  setUnsentBasket(saved.lines.length > 0);
  noteSuperseded(saved.mirroredFrom?.cartId);
  return saved;
}

/** Saves a new empty basket and clears the unsent flag. */
export async function startFreshBasket(key: BasketKey): Promise<LocalCart> {
  const fresh = emptyBasket(key, Date.now());
  await (await offlineStore()).putLocalCart(fresh);
  setUnsentBasket(false);
  return fresh;
}

/** Reads the basket and sets the unsent flag from it; answers the flag. A store that cannot answer leaves it as it was. */
export async function refreshUnsentFlag(key: BasketKey): Promise<boolean> {
  try {
    const unsent = isUnsent(await storedBasket(key));
    setUnsentBasket(unsent);
    return unsent;
  } catch {
    return hasUnsentBasket();
  }
}

export async function deleteBasket(key: BasketKey): Promise<void> {
  await (await offlineStore()).deleteLocalCart(key.businessId, key.registerId, key.cashierId);
  setUnsentBasket(false);
}

/** What the mirror compares to decide whether a copy is worth writing again. */
const mirrorFace = (basket: LocalCart) =>
  JSON.stringify([
    basket.cartId,
    basket.lines,
    basket.deliveryFeeUsd,
    basket.customerId,
    basket.label ?? null,
    basket.kitchenFiredAt ?? null,
    basket.kitchenTicketNumber ?? null,
  ]);

const ratesAskedFor = new Set<number>();

/** A rate the server quotes that the cached snapshot does not have: refresh the caches, once per rate. */
async function followRate(key: BasketKey, serverCart: unknown): Promise<void> {
  const rate = (serverCart as { exchangeRateUsdToLbp?: unknown } | null)?.exchangeRateUsdToLbp;
  if (typeof rate !== "number" || !(rate > 0) || ratesAskedFor.has(rate)) return;
  const snapshot = await currentSaleSnapshot(key.businessId);
  if (!snapshot || snapshot.exchangeRateUsdToLbp === rate) return;
  ratesAskedFor.add(rate);
  askForWarmup();
}

/** After a `pos.cart.get` answered by the server: keep a copy of its cart. Failures are the mirror's own. */
export async function mirrorServerCart(key: BasketKey, serverCart: unknown): Promise<void> {
  try {
    const store = await offlineStore();
    if (!isDurable()) return;
    const stored = await storedBasket(key);
    if (isUnsent(stored)) {
      // The till's basket is newer than the server's cart: never overwrite it.
      setUnsentBasket(true);
    } else {
      const copy = basketFromServerCart(key, serverCart);
      if (copy) {
        if (stored?.cartId === copy.cartId && stored.kitchenTicketNumber != null) copy.kitchenTicketNumber = stored.kitchenTicketNumber;
        if (!stored || mirrorFace(stored) !== mirrorFace(copy)) await store.putLocalCart(copy);
      }
    }
    await followRate(key, serverCart);
  } catch {
    // A copy that could not be kept is taken again at the next answer.
  }
}

/** After a server fire: the server's ticket number onto the stored basket. */
export async function keepServerTicketNumber(key: BasketKey, ticketNumber: string | number): Promise<void> {
  try {
    const stored = await storedBasket(key);
    if (stored && stored.kitchenTicketNumber !== ticketNumber) {
      await (await offlineStore()).putLocalCart({ ...stored, kitchenTicketNumber: ticketNumber });
    }
  } catch {
    // The fire went through on the server; the number is read again with the cart.
  }
}

export function adoptionInput(basket: LocalCart): AdoptionInput {
  const input: AdoptionInput = {
    cartId: basket.cartId,
    deliveryFeeUsd: basket.deliveryFeeUsd,
    customerId: basket.customerId,
    orderType: basket.orderType ?? null,
    guestCount: basket.guestCount ?? null,
    label: basket.label ?? null,
    lines: basket.lines.map((line) => handedBackLine(line, true)),
  };
  if (basket.mirroredFrom) input.sourceCart = basket.mirroredFrom;
  if (isLira(basket)) input.deliveryFeeLbp = basket.deliveryFeeLbp ?? 0;
  if (basket.deliveryAppId) {
    input.deliveryAppId = basket.deliveryAppId;
    input.appOrderNumber = basket.appOrderNumber ?? null;
  }
  if (basket.kitchenFiredAt) input.kitchenFiredAt = isoTime(basket.kitchenFiredAt);
  return input;
}

/** What a payment taken online carries of an unsent basket; null when there is none. */
export async function paymentHandBack(key: BasketKey): Promise<PaymentHandBack | null> {
  const basket = await storedBasket(key);
  if (!basket || !isUnsent(basket)) return null;
  const answer: PaymentHandBack = {
    basket: { deliveryFeeUsd: basket.deliveryFeeUsd, lines: basket.lines.map((line) => handedBackLine(line, false)) },
  };
  if (isLira(basket)) Object.assign(answer.basket, { priceCurrency: "LBP", deliveryFeeLbp: basket.deliveryFeeLbp ?? 0 });
  if (basket.kitchenFiredAt) answer.basket.kitchenFiredAt = isoTime(basket.kitchenFiredAt);
  if (basket.mirroredFrom) answer.sourceCart = basket.mirroredFrom;
  return answer;
}

/**
 * Before an online payment carries the basket: its request id and the
 * basket's version go onto the stored basket, so that a till stopped before
 * the answer came, or unable to delete the paid basket, sends the same id
 * again and first asks the server whether that payment was taken. Answers
 * the id to send: the one the basket already carries, else the payment's;
 * null when there is no basket. A write that fails raises.
 */
export async function markPaymentSent(key: BasketKey, clientRequestId: string): Promise<string | null> {
  const basket = await storedBasket(key);
  if (!basket) return null;
  const id = basket.tenderClientRequestId || clientRequestId;
  if (basket.tenderClientRequestId !== id || basket.tenderSentAsOf !== basket.updatedAt) {
    await (await offlineStore()).putLocalCart({ ...basket, tenderClientRequestId: id, tenderSentAsOf: basket.updatedAt });
  }
  return id;
}

/** The request id of an online payment that carried the unsent basket and whose outcome the till does not know; null when none. */
export async function paymentInDoubt(key: BasketKey): Promise<string | null> {
  const basket = await storedBasket(key);
  if (!isUnsent(basket) || typeof basket!.tenderSentAsOf !== "number") return null;
  return basket!.tenderClientRequestId || null;
}

/**
 * The server took the payment of this id: the basket it carried is sold and
 * goes. A basket changed on the till since then stays, so that nothing rung
 * after the payment is lost. Answers whether it went.
 */
export async function dropPaidBasket(key: BasketKey, clientRequestId: string): Promise<boolean> {
  const basket = await storedBasket(key);
  if (!basket || basket.tenderClientRequestId !== clientRequestId || basket.tenderSentAsOf !== basket.updatedAt) return false;
  await deleteBasket(key);
  return true;
}

/** After the server adopted a basket: whether the stored basket was still that one (and is now its copy). */
export async function afterAdoption(key: BasketKey, handedBack: LocalCart, serverCart: unknown): Promise<boolean> {
  const stored = await storedBasket(key);
  if (!stored || stored.cartId !== handedBack.cartId || stored.updatedAt !== handedBack.updatedAt) return false;
  const copy = basketFromServerCart(key, serverCart);
  if (copy) {
    if (copy.cartId === stored.cartId && stored.kitchenLocalNumber != null) copy.kitchenLocalNumber = stored.kitchenLocalNumber;
    await (await offlineStore()).putLocalCart(copy);
  } else {
    await (await offlineStore()).deleteLocalCart(key.businessId, key.registerId, key.cashierId);
  }
  setUnsentBasket(false);
  return true;
}
