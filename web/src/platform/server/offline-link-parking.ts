// Parking orders through the offline link: holding, setting aside, switching,
// recalling, discarding and listing open and held orders, on the till when an
// order is parked here or the till answers by itself, and the bookkeeping of
// the local copies of orders the server holds.
import type { LinkCall, LinkListEntry, LinkTools, TillCallContext } from "./offline-link";
import { answer, COPY_KEEPING_PROCEDURES, dataOf } from "./offline-link-shared";
import type { LocalCart } from "../../domain/offline/records";

type Envelope = Awaited<ReturnType<LinkTools["passOn"]>>;

const DROPS_HELD_COPY = new Set(["pos.cart.switchTo", "pos.cart.recall", "pos.cart.discardHeld"]);

function hasFiredLines(basket: LocalCart): boolean {
  return basket.lines.some((line) => (line.firedQuantity ?? 0) > 0);
}

function withoutHeldCopy(data: unknown): unknown {
  if (typeof data !== "object" || data === null || !("heldCopy" in data)) return data;
  const rest = { ...(data as Record<string, unknown>) };
  delete rest.heldCopy;
  return rest;
}

/** Sends the call; a copy-keeping one asks for the server's held order and keeps it on the till. */
export async function sendKeepingCopies(t: LinkTools, c: LinkCall): Promise<Envelope> {
  const { deps } = t;
  const durable = c.call !== null && (await deps.isDurable().catch(() => false));
  const keepsCopy = durable && COPY_KEEPING_PROCEDURES.has(c.path);
  const askedAt = deps.now();
  const sent = keepsCopy ? await t.sendWith({ ...c.input, keepCopy: true }) : await t.passOn();
  const data = dataOf(sent);
  const call = c.call;
  if (!call || !durable) return sent;
  if (keepsCopy && typeof data === "object" && data !== null && "heldCopy" in data) {
    await deps.basket.keepHeldCopy(call, call.cashierName, data).catch(() => undefined);
  }
  if (DROPS_HELD_COPY.has(c.path) && typeof c.input.cartId === "string")
    await deps.basket.dropHeldCopy(call, c.input.cartId).catch(() => undefined);
  if (c.path === "pos.cart.listOpen" || c.path === "pos.cart.listHeld")
    await deps.basket.refreshHeldCopies(call, data, askedAt).catch(() => undefined);
  return keepsCopy ? { ...sent, result: { ...sent.result, data: withoutHeldCopy(data) } as Envelope["result"] } : sent;
}

function timeOf(value: unknown): number {
  if (typeof value === "number") return value;
  if (value instanceof Date) return value.getTime();
  if (typeof value === "string") return Date.parse(value) || 0;
  return 0;
}

function listOf(data: unknown): LinkListEntry[] {
  return Array.isArray(data) ? (data as LinkListEntry[]).filter((entry) => typeof entry?.cartId === "string") : [];
}

function addMissing(into: LinkListEntry[], more: readonly LinkListEntry[], mark: Partial<LinkListEntry> = {}): LinkListEntry[] {
  const known = new Set(into.map((entry) => entry.cartId));
  return [...into, ...more.filter((entry) => !known.has(entry.cartId)).map((entry) => ({ ...entry, ...mark }))];
}

const byOpenedAt = (a: LinkListEntry, b: LinkListEntry) => timeOf(a.openedAt) - timeOf(b.openedAt);
const newestHeldFirst = (a: LinkListEntry, b: LinkListEntry) => timeOf(b.heldAt) - timeOf(a.heldAt);

/** Step 6: the parking rules, when an order is parked here or the till answers by itself. */
export async function parkingStep(c: LinkCall, t: LinkTools): Promise<Envelope> {
  const { call, reachable } = c;
  if (!call || !(await t.deps.isDurable())) {
    if (reachable) return t.passOn();
    return t.refuse(call ? "notDurableOffline" : "needsTheServerOffline", { neverSent: true });
  }
  const online = reachable && !c.unsent;
  switch (c.path) {
    case "pos.cart.hold":
    case "pos.cart.setAside":
      return online ? sendKeepingCopies(t, c) : answer(await park(c, call, t));
    case "pos.cart.switchTo":
    case "pos.cart.recall":
      return answer(await openOrder(c, call, t));
    case "pos.cart.discardHeld":
      return discard(c, call, t);
    case "pos.cart.listOpen":
      return answer(await listOpen(c, call, t));
    default:
      return answer(await listHeld(c, call, t));
  }
}

async function park(c: LinkCall, call: TillCallContext, t: LinkTools): Promise<unknown> {
  const hold = c.path === "pos.cart.hold";
  const cartId = await t.deps.basket.parkBasket(call, call.cashierName, { emptyIsError: hold });
  if (hold) return { cartId };
  return cartId === null ? { setAside: false } : { setAside: true, cartId };
}

