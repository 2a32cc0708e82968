// The till's copies of orders held on the server: kept when the server holds
// an order at this till's request, refreshed from the server's lists, and
// opened from the till while the server is out of reach when the copy is
// known to be current. Keeping and refreshing run on one queue and their
// failures are ignored: a copy is a convenience, never the order itself.
import { oneAtATime } from "../../lib/one-at-a-time";
import { refreshRate } from "../../till-core/pricing";
import type { HeldAvailability, HeldCopy, LocalCart, OrderListEntry } from "../records";
import { currentSaleSnapshot } from "../sale-snapshot";
import { isDurable, offlineStore } from "../store";
import { storedBasket } from "./basket";
import { basketQueue } from "./basket-queue";
import { orderListEntry } from "./cart-view";
import { basketFingerprint } from "./fingerprint";
import { representedCartIds } from "./hand-back";
import { becomeBasket, makeRoom } from "./parking";
import { basketFromServerCart } from "./server-cart";
import * as say from "./sentences";
import { tillPorts } from "../till-ports";
import type { BasketKey, HeldCopyAnswer, RecallMode, TillKey } from "./types";

/** How long a held copy stays openable after the server last confirmed it: three status polls. */
export const HELD_CONFIRM_MS = 90_000;

const heldQueue = oneAtATime();

type Fields = Record<string, unknown>;
const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);

function timeOf(value: unknown): number | null {
  if (value instanceof Date || typeof value === "string" || typeof value === "number") {
    const ms = new Date(value).getTime();
    return Number.isNaN(ms) ? null : ms;
  }
  return null;
}

const ignoringFailures = (task: () => Promise<void>): Promise<void> => heldQueue(task).catch(() => undefined);

/** Where a held copy can be opened, given when the server last answered. */
export function heldAvailability(copy: HeldCopy, serverLastAnsweredAt: number): HeldAvailability {
  if (!copy.heldHere) return "elsewhere";
  const current = serverLastAnsweredAt - copy.confirmedAt <= HELD_CONFIRM_MS;
  return copy.cart !== null && copy.cart.lines.length > 0 && current ? "here" : "needsConnection";
}

/** The fingerprint of a server cart's items, for a cart the till does not copy. */
function itemsFingerprint(cart: Fields): string {
  const items = (Array.isArray(cart.items) ? cart.items : []).filter(isObject);
  return basketFingerprint(
    items.map((item) => ({
      itemId: String(item.itemId ?? ""),
      variantId: String(item.variantId ?? ""),
      quantity: Number(item.quantity ?? 0),
      packConfigId: typeof item.packConfigId === "string" ? item.packConfigId : null,
      modifiers: Array.isArray(item.modifiers) ? item.modifiers : [],
    })),
  );
}

/** After a copy-keeping call: store the held copy its answer carries. */
export function keepHeldCopy(key: BasketKey, cashierName: string, answer: HeldCopyAnswer): Promise<void> {
  return ignoringFailures(async () => {
    const held = answer?.heldCopy;
    if (!isObject(held) || !isObject(held.cart)) return;
    const server = held.cart;
    const seated = server.tableId !== null && server.tableId !== undefined;
    let cart = seated ? null : basketFromServerCart(key, server);
    if (cart && cart.lines.length === 0) cart = null;
    if (cart && held.ticketNumber !== null && held.ticketNumber !== undefined) cart.kitchenTicketNumber = held.ticketNumber;
    const cartId = cart?.cartId ?? (typeof server.cartId === "string" ? server.cartId : null);
    if (!cartId) return;
    const now = Date.now();
    await (
      await offlineStore()
    ).putHeldCopy({
      businessId: key.businessId,
      registerId: key.registerId,
      cartId,
      heldHere: true,
      heldAt: timeOf(held.heldAt) ?? now,
      fingerprint: cart ? basketFingerprint(cart.lines) : itemsFingerprint(server),
      summary: cart ? orderListEntry(cart, cashierName) : null,
      cart,
      syncedAt: now,
      confirmedAt: now,
    });
  });
}

/** Drops the held copy of a cart the server switched to, recalled or discarded. */
export function dropHeldCopy(key: TillKey, cartId: string): Promise<void> {
  return ignoringFailures(async () => (await offlineStore()).deleteHeldCopy(key.businessId, key.registerId, cartId));
}

/** A server list entry in the form the till keeps; null when it names no order. */
function entryOf(value: unknown): OrderListEntry | null {
  if (!isObject(value) || typeof value.cartId !== "string") return null;
  const heldAt = timeOf(value.heldAt);
  return {
    ...(value as unknown as OrderListEntry),
    openedAt: timeOf(value.openedAt) ?? heldAt,
    heldAt,
    firedAt: timeOf(value.firedAt),
    fingerprint: typeof value.fingerprint === "string" ? value.fingerprint : "",
    items: Array.isArray(value.items) ? (value.items as OrderListEntry["items"]) : [],
  };
}

