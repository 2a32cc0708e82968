// The replay request of a queued sale and of a queued drawer movement: what
// the server needs to book them again. The till's quoted prices stay here;
// the server prices the lines itself. Payloads are read as the JSON they
// were stored as (queued.ts), so every field is checked as it is read.
import type { ReplayDrawerEventInput, ReplayLine, ReplayPayment, ReplayQueuedSaleInput } from "../../../../../contract/server";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string";
const isSet = (value: unknown) => value !== undefined && value !== null;

const isoText = (ms: unknown) => new Date(typeof ms === "number" ? ms : Number.NaN).toISOString();

/** Copies the keys of `from` that are set (not absent, not null) onto `to`. */
function copySet<T extends object>(to: T, from: Json, keys: readonly string[], rename: Record<string, string> = {}): T {
  for (const key of keys) if (isSet(from[key])) (to as Json)[rename[key] ?? key] = from[key];
  return to;
}

function replayPayment(payment: unknown): ReplayPayment {
  const leg = isRecord(payment) ? payment : {};
  const out = { method: leg.method, amountUsd: leg.amountUsd } as ReplayPayment;
  return copySet(out, leg, ["amountTenderedUsd", "currency", "amountNative", "changeCurrency"], { amountTenderedUsd: "amountTendered" });
}

function replayLine(line: unknown): ReplayLine {
  const item = isRecord(line) ? line : {};
  const out = { variantId: item.variantId, quantity: item.quantity } as ReplayLine;
  return copySet(out, item, ["packConfigId", "modifierOptionIds", "note", "lotNumber", "firedQuantity", "itemId"]);
}

function replayBasket(sale: Json, lira: boolean): ReplayQueuedSaleInput["basket"] {
  const lines = Array.isArray(sale.lines) ? sale.lines : [];
  const basket: ReplayQueuedSaleInput["basket"] = { deliveryFeeUsd: (sale.deliveryFeeUsd as number | undefined) ?? 0, lines: [] };
  if (lira) {
    basket.priceCurrency = "LBP";
    basket.deliveryFeeLbp = (sale.deliveryFeeLbp as number | undefined) ?? 0;
  }
  basket.lines = lines.map(replayLine);
  if (isSet(sale.kitchenFiredAt)) basket.kitchenFiredAt = isoText(sale.kitchenFiredAt);
  return basket;
}

/** The replay request of a queued sale (its payload, read as JSON). */
export function toReplayInput(queued: unknown): ReplayQueuedSaleInput {
  const sale = isRecord(queued) ? queued : {};
  const tender = isRecord(sale.tender) ? sale.tender : {};
  const quoted = isRecord(sale.quoted) ? sale.quoted : {};
  const lira = sale.priceCurrency === "LBP";
  const input = {
    clientRequestId: sale.clientRequestId,
    rungAt: isoText(sale.rungAt),
    transactionNumber: sale.transactionNumber,
    receiptSnapshot: sale.receiptSnapshot ?? null,
    shiftId: sale.shiftId,
    paymentMethod: isText(tender.paymentMethod) ? tender.paymentMethod : "cash",
  } as ReplayQueuedSaleInput;
  if (isSet(quoted.exchangeRateUsdToLbp)) input.exchangeRateUsdToLbp = quoted.exchangeRateUsdToLbp as number;
  if (lira) input.priceCurrency = "LBP";
  if (isSet(tender.amountTenderedUsd)) input.amountTendered = tender.amountTenderedUsd as number;
  if (Array.isArray(tender.payments)) input.payments = tender.payments.map(replayPayment);
  copySet(input, sale, ["customerId", "orderType", "deliveryInfo", "deliveryApp", "serials", "sourceCart", "kitchenTicket"]);
  input.basket = replayBasket(sale, lira);
  return input;
}

/** The replay request of a queued drawer movement (a payload `readQueuedDrawerEvent` accepted). */
export function toDrawerReplayInput(queued: unknown): ReplayDrawerEventInput {
  const event = isRecord(queued) ? queued : {};
  const input = {
    clientRequestId: event.clientRequestId,
    rungAt: isoText(event.rungAt),
    shiftId: event.shiftId,
    userId: event.userId,
    type: event.type,
    amount: event.amount,
  } as ReplayDrawerEventInput;
  return copySet(input, event, ["currency", "amountNative", "notes"]);
}
