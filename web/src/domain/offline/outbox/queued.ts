// What an outbox row carries: a sale rung while the server was out of reach,
// or a drawer movement recorded then, as JSON in the row's payload. The
// readers tell a payload the drain can send from one it cannot read, so that
// an unreadable row is blocked with a reason rather than sent half-empty.
import type { PaymentMethod } from "../../../../../contract/server";

export const SALE_PAYLOAD_VERSION = 2;
export const DRAWER_EVENT_PAYLOAD_VERSION = 1;

/** One basket line as the server replays it; the quoted unit price stays on the till. */
export interface QueuedSaleLine {
  variantId: string;
  quantity: number;
  packConfigId: string | null;
  /** Only when the line has options. */
  modifierOptionIds?: string[];
  note: string | null;
  /** Only when set. */
  lotNumber?: string;
  quotedUnitPriceUsd: number;
  /** With `itemId`, only when part of the line went to the kitchen. */
  firedQuantity?: number;
  itemId?: string;
}

/** One leg of the tender, each field as the payment sent it. */
export interface QueuedTenderPayment {
  method: PaymentMethod | (string & {});
  amountUsd: number | string;
  amountTenderedUsd?: number | string;
  currency?: string;
  amountNative?: number | string;
  changeCurrency?: string;
}

export interface QueuedTender {
  paymentMethod?: PaymentMethod | (string & {});
  amountTenderedUsd?: number | string;
  payments?: QueuedTenderPayment[];
}

/** What the till charged, in its own arithmetic. */
export interface QueuedQuote {
  subtotalUsd: string;
  discountTotalUsd: string;
  deliveryFeeUsd: string;
  totalUsd: string;
  totalLbp: string;
  exchangeRateUsdToLbp: number;
}

export interface QueuedDeliveryInfo {
  customerName: string;
  customerPhone: string;
  deliveryAddress: string;
  zoneId?: string;
}

/** The payload of a "sale" row (version 2). */
export interface QueuedSale {
  clientRequestId: string;
  businessId: string;
  registerId: string;
  cashierId: string;
  shiftId: string;
  rungAt: number;
  customerId: string | null;
  deliveryFeeUsd: number;
  /** A basket priced in lira. */
  priceCurrency?: "LBP";
  deliveryFeeLbp?: number;
  /** The provisional offline number, "POS-<day>-<sequence>". */
  transactionNumber: string;
  /** The receipt context the receipt was printed from. */
  receiptSnapshot: unknown;
  orderType?: string;
  deliveryApp?: { appId: string; orderNumber: string | null };
  deliveryInfo?: QueuedDeliveryInfo;
  serials?: { variantId: string; serials: string[] }[];
  /** The server order the basket mirrored. */
  sourceCart?: { cartId: string; fingerprint: string };
  kitchenFiredAt?: number;
  /** The kitchen ticket fired with the payment. */
  kitchenTicket?: unknown;
  lines: QueuedSaleLine[];
  tender: QueuedTender;
  quoted: QueuedQuote;
  /** The receipt exactly as printed, for reprints from the history. */
  printedReceipt: unknown;
}

export type DrawerMovementType = "no_sale" | "payout" | "drop" | "pay_in";

/** The payload of a "drawer_event" row (version 1). */
export interface QueuedDrawerEvent {
  clientRequestId: string;
  businessId: string;
  registerId: string;
  shiftId: string;
  userId: string;
  userName: string | null;
  type: DrawerMovementType;
  /** Dollars with two places; "0.00" for a lira movement. */
  amount: string;
  /** A lira movement: "LBP" with its amount as decimal text. */
  currency?: "LBP";
  amountNative?: string;
  /** Trimmed, at most 500 characters, only when given. */
  notes?: string;
  rungAt: number;
}

function parsed(payload: unknown): unknown {
  if (typeof payload !== "string") return payload;
  try {
    return JSON.parse(payload) as unknown;
  } catch {
    return null;
  }
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * A sale payload, from its JSON text or its value; null when it is not a JSON
 * object. Any object is sent: the server is the judge of a sale's content.
 */
export function readQueuedSale(payload: unknown): QueuedSale | null {
  const value = parsed(payload);
  return isObject(value) ? (value as unknown as QueuedSale) : null;
}

/** A drawer payload; null unless its ids, type and amount are text and `rungAt` a number. */
export function readQueuedDrawerEvent(payload: unknown): QueuedDrawerEvent | null {
  const value = parsed(payload);
  if (!isObject(value)) return null;
  const texts = ["clientRequestId", "shiftId", "userId", "type", "amount"].every((key) => typeof value[key] === "string");
  if (!texts || typeof value.rungAt !== "number") return null;
  return value as unknown as QueuedDrawerEvent;
}