/** After a server list of open or held orders asked at `askedAt`. */
export function refreshHeldCopies(key: TillKey, serverList: readonly unknown[], askedAt: number): Promise<void> {
  return ignoringFailures(async () => {
    const store = await offlineStore();
    if (!isDurable()) return;
    const listed = new Map(serverList.map(entryOf).flatMap((entry) => (entry ? [[entry.cartId, entry] as const] : [])));
    const stored = await store.listHeldCopies(key.businessId, key.registerId);
    const now = Date.now();
    for (const copy of stored.filter((c) => c.syncedAt < askedAt)) {
      const entry = listed.get(copy.cartId);
      if (!entry) await store.deleteHeldCopy(key.businessId, key.registerId, copy.cartId);
      else if (entry.fingerprint === copy.fingerprint && entry.heldAt === copy.heldAt)
        await store.putHeldCopy({ ...copy, summary: entry, confirmedAt: Math.max(copy.confirmedAt, askedAt) });
      else await store.putHeldCopy(copyElsewhere(copy, entry, now, askedAt));
    }
    const known = new Set(stored.map((c) => c.cartId));
    for (const entry of listed.values()) {
      if (known.has(entry.cartId) || entry.isCurrent === true || entry.heldAt === null || entry.heldAt === undefined) continue;
      await store.putHeldCopy(copyElsewhere({ ...key, cartId: entry.cartId }, entry, now, askedAt));
    }
  });
}

/** What the till knows of an order it did not hold itself, or that changed since: its entry, no cart. */
function copyElsewhere(
  copy: Pick<HeldCopy, "businessId" | "registerId" | "cartId">,
  entry: OrderListEntry,
  now: number,
  askedAt: number,
): HeldCopy {
  return {
    businessId: copy.businessId,
    registerId: copy.registerId,
    cartId: copy.cartId,
    heldHere: false,
    heldAt: entry.heldAt ?? now,
    fingerprint: entry.fingerprint,
    summary: entry,
    cart: null,
    syncedAt: now,
    confirmedAt: askedAt,
  };
}

/** The stored copies the till does not already show otherwise, newest first. */
export async function heldCopiesForLists(key: BasketKey): Promise<OrderListEntry[]> {
  try {
    const copies = await (await offlineStore()).listHeldCopies(key.businessId, key.registerId);
    const represented = await representedCartIds(key);
    const answeredAt = tillPorts().connectivity.lastServerAnswerAt() ?? 0;
    return copies
      .filter((copy) => copy.summary !== null && !represented.has(copy.cartId))
      .map((copy) => ({ ...copy.summary!, isCurrent: false, heldAt: copy.heldAt, heldOnServer: heldAvailability(copy, answeredAt) }))
      .sort((a, b) => (b.heldAt ?? 0) - (a.heldAt ?? 0));
  } catch {
    return [];
  }
}

/** A copy's cart at the rate of a snapshot taken after it was held; a lira basket keeps its rate. */
async function atCurrentRate(key: BasketKey, cart: LocalCart, heldAt: number): Promise<LocalCart> {
  const snapshot = await currentSaleSnapshot(key.businessId);
  const rate = Number(snapshot?.exchangeRateUsdToLbp);
  if (!snapshot || !(snapshot.takenAt > heldAt) || cart.priceCurrency === "LBP" || !(rate > 0)) return cart;
  const rerated = refreshRate({ ...cart, priceCurrency: "USD" as const }, rate);
  return { ...cart, exchangeRateUsdToLbp: rerated.exchangeRateUsdToLbp, lines: rerated.lines };
}

/** Opens a held copy as the basket on screen; null when nothing was recalled. */
export function recallHeldCopy(
  key: BasketKey,
  cashierName: string,
  cartId: string,
  mode: Exclude<RecallMode, "replace">,
): Promise<LocalCart | null> {
  return heldQueue(() =>
    basketQueue(async () => {
      const store = await offlineStore();
      const copy = (await store.listHeldCopies(key.businessId, key.registerId)).find((c) => c.cartId === cartId);
      if (!copy) return null;
      const drop = () => store.deleteHeldCopy(key.businessId, key.registerId, cartId);
      const active = await storedBasket(key);
      if (active?.cartId === cartId && active.dirty) {
        await drop();
        return active;
      }
      if ((await representedCartIds(key)).has(cartId)) {
        await drop();
        return null;
      }
      const availability = heldAvailability(copy, tillPorts().connectivity.lastServerAnswerAt() ?? 0);
      if (availability === "elsewhere") throw new Error(say.HELD_ELSEWHERE);
      if (availability !== "here" || !copy.cart) throw new Error(say.HELD_ON_SERVER);
      await makeRoom(key, cashierName, active, mode);
      const basket = await becomeBasket(key, await atCurrentRate(key, copy.cart, copy.heldAt));
      await drop();
      return basket;
    }),
  );
}
