// The rules of the open-order strip: which orders get a tab, what a tab is
// called, how long ago an order was held, and the tab's accessible name.
import type { Cart, OpenOrderSummary, OrderType } from "../../../../contract/server";

export interface OrderTab {
  order: OpenOrderSummary;
  itemCount: number;
  totalUsd: string;
  totalLbp: string;
}

/** Orders with at least one item, in the server's order; the current one counts and totals as the live cart does. */
export function orderTabs(orders: readonly OpenOrderSummary[], current: Cart | null | undefined): OrderTab[] {
  return orders
    .filter((order) => order.heldOnServer !== "elsewhere" && order.heldOnServer !== "needsConnection")
    .map((order) => {
      const live = order.isCurrent && current && current.cartId === order.cartId ? current : null;
      return live
        ? { order, itemCount: live.items.length, totalUsd: live.totalUsd, totalLbp: live.totalLbp }
        : { order, itemCount: order.itemCount, totalUsd: order.totalUsd, totalLbp: order.totalLbp };
    })
    .filter((tab) => tab.itemCount > 0);
}

/** Whether the list lacks the cart on screen, so that it is worth reading again. */
export function listMissesCart(orders: readonly OpenOrderSummary[], current: Cart | null | undefined): boolean {
  return !!current && current.items.length > 0 && !orders.some((order) => order.cartId === current.cartId);
}

export type OrderNamePart =
  | { kind: "label"; text: string }
  | { kind: "table"; name: string }
  | { kind: "customer"; text: string }
  | { kind: "orderType"; orderType: OrderType }
  | { kind: "none" };

/** What names an order: its label, else its table, its customer, its order type, else nothing. */
export function orderName(order: Pick<OpenOrderSummary, "label" | "tableName" | "customerName" | "orderType">): OrderNamePart {
  const label = order.label?.trim();
  if (label) return { kind: "label", text: label };
  if (order.tableName) return { kind: "table", name: order.tableName };
  if (order.customerName) return { kind: "customer", text: order.customerName };
  if (order.orderType) return { kind: "orderType", orderType: order.orderType };
  return { kind: "none" };
}

/**
 * Names that tell the tabs apart: the first tab of a name keeps it, each
 * later tab of the same name is numbered ("Takeaway", "Takeaway 2"), in the
 * strip's order. `numbered` writes a name with its number.
 */
export function distinctNames(names: readonly string[], numbered: (name: string, number: number) => string): string[] {
  const seen = new Map<string, number>();
  return names.map((name) => {
    const count = (seen.get(name) ?? 0) + 1;
    seen.set(name, count);
    return count === 1 ? name : numbered(name, count);
  });
}

export type HeldAgo = { unit: "s" | "m" | "h"; count: number };

/** How long ago the order was held, in whole seconds under a minute, minutes under an hour, else hours. */
export function heldAgo(heldAt: Date | null, now: number): HeldAgo | null {
  if (!heldAt) return null;
  const seconds = Math.max(0, Math.floor((now - heldAt.getTime()) / 1000));
  if (seconds < 60) return { unit: "s", count: seconds };
  if (seconds < 3600) return { unit: "m", count: Math.floor(seconds / 60) };
  return { unit: "h", count: Math.floor(seconds / 3600) };
}
