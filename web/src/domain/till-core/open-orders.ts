// The held orders of a register as the open-orders screen lists them: which
// are listed and counted, what names an order, how long ago it was opened
// and held, what its card totals, and which buttons it has. An order held on
// another till, or on the server while this till is offline, is listed but
// has no buttons: resuming or cancelling it here would work on a copy the
// till does not hold.
import type { OpenOrderSummary } from "../../../../contract/server";
import { compareDecimal } from "../../../../contract/rules/decimal";
import { type HeldAgo, type OrderNamePart, heldAgo } from "../orders/order-tabs";

export interface HeldOrderItem {
  itemId: string;
  productName: string;
  quantity: number;
  lineTotalUsd: string;
  discountUsd: string;
  lineTotalLbp: string;
  discountLbp: string;
}

/** An entry of the register's open orders; the mark and the card's details may be missing from older answers. */
export interface HeldOrder extends Omit<OpenOrderSummary, "heldOnServer" | "cashierId" | "fingerprint"> {
  heldOnServer?: OpenOrderSummary["heldOnServer"];
  guestCount?: number | null;
  openedAt?: Date | null;
  items?: HeldOrderItem[];
}

export const CARD_ITEMS_SHOWN = 4;
export const CANCEL_REASON_MAX = 200;

const filled = (text: string | null | undefined) => {
  const trimmed = text?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
};

/** What names an order: its label, else its table, its customer, its order type, else nothing ("Order"). */
export function openOrderLabel(order: Pick<HeldOrder, "label" | "tableName" | "customerName" | "orderType">): OrderNamePart {
  const label = filled(order.label);
  if (label) return { kind: "label", text: label };
  const table = filled(order.tableName);
  if (table) return { kind: "table", name: table };
  const customer = filled(order.customerName);
  if (customer) return { kind: "customer", text: customer };
  if (order.orderType) return { kind: "orderType", orderType: order.orderType };
  return { kind: "none" };
}

/** The orders the screen lists, in the server's order: an order without items is not one. */
export function listedOpenOrders<Order extends Pick<HeldOrder, "itemCount">>(orders: readonly Order[]): Order[] {
  return orders.filter((order) => order.itemCount > 0);
}

/** The open-order count the till frame shows. */
export function openOrderCount(orders: readonly Pick<HeldOrder, "itemCount">[]): number {
  return listedOpenOrders(orders).length;
}

export type HeldMark = "elsewhere" | "needsConnection";

/** Why the order cannot be opened here, or null when it can. */
export function heldMark(order: Pick<HeldOrder, "heldOnServer">): HeldMark | null {
  return order.heldOnServer === "elsewhere" || order.heldOnServer === "needsConnection" ? order.heldOnServer : null;
}

export type OpenOrderActions = { kind: "unavailable"; mark: HeldMark } | { kind: "current" } | { kind: "held"; canCancel: true };

/** The card's buttons, and the same choices in its context menu. */
export function openOrderActions(order: Pick<HeldOrder, "heldOnServer" | "isCurrent">): OpenOrderActions {
  const mark = heldMark(order);
  if (mark) return { kind: "unavailable", mark };
  return order.isCurrent ? { kind: "current" } : { kind: "held", canCancel: true };
}

/** "opened … ago" and "held … ago", in whole seconds, minutes or hours. */
export function openOrderAges(
  order: Pick<HeldOrder, "openedAt" | "heldAt">,
  now: number,
): { opened: HeldAgo | null; held: HeldAgo | null } {
  return { opened: heldAgo(order.openedAt ?? null, now), held: heldAgo(order.heldAt, now) };
}

export interface CardDetails {
  /** Shown only when the label already names the order otherwise. */
  orderType: HeldOrder["orderType"];
  table: string | null;
  guests: number | null;
  /** The customer, when a label took the title. */
  customer: string | null;
}

export function cardDetails(order: Pick<HeldOrder, "label" | "customerName" | "orderType" | "tableName" | "guestCount">): CardDetails {
  const label = filled(order.label);
  const customer = filled(order.customerName);
  const guests = order.guestCount ?? null;
  return {
    orderType: label || customer ? order.orderType : null,
    table: filled(order.tableName),
    guests: guests !== null && guests > 0 ? guests : null,
    customer: label ? customer : null,
  };
}

export interface CardAmount {
  currency: "USD" | "LBP";
  amount: string;
}

/**
 * The card's total and the one under it: a lira-priced order in lira (as a
 * cash payment would round it, when the business offers lira) over dollars;
 * any other in dollars over the lira, which is left out when it is zero.
 */
export function cardTotals(
  order: Pick<HeldOrder, "priceCurrency" | "totalUsd" | "totalLbp">,
  cashRoundedLira: ((totalLbp: string) => string) | null,
): { main: CardAmount; below: CardAmount | null } {
  const usd: CardAmount = { currency: "USD", amount: order.totalUsd };
  if (order.priceCurrency === "LBP") {
    return { main: { currency: "LBP", amount: cashRoundedLira ? cashRoundedLira(order.totalLbp) : order.totalLbp }, below: usd };
  }
  return { main: usd, below: compareDecimal(order.totalLbp, "0") > 0 ? { currency: "LBP", amount: order.totalLbp } : null };
}

/** The first items a card shows, and how many it leaves for "+… more items". */
export function cardItems(items: readonly HeldOrderItem[]): { shown: HeldOrderItem[]; more: number } {
  return { shown: items.slice(0, CARD_ITEMS_SHOWN), more: Math.max(0, items.length - CARD_ITEMS_SHOWN) };
}

/** The reason a cancellation sends: trimmed, at most 200 characters, left out when empty. */
export function cancelReason(typed: string): string | undefined {
  const reason = typed.trim().slice(0, CANCEL_REASON_MAX).trim();
  return reason === "" ? undefined : reason;
}
