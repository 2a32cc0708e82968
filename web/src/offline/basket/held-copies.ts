// The till's copies of orders held on the server: kept when the server holds
// an order at this till's request, refreshed from the server's lists, and
// opened from the till while the server is out of reach when the copy is
// known to be current. All of it runs on one queue, and its failures are
// ignored: a copy is a convenience, never the order itself.
import type { HeldAvailability, HeldCopy, LocalCart, OrderListEntry } from "../records";
import type { BasketKey, HeldCopyAnswer, RecallMode, TillKey } from "./types";

/** How long a held copy stays openable after the server last confirmed it: three status polls. */
export const HELD_CONFIRM_MS = 90_000;

const notBuilt = (): never => {
  throw new Error("not built yet");
};

/** Where a held copy can be opened, given when the server last answered. */
export function heldAvailability(copy: HeldCopy, serverLastAnsweredAt: number): HeldAvailability {
  void copy;
  void serverLastAnsweredAt;
  return notBuilt();
}

/** After a copy-keeping call: store the answer's held copy. After switch, recall or discard: drop that cart's copy. */
export async function keepHeldCopy(key: BasketKey, cashierName: string, answer: HeldCopyAnswer): Promise<void> {
  void key;
  void cashierName;
  void answer;
  return notBuilt();
}

/** Drops the held copy of a cart the server switched to, recalled or discarded. */
export async function dropHeldCopy(key: TillKey, cartId: string): Promise<void> {
  void key;
  void cartId;
  return notBuilt();
}

/** After a server list of open or held orders asked at `askedAt`. */
export async function refreshHeldCopies(key: TillKey, serverList: readonly unknown[], askedAt: number): Promise<void> {
  void key;
  void serverList;
  void askedAt;
  return notBuilt();
}

/** The stored copies the till does not already show otherwise, newest first. */
export async function heldCopiesForLists(key: BasketKey): Promise<OrderListEntry[]> {
  void key;
  return notBuilt();
}

/** Opens a held copy as the basket on screen; null when nothing was recalled. */
export async function recallHeldCopy(
  key: BasketKey,
  cashierName: string,
  cartId: string,
  mode: Exclude<RecallMode, "replace">,
): Promise<LocalCart | null> {
  void key;
  void cashierName;
  void cartId;
  void mode;
  return notBuilt();
}
