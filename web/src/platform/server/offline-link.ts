// The offline link: the server client's link that decides, call by call,
// whether a till procedure goes to the server, is answered on the till from
// the offline store, or is refused with a sentence the cashier understands.
// It takes everything it works with as one object of collaborators, so that
// its order of steps can be followed with stand-ins; the page's own is made
// from the real modules (platform/session/offline-link-defaults.ts), which
// the page context hands to its client.
import { isTRPCClientError, TRPCClientError } from "@trpc/client";
import type { Operation, TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { observable } from "@trpc/server/observable";
import type { TillRefusal } from "../errors/client-errors";
import type { LocalCart } from "../../domain/offline/records";
import type { SaleContext, SaleContextHints } from "../../domain/offline/sale-context";
import { refusalSentence, refusalText, TillRefusalError, translateRefusal, type RefusalKey, type Translate } from "./till-refusals";
import { TillRuleError } from "../../../../contract/rules/errors";
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import { toServerCallError } from "../../domain/lib/call-error";
import { localCustomerAnswer } from "./offline-link-customers";
import { answer, COPY_KEEPING_PROCEDURES, dataOf, type Envelope } from "./offline-link-shared";
import { parkingStep, sendKeepingCopies } from "./offline-link-parking";
import { proceduresRouted, type PageProcedure } from "./procedure-routes";

/** Answered from the local basket or the local lookup. */
export const LOCAL_PROCEDURES = proceduresRouted((r) => r.offline === "basket" || r.offline === "lookup" || r.offline === "kitchen");

export const PARKING_PROCEDURES = proceduresRouted((r) => r.offline === "parking");

export const HAND_BACK_TRIGGERS = proceduresRouted((r) => r.handBack === true);

export const TAKE_BACK_PROCEDURES = proceduresRouted((r) => r.takeBack === true);

export const LOCAL_CUSTOMER_READS = proceduresRouted((r) => r.offline === "customers");

/**
 * The printer assignments the warm-up cached, answered while the server is
 * out of reach, so that a receipt still prints by itself when the till's
 * first sale of the page's life is rung offline.
 */
export const CACHED_PRINTER_CONFIG = "pos.printerConfig.get" satisfies PageProcedure;

/** Refused offline, each with its own sentence: the server prices them. */
export const SERVER_PRICED_PROCEDURES = proceduresRouted((r) => r.offline === "priced");

/** Refusals of the server's own that asking again will not change. */
const SETTLED_REFUSALS = new Set(["NOT_FOUND", "BAD_REQUEST", "FORBIDDEN", "PRECONDITION_FAILED", "UNPROCESSABLE_CONTENT"]);

/** Set on a take-back call once its hand-back was tried, so that it is not handed back twice. */
export const HAND_BACK_TRIED = "tivra.handBackTried";

/** The basket, register and cashier a call works on. */
export interface TillCallContext {
  businessId: string;
  registerId: string;
  cashierId: string;
  cashierName: string;
}

/** An entry of a list of open or held orders, as far as the link sorts and merges them. */
export interface LinkListEntry {
  cartId: string;
  openedAt?: number | string | null;
  heldAt?: number | string | null;
  isCurrent?: boolean;
}

export type RecallMode = "replace" | "refuse" | "park";

export interface RetireInput {
  registerId: string;
  cartId: string;
  fingerprint: string;
  reason: string;
}

/** The local basket, parked orders, held copies and the hand-back. */
export interface OfflineLinkBasket {
  unsentBasket(call: TillCallContext): Promise<boolean>;
  /** At least one order is parked on the till. */
  parkedHere(call: TillCallContext): Promise<boolean>;
  /** The order parked on the till under this id, or null. */
  parkedOrder(call: TillCallContext, cartId: string): Promise<LocalCart | null>;
  handBackIsPending(): boolean | Promise<boolean>;
  handBackPending(call: TillCallContext, retire: (input: RetireInput) => Promise<unknown>): Promise<void>;
  current(call: TillCallContext): Promise<LocalCart>;
  deleteBasket(call: TillCallContext): Promise<void>;
  mirrorServerCart(call: TillCallContext, cart: unknown): Promise<void>;
  keepServerTicketNumber(call: TillCallContext, ticketNumber: number): Promise<void>;
  paymentHandBack(call: TillCallContext): Promise<{ basket: unknown; sourceCart?: unknown } | null>;
  /** Keeps the payment's request id on the basket before it is sent with it; answers the id to send, or null without a basket. */
  markPaymentSent(call: TillCallContext, clientRequestId: string): Promise<string | null>;
  /** The request id of an online payment that carried the unsent basket, whose outcome the till does not know; null when none. */
  paymentInDoubt(call: TillCallContext): Promise<string | null>;
  /** Deletes the basket that payment sold, unless it was changed since; answers whether it went. */
  dropPaidBasket(call: TillCallContext, clientRequestId: string): Promise<boolean>;
  adoptionInput(basket: LocalCart): Record<string, unknown> | Promise<Record<string, unknown>>;
  afterAdoption(call: TillCallContext, handedBack: LocalCart, serverCart: unknown): Promise<boolean>;
  runLocalCartProcedure(path: string, input: unknown, context: SaleContext): Promise<unknown>;
  /** The cart view of the basket as it is stored now. */
  cartView(call: TillCallContext): Promise<unknown>;
  parkBasket(call: TillCallContext, cashierName: string, options: { emptyIsError: boolean }): Promise<string | null>;
  recallParked(call: TillCallContext, cashierName: string, cartId: string, mode: RecallMode): Promise<LocalCart | null>;
  discardParked(call: TillCallContext, cartId: string): Promise<boolean>;
  /** Deletes a parked order the server has taken over, fired lines and all (the page's link adds it over the store). */
  forgetParked?(call: TillCallContext, cartId: string): Promise<void>;
  listOpenLocal(call: TillCallContext, cashierName: string, includeCurrent: boolean): Promise<LinkListEntry[]>;
  listHeldLocal(call: TillCallContext): Promise<LinkListEntry[]>;
  keepHeldCopy(call: TillCallContext, cashierName: string, answer: unknown): Promise<void>;
  dropHeldCopy(call: TillCallContext, cartId: string): Promise<void>;
  refreshHeldCopies(call: TillCallContext, list: unknown, askedAt: number): Promise<void>;
  heldCopiesForLists(call: TillCallContext): Promise<LinkListEntry[]>;
  recallHeldCopy(call: TillCallContext, cashierName: string, cartId: string, mode: RecallMode): Promise<LocalCart | null>;
}

/** The offline sale, drawer movement and kitchen fire. */
export interface OfflineLinkSelling {
  ringOfflineSale(context: SaleContext, basket: LocalCart, input: unknown, options: { now: number; cashierName: string }): Promise<unknown>;
  recordDrawerEventOffline(input: unknown): Promise<unknown>;
  fireOffline(context: SaleContext, now: number, kitchenLanguage: string | undefined): Promise<unknown>;
}

/** A customer as the cache keeps the server's record. */
export interface CachedCustomerRecord {
  id: string;
  name: string;
  phone?: string | null;
  customerType?: string | null;
  creditHold?: unknown;
  creditLimitUsd?: unknown;
  balanceUsd?: unknown;
  balanceAsOf?: unknown;
  addresses?: readonly object[] | null;
  updatedAt?: unknown;
}

/** The customer cache. */
export interface OfflineLinkCustomers {
  meta(): Promise<{ businessId: string; syncedAt: number } | null>;
  search(query: { business: string; search: string; limit: number }): Promise<{ items: CachedCustomerRecord[] }>;
  get(business: string, id: string): Promise<CachedCustomerRecord | null>;
}

export interface OfflineLinkDeps {
  now: () => number;
  connectivityStatus: () => ConnectivityStatus;
  /** The paired business, the till's register and the signed-in user, each null when not known. */
  till: () => { businessId: string | null; registerId: string | null; user: { id: string; name: string } | null };
  hasPermission: (key: string) => boolean;
  isDurable: () => Promise<boolean>;
  saleContext: (call: TillCallContext, hints: SaleContextHints) => Promise<SaleContext | null>;
  /** The local answer of a scanned code (without scale labels when asked), or null when the till does not know it. */
  lookupLocally: (context: SaleContext, input: unknown) => Promise<unknown>;
  basket: OfflineLinkBasket;
  selling: OfflineLinkSelling;
  customers: OfflineLinkCustomers;
  /** The business's printer assignments as the warm-up cached them, or null. */
  cachedPrinterConfig: (businessId: string) => Promise<unknown>;
  /** Texts of the "pos" namespace in the user's language. */
  translate: Translate;
  /** A refusal text was shown: toasts carrying it share one key. */
  refusalShown: (text: string) => void;
  reportRefusal: (refusal: TillRefusal) => void;
}

/** One operation as the steps see it, with what was found out about it so far. */
export interface LinkCall {
  op: Operation;
  path: string;
  input: Record<string, unknown>;
  reachable: boolean;
  /** The basket, register and cashier, or null without a paired business, user or register. */
  call: TillCallContext | null;
  unsent: boolean;
}

/** What the step modules (parking, customers) use of the link. */
export interface LinkTools {
  deps: OfflineLinkDeps;
  /** Sends the operation as it came. */
  passOn: () => Promise<Envelope>;
  /** Sends the operation with another input. */
  sendWith: (input: unknown) => Promise<Envelope>;
  /** A call of the link's own to the server; answers its data. */
  server: (path: string, type: "query" | "mutation", input: unknown) => Promise<unknown>;
  /** Sends with the held-copy bookkeeping. */
  sendKeepingCopies: () => Promise<Envelope>;
  /** Runs a hand-back of a basket while every other cart and payment call waits. */
  handingBack: <T>(work: () => Promise<T>) => Promise<T>;
  refuse: (key: RefusalKey, options?: { neverSent?: boolean }) => never;
}

function isCartOrPayment(path: string): boolean {
  return path.startsWith("pos.cart.") || path === "pos.processPayment";
}

/**
 * Whether an unsent basket can change what becomes of a call while the
 * server answers. Any other call is passed on either way, so it does not
 * wait for the basket to be read (a receipt after a payment, say).
 */
function basketDecides(path: string): boolean {
  return (
    isCartOrPayment(path) ||
    PARKING_PROCEDURES.has(path) ||
    TAKE_BACK_PROCEDURES.has(path) ||
    COPY_KEEPING_PROCEDURES.has(path) ||
    LOCAL_PROCEDURES.has(path) ||
    SERVER_PRICED_PROCEDURES.has(path)
  );
}

/** The refusal key of a server-priced procedure: "refuse" + its last segment, capitalised. */
export function serverPricedKey(path: string): RefusalKey {
  const last = path.slice(path.lastIndexOf(".") + 1);
  return `refuse${last.charAt(0).toUpperCase()}${last.slice(1).toLowerCase()}` as RefusalKey;
}

function callContextOf(deps: OfflineLinkDeps, input: Record<string, unknown>): TillCallContext | null {
  const { businessId, registerId, user } = deps.till();
  const register = typeof input.registerId === "string" && input.registerId !== "" ? input.registerId : registerId;
  if (!businessId || !register || !user) return null;
  return { businessId, registerId: register, cashierId: user.id, cashierName: user.name };
}

/** Whether the change would take back quantity the kitchen already has. */
export function takesBackFired(basket: LocalCart, path: string, input: Record<string, unknown>): boolean {
  const fired = (itemId: unknown) => (basket.lines.find((line) => line.itemId === itemId)?.firedQuantity ?? 0) > 0;
  switch (path) {
    case "pos.cart.updateItem": {
      const line = basket.lines.find((l) => l.itemId === input.itemId);
      return line !== undefined && typeof input.quantity === "number" && input.quantity < (line.firedQuantity ?? 0);
    }
    case "pos.cart.removeItem":
      return fired(input.itemId);
    case "pos.cart.removeItems":
      return Array.isArray(input.itemIds) && input.itemIds.some(fired);
    case "pos.cart.clear":
      return basket.lines.some((line) => (line.firedQuantity ?? 0) > 0);
    default:
      return false;
  }
}

function objectInput(input: unknown): Record<string, unknown> {
  return typeof input === "object" && input !== null && !Array.isArray(input) ? (input as Record<string, unknown>) : {};
}

/** The messages under a refusal that its sentence does not already say, for the report. */
function causeOf(refusal: TillRefusalError): { cause?: string } {
  const said = new Set([refusal.sentence, refusal.message]);
  const causes: string[] = [];
  for (let at = refusal.cause, depth = 0; at instanceof Error && depth < 4; at = at.cause, depth++) {
    // A refusal raised by its code says its sentence, not its developer's message.
    const text = refusalSentence(at);
    if (!said.has(text)) causes.push(text);
    said.add(text);
  }
  return causes.length ? { cause: causes.join(" <- ") } : {};
}

/**
 * The link. Every operation runs through the steps in order; the first that
 * applies decides. Refusals reach the caller as client errors in the
 * cashier's language, and are reported once per ten minutes per sentence.
 */
export function createOfflineLink(deps: OfflineLinkDeps): TRPCLink<AnyTRPCRouter> {
  let handBack: Promise<unknown> | null = null;
  // The server's carts kept on the till, one after another in the order they
  // came. A cart read is answered without waiting for its copy, which may
  // queue behind the caches' own writes; a call the basket decides waits for
  // the copies before it reads the basket, so none is written over it.
  let copies: Promise<void> = Promise.resolve();
  // The payments whose outcome this page asked the server for, by request id:
  // whether the basket went. A failure to ask is forgotten and asked again.
  const paymentChecks = new Map<string, Promise<boolean>>();

  function keepCopy(call: TillCallContext, cart: unknown): void {
    copies = copies.then(async () => {
      if (await deps.isDurable().catch(() => false)) await deps.basket.mirrorServerCart(call, cart).catch(() => undefined);
    });
  }

  function handingBack<T>(work: () => Promise<T>): Promise<T> {
    const running = work();
    const settled = running.then(
      () => undefined,
      () => undefined,
    );
    handBack = settled;
    void settled.then(() => {
      if (handBack === settled) handBack = null;
    });
    return running;
  }

  function refusal(sentence: string, translated: string, neverSent = false, cause?: unknown): TillRefusalError {
    return new TillRefusalError(sentence, translated, { neverSent, cause });
  }

  function refuse(key: RefusalKey, options: { neverSent?: boolean } = {}): never {
    const sentence = refusalText(key);
    throw refusal(sentence, translateRefusal(sentence, deps.translate), options.neverSent);
  }

  // An error of the till's own work becomes a refusal in the cashier's
  // words; the server's errors pass as they came.
  function asRefusal(error: unknown): Error {
    if (isTRPCClientError(error) || error instanceof TillRefusalError) return error as Error;
    if (error instanceof TillRuleError) return refusal(error.message, error.translated(deps.translate), false, error);
    const sentence = refusalSentence(error);
    return refusal(sentence, translateRefusal(sentence, deps.translate), false, error);
  }

  return () =>
    ({ op, next }) =>
      observable((observer) => {
        const subscriptions: { unsubscribe: () => void }[] = [];
        const send = (operation: Operation) =>
          new Promise<Envelope>((resolve, reject) => {
            let last: Envelope | undefined;
            subscriptions.push(
              next(operation).subscribe({
                next: (envelope) => {
                  last = envelope;
                },
                error: reject,
                complete: () => (last ? resolve(last) : reject(new Error("The server's answer ended without a result"))),
              }),
            );
          });
        const tools = (current: LinkCall): LinkTools => ({
          deps,
          passOn: () => send(current.op),
          sendWith: (input) => send({ ...current.op, input }),
          server: async (path, type, input) => dataOf(await send({ ...current.op, path, type, input, context: {} })),
          sendKeepingCopies: () => sendKeepingCopies(tools(current), current),
          handingBack,
          refuse,
        });
        const reachableNow = () => deps.connectivityStatus() !== "disconnected";

        run(op, tools, reachableNow, () => handBack).then(
          (envelope) => {
            observer.next(envelope);
            observer.complete();
          },
          (error: unknown) => {
            const failure = asRefusal(error);
            if (failure instanceof TillRefusalError) {
              deps.refusalShown(failure.message);
              deps.reportRefusal({
                sentence: failure.sentence,
                procedure: op.path,
                type: op.type === "mutation" ? "mutation" : "query",
                reachable: reachableNow(),
                status: deps.connectivityStatus(),
                ...causeOf(failure),
              });
            }
            observer.error(TRPCClientError.from(failure as Error));
          },
        );
        return () => {
          for (const subscription of subscriptions) subscription.unsubscribe();
        };
      });

  async function run(
    first: Operation,
    tools: (current: LinkCall) => LinkTools,
    reachableNow: () => boolean,
    handBackInFlight: () => Promise<unknown> | null,
  ): Promise<Envelope> {
    let op = first;
    let reported = false;
    for (;;) {
      // 1. No cart or payment call reaches the server with a basket it has not adopted.
      const inFlight = handBackInFlight();
      if (inFlight && isCartOrPayment(op.path)) {
        await inFlight;
        continue;
      }
      const input = objectInput(op.input);
      const call = callContextOf(deps, input);
      const reachable = reachableNow();
      // 2. The server hears which of its carts the till superseded before it lists them.
      if (!reported && HAND_BACK_TRIGGERS.has(op.path) && reachable && call && (await deps.basket.handBackIsPending())) {
        reported = true;
        const t = tools({ op, path: op.path, input, reachable, call, unsent: false });
        await deps.basket.handBackPending(call, (retire) => t.server("pos.cart.retireSuperseded", "mutation", retire));
        continue;
      }
      let unsent = false;
      if (call && (!reachable || basketDecides(op.path))) {
        await copies;
        unsent = await deps.basket.unsentBasket(call);
      }
      // A basket a payment carried before the till stopped is shown or sent again only once the server says that payment was not taken.
      const settles = unsent && reachable && call !== null && isCartOrPayment(op.path);
      if (settles && (await settlePaidBasket(call, tools({ op, path: op.path, input, reachable, call, unsent })))) continue;
      const current: LinkCall = { op, path: op.path, input, reachable, call, unsent };
      const step = await decide(current, tools(current));
      if (step.again) {
        op = step.again;
        continue;
      }
      return step.envelope;
    }
  }

  async function decide(c: LinkCall, t: LinkTools): Promise<{ envelope: Envelope; again?: undefined } | { again: Operation }> {
    const done = (envelope: Envelope) => ({ envelope });
    const { path, reachable, call, unsent, input } = c;
    const local = !reachable || unsent;
    if (path === "pos.processPayment" && reachable && unsent && call) return done(await payWithBasket(c, call, t));
    if (path === "pos.lookupBarcode" && c.op.context.localFirst === true && reachable) return done(await lookupTillFirst(c, t));
    if (TAKE_BACK_PROCEDURES.has(path) && reachable && unsent && call && c.op.context[HAND_BACK_TRIED] !== true) {
      if (await adoptForTakeBack(c, call, t)) return done(await t.passOn());
      return { again: { ...c.op, context: { ...c.op.context, [HAND_BACK_TRIED]: true } } };
    }
    if (PARKING_PROCEDURES.has(path) && (local || (call !== null && (await deps.basket.parkedHere(call)))))
      return done(await parkingStep(c, t));
    if ((path === "auth.logout" || path === "pos.shifts.close") && reachable && !unsent) return done(await t.sendKeepingCopies());
    if (!local) return done(await sendOnline(c, call, t));
    if (path === "pos.shifts.recordDrawerEvent")
      return done(reachable ? await t.passOn() : answer(await deps.selling.recordDrawerEventOffline(input)));
    if (LOCAL_CUSTOMER_READS.has(path)) {
      if (reachable) return done(await t.passOn());
      const found = await localCustomerAnswer(deps, path, input);
      return found === null ? t.refuse("needsTheServerOffline", { neverSent: true }) : done(answer(found));
    }
    if (path === CACHED_PRINTER_CONFIG) {
      if (reachable) return done(await t.passOn());
      const { businessId } = deps.till();
      const cached = businessId ? await deps.cachedPrinterConfig(businessId).catch(() => null) : null;
      return cached === null || cached === undefined ? t.refuse("needsTheServerOffline", { neverSent: true }) : done(answer(cached));
    }
    const onTill = LOCAL_PROCEDURES.has(path) && !(path === "pos.lookupBarcode" && reachable);
    if (!SERVER_PRICED_PROCEDURES.has(path) && path !== "pos.processPayment" && !onTill) {
      return reachable ? done(await t.passOn()) : t.refuse("needsTheServerOffline", { neverSent: true });
    }
    return done(await answerOnTill(c, t));
  }

  /**
   * Asks the server, once per request id, whether the payment that carried
   * the unsent basket was taken; when it was, the basket goes. Answers
   * whether it went. Cart and payment calls wait meanwhile, so none sells the
   * basket again.
   */
  function settlePaidBasket(call: TillCallContext, t: LinkTools): Promise<boolean> {
    return deps.basket.paymentInDoubt(call).then(
      (clientRequestId) => {
        if (clientRequestId === null) return false;
        const asked = paymentChecks.get(clientRequestId);
        if (asked) return asked;
        const check = t.handingBack(() => askPaymentTaken(call, clientRequestId, t));
        paymentChecks.set(clientRequestId, check);
        return check;
      },
      () => false,
    );
  }

  async function askPaymentTaken(call: TillCallContext, clientRequestId: string, t: LinkTools): Promise<boolean> {
    let taken: boolean;
    try {
      const answer = await t.server("pos.paymentTaken", "query", { registerId: call.registerId, clientRequestId });
      taken = (answer as { taken?: unknown } | null)?.taken === true;
    } catch (error) {
      // Out of reach after all: asked again at the next call; a refusal that stays is this page's answer.
      if (!(isTRPCClientError(error) && SETTLED_REFUSALS.has(String(toServerCallError(error).data?.code ?? "")))) {
        paymentChecks.delete(clientRequestId);
      }
      return false;
    }
    if (!taken) return false;
    try {
      return await deps.basket.dropPaidBasket(call, clientRequestId);
    } catch (error) {
      // The basket stays; its payment's id goes with it again, so the server answers that sale rather than taking another.
      paymentChecks.delete(clientRequestId);
      console.warn("[offline] the paid basket could not be deleted", error);
      return false;
    }
  }

  // 3. The payment carries the unsent basket, so the server sells what the till shows.
  async function payWithBasket(c: LinkCall, call: TillCallContext, t: LinkTools): Promise<Envelope> {
    const handBack = await deps.basket.paymentHandBack(call);
    if (!handBack) return t.passOn();
    const sourceCart = handBack.sourceCart === undefined || handBack.sourceCart === null ? {} : { sourceCart: handBack.sourceCart };
    // A payment whose id the basket cannot keep is not sent: were it taken, nothing would stop the basket being sold again.
    const asked = c.input.clientRequestId;
    const clientRequestId = typeof asked === "string" ? await deps.basket.markPaymentSent(call, asked) : asked;
    if (clientRequestId === null) return t.passOn();
    const paid = await t.sendWith({ ...c.input, clientRequestId, basket: handBack.basket, ...sourceCart });
    try {
      await deps.basket.deleteBasket(call);
    } catch (error) {
      // The sale is the server's now; the basket left behind carries the payment's id, which the server is asked about.
      console.warn("[offline] the paid basket could not be deleted", error);
    }
    return paid;
  }

  // 4. A code the till knows is answered at once; anything else asks the server.
  async function lookupTillFirst(c: LinkCall, t: LinkTools): Promise<Envelope> {
    try {
      if (c.call && (await deps.isDurable())) {
        const sku = typeof c.input.sku === "string" ? c.input.sku : "";
        const context = await deps.saleContext(c.call, { scan: { sku, scaleLabels: false } });
        const found = context ? await deps.lookupLocally(context, { ...c.input, scaleLabels: false }) : null;
        if (found !== null && found !== undefined) return answer(found);
      }
    } catch {
      // The server answers instead.
    }
    return t.passOn();
  }

  // 5. Taking back what the kitchen has needs a supervisor, so the server must hold the basket first.
  async function adoptForTakeBack(c: LinkCall, call: TillCallContext, t: LinkTools): Promise<boolean> {
    const { registerId } = deps.till();
    if (typeof c.input.registerId === "string" && c.input.registerId !== registerId) return false;
    const basket = await deps.basket.current(call);
    if (!takesBackFired(basket, c.path, c.input)) return false;
    return t.handingBack(async () => {
      try {
        const adopted = await t.server("pos.cart.adoptBasket", "mutation", {
          registerId: call.registerId,
          ...(await deps.basket.adoptionInput(basket)),
        });
        return await deps.basket.afterAdoption(call, basket, adopted);
      } catch {
        // The call is answered on the till, which refuses the take-back in words.
        return false;
      }
    });
  }

  // 8. Online with nothing unsent: the server answers, and the till keeps its copies.
  async function sendOnline(c: LinkCall, call: TillCallContext | null, t: LinkTools): Promise<Envelope> {
    if (PARKING_PROCEDURES.has(c.path)) return t.sendKeepingCopies();
    if (c.path === "pos.cart.fire") {
      const fired = await t.passOn();
      const ticketNumber = (dataOf(fired) as { ticketNumber?: unknown } | null)?.ticketNumber;
      if (call && typeof ticketNumber === "number") await deps.basket.keepServerTicketNumber(call, ticketNumber).catch(() => undefined);
      return fired;
    }
    if (c.path === "pos.cart.get") {
      const cart = await t.passOn();
      if (call) keepCopy(call, dataOf(cart));
      return cart;
    }
    return t.passOn();
  }

  // 12. The till answers by itself.
  async function answerOnTill(c: LinkCall, t: LinkTools): Promise<Envelope> {
    const { path, reachable, call, input } = c;
    if (!(await deps.isDurable())) {
      if (reachable) return t.passOn();
      return t.refuse(SERVER_PRICED_PROCEDURES.has(path) ? serverPricedKey(path) : "notDurableOffline");
    }
    if (SERVER_PRICED_PROCEDURES.has(path)) return t.refuse(serverPricedKey(path));
    if (!call) return reachable ? t.passOn() : t.refuse("needsTheServerOffline", { neverSent: true });
    const hints: SaleContextHints =
      path === "pos.lookupBarcode"
        ? { scan: { sku: typeof input.sku === "string" ? input.sku : "", scaleLabels: input.scaleLabels === true } }
        : { variantIds: typeof input.variantId === "string" ? [input.variantId] : [] };
    const context = await deps.saleContext(call, hints);
    if (!context) return t.refuse("offlinePricesNotReady");
    if (path === "pos.processPayment") {
      const basket = await deps.basket.current(call);
      return answer(await deps.selling.ringOfflineSale(context, basket, input, { now: deps.now(), cashierName: call.cashierName }));
    }
    if (path === "pos.cart.fire") {
      const language = typeof input.kitchenLanguage === "string" ? input.kitchenLanguage : undefined;
      return answer(await deps.selling.fireOffline(context, deps.now(), language));
    }
    if (path === "pos.lookupBarcode") return answer(await deps.lookupLocally(context, input));
    return answer(await deps.basket.runLocalCartProcedure(path, input, context));
  }
}
