// The hand-back: once the server answers again, tell it which of its carts
// the till has superseded (sold, parked or cleared on the till), so that the
// server does not keep offering an order this till already finished.
import { oneAtATime } from "../../lib/one-at-a-time";
import { toServerCallError } from "../../lib/call-error";
import type { LocalCart } from "../records";
import { offlineStore } from "../store";
import { storedBasket } from "./basket";
import {
  firstCollectionRun,
  forgetPending,
  handBackDue,
  markFirstCollectionDone,
  markHandedBack,
  noteSuperseded,
  pendingHandBacks,
} from "./flags";
import { parkedOrders } from "./parking";
import type { BasketKey, HandBackCandidate, RetireSuperseded, SupersededCart } from "./types";

export { noteSuperseded } from "./flags";

/** Refusals that will not change on a retry: the cart counts as handed back. */
const PERMANENT_CODES = new Set(["PRECONDITION_FAILED", "FORBIDDEN", "BAD_REQUEST", "NOT_FOUND", "UNPROCESSABLE_CONTENT"]);

const handBacks = oneAtATime();

function sourceCartOf(payload: string): SupersededCart | null {
  try {
    const source = (JSON.parse(payload) as { sourceCart?: unknown } | null)?.sourceCart as Partial<SupersededCart> | undefined;
    return typeof source?.cartId === "string" && typeof source.fingerprint === "string"
      ? { cartId: source.cartId, fingerprint: source.fingerprint }
      : null;
  } catch {
    return null;
  }
}

/** The server carts of the sales queued on this register. */
async function soldSources(key: BasketKey): Promise<SupersededCart[]> {
  const outbox = await (await offlineStore()).listOutbox(key.businessId, key.registerId);
  return outbox.filter((entry) => entry.kind === "sale").flatMap((entry) => sourceCartOf(entry.payload) ?? []);
}

/** The carts the till superseded, from the outbox, the parked orders and the basket. */
export async function handBackCandidates(key: BasketKey): Promise<HandBackCandidate[]> {
  const candidates: HandBackCandidate[] = (await soldSources(key)).map((source) => ({ ...source, reason: "sold" }));
  for (const order of await parkedOrders(key)) {
    if (order.cart.mirroredFrom) candidates.push({ ...order.cart.mirroredFrom, reason: "parked" });
  }
  const basket: LocalCart | null = await storedBasket(key);
  if (basket?.dirty && basket.mirroredFrom)
    candidates.push({ ...basket.mirroredFrom, reason: basket.lines.length > 0 ? "parked" : "cleared" });
  return candidates;
}

/** The server carts the till already shows as something of its own: the basket, what it and the parked orders copy, what was sold. */
export async function representedCartIds(key: BasketKey): Promise<Set<string>> {
  const ids = new Set((await soldSources(key)).map((source) => source.cartId));
  for (const order of await parkedOrders(key)) if (order.cart.mirroredFrom) ids.add(order.cart.mirroredFrom.cartId);
  const basket = await storedBasket(key);
  if (basket) ids.add(basket.cartId);
  if (basket?.mirroredFrom) ids.add(basket.mirroredFrom.cartId);
  return ids;
}

const isPermanent = (error: unknown) => PERMANENT_CODES.has(String(toServerCallError(error).data?.code ?? ""));

/** Reports every pending superseded cart, one hand-back at a time; raises the first failure that must be tried again. */
export function handBackPending(key: BasketKey, retire: RetireSuperseded): Promise<void> {
  return handBacks(async () => {
    if (!handBackDue()) return;
    const candidates = [...new Map((await handBackCandidates(key)).map((c) => [c.cartId, c])).values()];
    if (!firstCollectionRun()) for (const candidate of candidates) noteSuperseded(candidate.cartId);
    markFirstCollectionDone();
    const pending = new Set(pendingHandBacks());
    for (const cartId of pending) if (!candidates.some((c) => c.cartId === cartId)) forgetPending(cartId);
    let failure: unknown = null;
    for (const candidate of candidates.filter((c) => pending.has(c.cartId))) {
      try {
        await retire({
          registerId: key.registerId,
          cartId: candidate.cartId,
          fingerprint: candidate.fingerprint,
          reason: candidate.reason,
        });
        markHandedBack(candidate.cartId);
      } catch (error) {
        if (isPermanent(error)) markHandedBack(candidate.cartId);
        else failure ??= error;
      }
    }
    if (failure !== null) throw failure;
  });
}
