// The order's details at the till: which order types a business offers and
// which one a new order takes, when a change of type must be confirmed, when
// the customer search runs, and the refusals of the in-page events that open
// the customer picker, the employee sale and the delivery details.
import type { OrderType } from "../server.js";

/** The fixed table of order types, each offered only with its module (null: always). */
export const ORDER_TYPES: readonly { type: OrderType; module: string | null }[] = [
  { type: "dine_in", module: "restaurant" },
  { type: "takeaway", module: null },
  { type: "delivery", module: "delivery" },
  { type: "drive_thru", module: "restaurant" },
  { type: "pickup", module: null },
  { type: "online_order", module: null },
];

/** Whether a value is one of the order types a till knows, by its server name. */
export function isOrderType(value: unknown): value is OrderType {
  return ORDER_TYPES.some((entry) => entry.type === value);
}

/**
 * The types to show: those whose module is on and, when the business lists
 * its types, only those; the order's own type stays shown even when it is no
 * longer offered, so a held order never shows no type at all.
 */
export function offeredOrderTypes(
  moduleEnabled: (id: string) => boolean,
  businessTypes: readonly OrderType[] | null,
  current: OrderType | null,
): OrderType[] {
  const offered = ORDER_TYPES.filter(
    ({ type, module }) => (module === null || moduleEnabled(module)) && (!businessTypes?.length || businessTypes.includes(type)),
  ).map(({ type }) => type);
  if (current && !offered.includes(current)) offered.push(current);
  return offered;
}

/** A new order's type: the configured default when offered, else takeaway when offered, else the first offered. */
export function defaultOrderType(offered: readonly OrderType[], configured: OrderType | null): OrderType | null {
  if (configured && offered.includes(configured)) return configured;
  if (offered.includes("takeaway")) return "takeaway";
  return offered[0] ?? null;
}

/** What choosing a type does: dine in always asks for the table; another type asks first when the order has items. */
export function orderTypeChoice(from: OrderType | null, to: OrderType, itemCount: number): "pickTable" | "confirm" | "change" | "none" {
  if (to === "dine_in") return "pickTable";
  if (to === from) return "none";
  return itemCount > 0 ? "confirm" : "change";
}

/** The n-th type for Alt+1 to Alt+9, from the key's digit by its physical key, so it works under any layout. */
export function orderTypeForDigitKey(offered: readonly OrderType[], code: string): OrderType | null {
  const match = /^(?:Digit|Numpad)([1-9])$/.exec(code);
  return match ? (offered[Number(match[1]) - 1] ?? null) : null;
}

export const CUSTOMER_SEARCH_MIN_CHARS = 2;
export const CUSTOMER_SEARCH_WAIT_MS = 300;
export const EMPLOYEE_SEARCH_WAIT_MS = 250;

/** The customer search's query once typing has settled: trimmed, and only from two characters. */
export function customerSearchQuery(typed: string): string | null {
  const query = typed.trim();
  return query.length >= CUSTOMER_SEARCH_MIN_CHARS ? query : null;
}

export type CustomerPickerRefusal = "employeeSale" | "noCustomerDirectory";

export function customerPickerRefusal(order: { employeeId: string | null }, customerDirectory: boolean): CustomerPickerRefusal | null {
  if (order.employeeId) return "employeeSale";
  return customerDirectory ? null : "noCustomerDirectory";
}

export type EmployeeSaleRefusal = { kind: "alreadySold"; name: string | null } | { kind: "turnedOff" };

export function employeeSaleRefusal(
  order: { employeeId: string | null; employeeName: string | null },
  employeeSalesEnabled: boolean,
): EmployeeSaleRefusal | null {
  if (order.employeeId) return { kind: "alreadySold", name: order.employeeName };
  return employeeSalesEnabled ? null : { kind: "turnedOff" };
}

/** The delivery details open only for a delivery order. */
export function deliveryDetailsRefused(orderType: OrderType | null): boolean {
  return orderType !== "delivery";
}

/** Enter picks an employee only when the settled search matches exactly one. */
export function employeeOnEnter<E>(matches: readonly E[] | undefined, settled: boolean): E | null {
  return settled && matches?.length === 1 ? matches[0]! : null;
}

/**
 * A delivery app's order number as the till keeps it: trimmed, without the
 * leading "#" marks and blanks, one blank for every run of white space, upper
 * case; null when that is not 1 to 40 letters, digits, blanks, ".", "_", "/"
 * and "-" beginning with a letter or digit.
 */
export function normaliseAppOrderNumber(typed: string): string | null {
  const number = typed
    .trim()
    .replace(/^[#\s]+/, "")
    .replace(/\s+/g, " ")
    .toUpperCase();
  return /^[\p{L}\p{N}][\p{L}\p{N} ._/-]{0,39}$/u.test(number) ? number : null;
}

/** What the app number dialog does with what was typed: the number it sends, its button, and what it says under the field. */
export interface AppNumberEntry {
  /** The normalised number, or null to ring the order without one. */
  number: string | null;
  /** "without" while the field is empty and the app does not need a number; else "ringUp". */
  action: "without" | "ringUp";
  ready: boolean;
  /** Under the field: the number is not one, or it is kept in another form than typed. */
  note: { kind: "invalid" } | { kind: "savedAs"; number: string } | null;
}

export function appNumberEntry(typed: string, numberRequired: boolean): AppNumberEntry {
  const trimmed = typed.trim();
  if (trimmed === "") return { number: null, action: numberRequired ? "ringUp" : "without", ready: !numberRequired, note: null };
  const number = normaliseAppOrderNumber(trimmed);
  if (number === null) return { number: null, action: "ringUp", ready: false, note: { kind: "invalid" } };
  return { number, action: "ringUp", ready: true, note: number === trimmed ? null : { kind: "savedAs", number } };
}

/** The app of an order that must ask its number before payment: an app the till knows, that needs one, without one yet. */
export function appAwaitingNumber<A extends { id: string; orderNumberRequired: boolean }>(
  order: { deliveryAppId: string | null; appOrderNumber: string | null },
  apps: readonly A[],
): A | null {
  if (!order.deliveryAppId || order.appOrderNumber) return null;
  const app = apps.find((a) => a.id === order.deliveryAppId);
  return app?.orderNumberRequired ? app : null;
}

/** The apps on the order-type bar: the till's list, and the order's own app when the list no longer has it. */
export function appsOnBar<A extends { id: string }>(apps: readonly A[], activeId: string | null): (A | { id: string; unknown: true })[] {
  const shown: (A | { id: string; unknown: true })[] = [...apps];
  if (activeId && !apps.some((a) => a.id === activeId)) shown.push({ id: activeId, unknown: true });
  return shown;
}

/** The lead of the addresses dialog, by what the person may do with a customer's addresses. */
export function addressesLead(rights: { mayUpdate: boolean; mayAdd: boolean }): "manage" | "pickOrAdd" | "pick" {
  if (rights.mayUpdate) return "manage";
  return rights.mayAdd ? "pickOrAdd" : "pick";
}