async function openOrder(c: LinkCall, call: TillCallContext, t: LinkTools): Promise<unknown> {
  const { basket } = t.deps;
  const recall = c.path === "pos.cart.recall";
  const cartId = typeof c.input.cartId === "string" ? c.input.cartId : "";
  const online = c.reachable && !c.unsent;
  if (await basket.parkedOrder(call, cartId)) {
    if (online) await makeRoomOnServer(recall, call, t);
    await basket.recallParked(call, call.cashierName, cartId, online ? "replace" : recall ? "refuse" : "park");
    return basket.cartView(call);
  }
  if (!c.reachable) {
    const recalled = await basket.recallHeldCopy(call, call.cashierName, cartId, recall ? "refuse" : "park");
    if (!recalled) return t.refuse("offlineServerHeld");
    return basket.cartView(call);
  }
  if (online) return dataOf(await sendKeepingCopies(t, c));
  if (recall) return t.refuse("offlineRecallBusy");
  // Switching away from an unsent basket parks it here first; the server's
  // refusal brings it back, so nothing the cashier rang is lost.
  const parked = await basket.parkBasket(call, call.cashierName, { emptyIsError: false });
  try {
    return dataOf(await sendKeepingCopies(t, c));
  } catch (error) {
    if (parked !== null) await basket.recallParked(call, call.cashierName, parked, "replace");
    throw error;
  }
}

// The server's own cart must be empty (recall) or set aside (switch) before
// an order parked here takes its place.
async function makeRoomOnServer(recall: boolean, call: TillCallContext, t: LinkTools): Promise<void> {
  if (recall) {
    const cart = (await t.server("pos.cart.get", "query", { registerId: call.registerId })) as { items?: unknown } | null;
    if (Array.isArray(cart?.items) && cart.items.length > 0) t.refuse("offlineRecallBusy");
    return;
  }
  const setAside = await t.server("pos.cart.setAside", "mutation", { registerId: call.registerId, keepCopy: true });
  if (typeof setAside === "object" && setAside !== null && "heldCopy" in setAside)
    await t.deps.basket.keepHeldCopy(call, call.cashierName, setAside).catch(() => undefined);
}

async function discard(c: LinkCall, call: TillCallContext, t: LinkTools): Promise<Envelope> {
  const { basket } = t.deps;
  const cartId = typeof c.input.cartId === "string" ? c.input.cartId : "";
  const parked = await basket.parkedOrder(call, cartId);
  const forget = basket.forgetParked?.bind(basket);
  if (parked && hasFiredLines(parked)) {
    // Without a way to drop the local copy, handing it over would leave the order twice.
    if (!c.reachable || !forget) return t.refuse("offlineFiredDiscard");
    // The kitchen has it: the server takes the order as held, and a supervisor cancels it there.
    await t.handingBack(async () => {
      try {
        await t.server("pos.cart.adoptBasket", "mutation", {
          registerId: call.registerId,
          status: "held",
          ...(await basket.adoptionInput(parked)),
        });
      } catch {
        t.refuse("offlineFiredDiscard");
      }
      await forget(call, cartId);
    });
    return sendKeepingCopies(t, c);
  }
  if (parked) {
    await basket.discardParked(call, cartId);
    return answer({ success: true, kitchenCancellation: null });
  }
  if (!c.reachable) return t.refuse("offlineServerHeldDiscard");
  return sendKeepingCopies(t, c);
}

async function listOpen(c: LinkCall, call: TillCallContext, t: LinkTools): Promise<LinkListEntry[]> {
  const { basket } = t.deps;
  const local = !c.reachable || c.unsent;
  const entries = await basket.listOpenLocal(call, call.cashierName, local);
  if (!c.reachable) return addMissing(entries, await basket.heldCopiesForLists(call), { isCurrent: false }).sort(byOpenedAt);
  const askedAt = t.deps.now();
  const server = listOf(dataOf(await t.passOn()));
  await basket.refreshHeldCopies(call, server, askedAt).catch(() => undefined);
  return addMissing(entries, server, c.unsent ? { isCurrent: false } : {}).sort(byOpenedAt);
}

async function listHeld(c: LinkCall, call: TillCallContext, t: LinkTools): Promise<LinkListEntry[]> {
  const { basket } = t.deps;
  const entries = await basket.listHeldLocal(call);
  if (!c.reachable) return addMissing(entries, await basket.heldCopiesForLists(call)).sort(newestHeldFirst);
  const askedAt = t.deps.now();
  const server = listOf(dataOf(await t.passOn()));
  await basket.refreshHeldCopies(call, server, askedAt).catch(() => undefined);
  return addMissing(entries, server).sort(newestHeldFirst);
}
