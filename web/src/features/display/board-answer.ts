// The board answer as the page uses it: read defensively, since a malformed
// answer must never blank the waiting-room screen, and each order's number.
import type { BoardOrder, CustomerBoard } from "../../../../contract/server";

export type { BoardOrder, CustomerBoard };

function text(value: unknown): string | null {
  if (typeof value === "string") return value === "" ? null : value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return null;
}

function readOrder(value: unknown, index: number): BoardOrder | null {
  if (!value || typeof value !== "object") return null;
  const fields = value as Record<string, unknown>;
  return {
    id: text(fields.id) ?? `order-${index}`,
    isReady: fields.isReady === true,
    ticketNumber: text(fields.ticketNumber),
    cartId: text(fields.cartId),
    transactionId: text(fields.transactionId),
  };
}

export function readBoard(value: unknown): CustomerBoard {
  const fields = value && typeof value === "object" ? (value as Record<string, unknown>) : {};
  const orders = Array.isArray(fields.orders) ? fields.orders : [];
  return {
    businessName: typeof fields.businessName === "string" ? fields.businessName : "",
    kitchenDisplayEnabled: fields.kitchenDisplayEnabled === true,
    orders: orders.map(readOrder).filter((order): order is BoardOrder => order !== null),
  };
}

/** The ticket number; otherwise the last four characters of the cart, the sale or the order id. */
export function orderNumber(order: BoardOrder): string {
  const ticket = text(order.ticketNumber);
  if (ticket !== null) return ticket;
  const id = text(order.cartId) ?? text(order.transactionId) ?? order.id;
  return id.slice(-4);
}
