// The offline link: the server client's link that decides, call by call,
// whether a till procedure goes to the server, is answered on the till from
// the offline store, or is refused with a sentence the cashier understands.
// It takes everything it works with as one object of collaborators, so that
// its order of steps can be followed with stand-ins; the page's own is made
// from the real modules (offline-link-defaults.ts).
import type { TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import type { TillRefusal } from "../errors/client-errors";
import type { SaleContext, SaleContextHints } from "../offline/sale-context";
import type { Translate } from "../offline/refusals";
import type { ConnectivityStatus } from "./connectivity";

/** Answered from the local basket or the local lookup. */
export const LOCAL_PROCEDURES = new Set([
  "pos.lookupBarcode",
  "pos.cart.get",
  "pos.cart.addItem",
  "pos.cart.updateItem",
  "pos.cart.setItemNote",
  "pos.cart.removeItem",
  "pos.cart.removeItems",
  "pos.cart.clear",
  "pos.cart.setCustomer",
  "pos.cart.setDeliveryApp",
  "pos.cart.setDeliveryFee",
  "pos.cart.clearDeliveryFee",
  "pos.cart.setIdentity",
  "pos.cart.fire",
]);

export const PARKING_PROCEDURES = new Set([
  "pos.cart.hold",
  "pos.cart.setAside",
  "pos.cart.switchTo",
  "pos.cart.recall",
  "pos.cart.discardHeld",
  "pos.cart.listOpen",
  "pos.cart.listHeld",
]);

/** After these the server's held order is copied to the till. */
export const COPY_KEEPING_PROCEDURES = new Set([
  "pos.cart.hold",
  "pos.cart.setAside",
  "pos.cart.switchTo",
  "auth.logout",
  "pos.shifts.close",
]);

export const HAND_BACK_TRIGGERS = new Set(["pos.cart.get", "pos.cart.listOpen", "pos.cart.listHeld"]);

export const TAKE_BACK_PROCEDURES = new Set(["pos.cart.updateItem", "pos.cart.removeItem", "pos.cart.removeItems", "pos.cart.clear"]);

export const LOCAL_CUSTOMER_READS = new Set(["customer.search", "customer.addresses.list"]);

/** Refused offline, each with its own sentence: the server prices them. */
export const SERVER_PRICED_PROCEDURES = new Set([
  "pos.cart.addBundle",
  "pos.cart.addSplit",
  "pos.cart.changePack",
  "pos.cart.updateItemModifiers",
  "pos.cart.setEmployee",
  "pos.cart.recordBillPrint",
  "pos.cart.retireSuperseded",
  "pos.cart.adoptBasket",
]);

/** Set on a take-back call once its hand-back was tried, so that it is not handed back twice. */
export const HAND_BACK_TRIED = "tivra.handBackTried";

/** The basket, register and cashier a call works on. */
export interface TillCallContext {
  businessId: string;
  registerId: string;
  cashierId: string;
  cashierName: string;
}

/** What the link reads of a local basket. */
export interface LinkBasket {
  cartId: string;
  updatedAt: number;
  lines: readonly { itemId: string; quantity: number; firedQuantity?: number }[];
}

/** An entry of a list of open or held orders, as far as the link sorts and merges them. */
export interface LinkListEntry {
  cartId: string;
  openedAt?: number | string | null;
  heldAt?: number | string | null;
  isCurrent?: boolean;
  [field: string]: unknown;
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
  parkedOrder(call: TillCallContext, cartId: string): Promise<LinkBasket | null>;
  handBackIsPending(): boolean;
  handBackPending(call: TillCallContext, retire: (input: RetireInput) => Promise<unknown>): Promise<void>;
  current(call: TillCallContext): Promise<LinkBasket>;
  deleteBasket(call: TillCallContext): Promise<void>;
  mirrorServerCart(call: TillCallContext, cart: unknown): Promise<void>;
  keepServerTicketNumber(call: TillCallContext, ticketNumber: number): Promise<void>;
  paymentHandBack(call: TillCallContext): Promise<{ basket: unknown; sourceCart?: unknown } | null>;
  adoptionInput(basket: LinkBasket): Record<string, unknown>;
  afterAdoption(call: TillCallContext, handedBack: LinkBasket, serverCart: unknown): Promise<boolean>;
  runLocalCartProcedure(path: string, input: unknown, context: SaleContext): Promise<unknown>;
  /** The cart view of the basket as it is stored now. */
  cartView(call: TillCallContext): Promise<unknown>;
  parkBasket(call: TillCallContext, cashierName: string, options: { emptyIsError: boolean }): Promise<string | null>;
  recallParked(call: TillCallContext, cashierName: string, cartId: string, mode: RecallMode): Promise<LinkBasket | null>;
  discardParked(call: TillCallContext, cartId: string): Promise<boolean>;
  listOpenLocal(call: TillCallContext, cashierName: string, includeCurrent: boolean): Promise<LinkListEntry[]>;
  listHeldLocal(call: TillCallContext): Promise<LinkListEntry[]>;
  keepHeldCopy(call: TillCallContext, cashierName: string, answer: unknown): Promise<void>;
  dropHeldCopy(call: TillCallContext, cartId: string): Promise<void>;
  refreshHeldCopies(call: TillCallContext, list: unknown, askedAt: number): Promise<void>;
  heldCopiesForLists(call: TillCallContext): Promise<LinkListEntry[]>;
  recallHeldCopy(call: TillCallContext, cashierName: string, cartId: string, mode: RecallMode): Promise<LinkBasket | null>;
}

/** The offline sale, drawer movement and kitchen fire. */
export interface OfflineLinkSelling {
  ringOfflineSale(
    context: SaleContext,
    basket: LinkBasket,
    input: unknown,
    options: { now: number; cashierName: string },
  ): Promise<unknown>;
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
  addresses?: readonly Record<string, unknown>[] | null;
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
  /** Texts of the "pos" namespace in the user's language. */
  translate: Translate;
  /** A refusal text was shown: toasts carrying it share one key. */
  refusalShown: (text: string) => void;
  reportRefusal: (refusal: TillRefusal) => void;
}

export function createOfflineLink(deps: OfflineLinkDeps): TRPCLink<AnyTRPCRouter> {
  void deps;
  throw new Error("not built yet");
}
