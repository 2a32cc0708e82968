// Reading a queued sale's stored payload for the screens that list it: only
// the facts they show, each checked for its type, so that one odd field of an
// old or damaged payload hides that fact and not the whole sale.
import type { ReceiptRecord } from "../../receipt/receipt-record";

export interface SaleLeg {
  method: string;
  currency: string | null;
  changeCurrency: string | null;
}

export interface SaleLine {
  variantId: string;
  quantity: number | string | null;
  note: string | null;
  quotedUnitPriceUsd: number | string | null;
}

/** What the screens read of a `QueuedSale`. */
export interface SaleFacts {
  clientRequestId: string;
  businessId: string | null;
  shiftId: string | null;
  rungAt: number | null;
  transactionNumber: string | null;
  customerId: string | null;
  orderType: string | null;
  deliveryApp: { appId: string; orderNumber: string } | null;
  deliveryFeeUsd: number | null;
  customerName: string | null;
  customerPhone: string | null;
  deliveryAddress: string | null;
  businessName: string | null;
  tenderMethod: string | null;
  legs: SaleLeg[];
  lines: SaleLine[];
  quoted: Record<string, unknown>;
  printedReceipt: ReceiptRecord | null;
}

type Json = Record<string, unknown>;

export function isObject(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export const textOf = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const numberOf = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);
const objectOf = (value: unknown): Json => (isObject(value) ? value : {});
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

/** Parses stored JSON text; null when it is not an object. */
export function parseObject(text: string): Json | null {
  try {
    const value: unknown = JSON.parse(text);
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

function legOf(value: unknown): SaleLeg | null {
  const leg = objectOf(value);
  const method = textOf(leg.method);
  return method ? { method, currency: textOf(leg.currency), changeCurrency: textOf(leg.changeCurrency) } : null;
}

function lineOf(value: unknown): SaleLine | null {
  const line = objectOf(value);
  const variantId = textOf(line.variantId);
  if (!variantId) return null;
  const amount = (field: unknown) => (typeof field === "string" ? field : numberOf(field));
  return { variantId, quantity: amount(line.quantity), note: textOf(line.note), quotedUnitPriceUsd: amount(line.quotedUnitPriceUsd) };
}

function deliveryAppOf(value: unknown): SaleFacts["deliveryApp"] {
  const app = objectOf(value);
  const appId = textOf(app.appId);
  return appId ? { appId, orderNumber: textOf(app.orderNumber) ?? "" } : null;
}

function receiptOf(value: unknown): ReceiptRecord | null {
  return isObject(value) && typeof value.transactionNumber === "string" ? (value as unknown as ReceiptRecord) : null;
}

/** The sale's facts, or null when the payload is not a sale at all. */
export function readSaleFacts(payload: string): SaleFacts | null {
  const sale = parseObject(payload);
  const clientRequestId = sale && textOf(sale.clientRequestId);
  if (!sale || !clientRequestId) return null;
  const snapshot = objectOf(sale.receiptSnapshot);
  const parties = objectOf(snapshot.parties);
  const delivery = objectOf(sale.deliveryInfo);
  const tender = objectOf(sale.tender);
  return {
    clientRequestId,
    businessId: textOf(sale.businessId),
    shiftId: textOf(sale.shiftId),
    rungAt: numberOf(sale.rungAt),
    transactionNumber: textOf(sale.transactionNumber),
    customerId: textOf(sale.customerId),
    orderType: textOf(sale.orderType),
    deliveryApp: deliveryAppOf(sale.deliveryApp),
    deliveryFeeUsd: numberOf(sale.deliveryFeeUsd),
    customerName: textOf(parties.customerName) ?? textOf(delivery.customerName),
    customerPhone: textOf(parties.customerPhone) ?? textOf(delivery.customerPhone),
    deliveryAddress: textOf(snapshot.deliveryAddress) ?? textOf(parties.customerAddress) ?? textOf(delivery.deliveryAddress),
    businessName: textOf(objectOf(snapshot.business).name),
    tenderMethod: textOf(tender.paymentMethod),
    legs: listOf(tender.payments)
      .map(legOf)
      .filter((leg): leg is SaleLeg => leg !== null),
    lines: listOf(sale.lines)
      .map(lineOf)
      .filter((line): line is SaleLine => line !== null),
    quoted: objectOf(sale.quoted),
    printedReceipt: receiptOf(sale.printedReceipt),
  };
}

/** "split" for several legs, else the one leg's method, else the tender's, else cash. */
export function paymentMethodOf(sale: Pick<SaleFacts, "legs" | "tenderMethod">): string {
  if (sale.legs.length > 1) return "split";
  return sale.legs[0]?.method ?? sale.tenderMethod ?? "cash";
}
