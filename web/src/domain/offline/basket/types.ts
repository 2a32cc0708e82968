// The names the basket's operations take and give, beside the stored records
// (records.ts) they work on.
import type { AdoptBasketInput, HandedBackLine, PaymentBasket, SupersededCart, SupersededReason } from "../../../../../contract/server";

export type { HandedBackLine, PaymentBasket, SupersededCart, SupersededReason };
export type {
  HeldAvailability,
  HeldCopy,
  LocalCart,
  LocalCartLine,
  LocalModifier,
  OrderListEntry,
  OrderListItem,
  ParkedOrder,
} from "../records";

/** Whose basket: one per business, register and cashier. A sale context is one. */
export interface BasketKey {
  businessId: string;
  registerId: string;
  cashierId: string;
}

/** Where a held copy lives: the business and register of the till. */
export type TillKey = Pick<BasketKey, "businessId" | "registerId">;

/** The `pos.cart.adoptBasket` input the basket gives; the caller adds `registerId` (and `status`). */
export type AdoptionInput = Omit<AdoptBasketInput, "registerId" | "status">;

/** What a payment taken online carries of an unsent basket. */
export interface PaymentHandBack {
  basket: PaymentBasket;
  sourceCart?: SupersededCart;
}

export interface HandBackCandidate {
  cartId: string;
  fingerprint: string;
  reason: SupersededReason;
}

/** Calls the server's `pos.cart.retireSuperseded`. */
export type RetireSuperseded = (input: {
  registerId: string;
  cartId: string;
  fingerprint: string;
  reason: SupersededReason;
}) => Promise<unknown>;

/** How a recall treats an order already on screen. */
export type RecallMode = "refuse" | "park" | "replace";

/** A server answer that may carry the held order's copy (hold, set aside, switch, sign-out, shift close). */
export interface HeldCopyAnswer {
  heldCopy?: { cart: unknown; heldAt: number | string | Date; ticketNumber?: string | number | null } | null;
  [field: string]: unknown;
}
