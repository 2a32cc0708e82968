// What the server booked against what the till rang: receipt number, time,
// totals, rate, stock shortfalls and the fate of the order the basket came
// from. Amounts are compared as exact decimals (dollars to cents, rates to
// four places, lira whole), never as floating point; a value that cannot be
// read as a number is not compared.
import {
  divideCeil,
  divideRounded,
  pow10,
  roundToScale,
  toDecimal,
  trimZeros,
  unitsToText,
  type Decimal,
} from "../../../../../contract/rules/decimal";
import type { SyncDiscrepancy } from "../records";

type Json = Record<string, unknown>;

const isRecord = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);

/** The value as an exact decimal, or null when it is not a finite number or decimal text. */
function decimalOf(value: unknown): Decimal | null {
  if (typeof value !== "number" && typeof value !== "string") return null;
  try {
    return toDecimal(value, "amount");
  } catch {
    return null;
  }
}

/** Units at `scale` decimals, rounded half away from zero; null when unreadable. */
function unitsOf(value: unknown, scale: number): bigint | null {
  const decimal = decimalOf(value);
  return decimal === null ? null : roundToScale(decimal, scale);
}

const USD = 2;
const RATE = 4;
const SAME_TIME_MS = 1_000;
const LIRA_TOLERANCE_DIVISOR = 200n;

function timeOf(value: unknown): number | null {
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : value.getTime();
  if (typeof value !== "string" && typeof value !== "number") return null;
  const at = new Date(value).getTime();
  return Number.isNaN(at) ? null : at;
}

function differs(field: string, till: string, server: string): SyncDiscrepancy {
  return { field, till, server };
}

function totals(quoted: Json, answer: Json): SyncDiscrepancy[] {
  const found: SyncDiscrepancy[] = [];
  const rounding = unitsOf(answer.roundingUsd ?? 0, USD) ?? 0n;
  const rate = unitsOf(answer.exchangeRateUsdToLbp, RATE);
  // rounding (cents) × rate (1/10,000) is at scale 6; whole lira drop all six.
  const roundingLbp = rate === null ? 0n : divideRounded(rounding * rate, pow10(USD + RATE));

  const quotedUsd = unitsOf(quoted.totalUsd, USD);
  const serverUsd = unitsOf(answer.totalUsd, USD);
  if (quotedUsd !== null && serverUsd !== null && serverUsd - rounding !== quotedUsd) {
    found.push(differs("totalUsd", unitsToText(quotedUsd, USD), unitsToText(serverUsd, USD)));
  }

  const quotedLbp = unitsOf(quoted.totalLbp, 0);
  const serverLbp = unitsOf(answer.totalLbp, 0);
  if (quotedLbp !== null && serverLbp !== null) {
    // The server's lira rounding of the dollar rounding may land a little off the till's.
    const tolerance = rounding !== 0n && rate !== null ? divideCeil(rate, LIRA_TOLERANCE_DIVISOR * pow10(RATE)) : 0n;
    const gap = serverLbp - roundingLbp - quotedLbp;
    if ((gap < 0n ? -gap : gap) > tolerance) found.push(differs("totalLbp", quotedLbp.toString(), serverLbp.toString()));
  }

  const tillRate = unitsOf(quoted.exchangeRateUsdToLbp, RATE);
  if (tillRate !== null && rate !== null && tillRate !== rate) {
    found.push(differs("exchangeRate", trimZeros(unitsToText(tillRate, RATE)), trimZeros(unitsToText(rate, RATE))));
  }
  return found;
}

function shortfalls(answer: Json): SyncDiscrepancy[] {
  const list = Array.isArray(answer.stockShortfalls) ? answer.stockShortfalls : [];
  return list.filter(isRecord).flatMap((short) => {
    if (typeof short.quantityRequested !== "string" || typeof short.quantityShort !== "string") return [];
    const item =
      typeof short.productName === "string" && short.productName ? short.productName : typeof short.sku === "string" ? short.sku : "";
    return [{ field: "stockShortfall", till: short.quantityRequested, server: short.quantityShort, item }];
  });
}

function sourceCartFate(sale: Json, answer: Json): SyncDiscrepancy[] {
  if (!isRecord(sale.sourceCart)) return [];
  const cartId = String(sale.sourceCart.cartId ?? "");
  const found: SyncDiscrepancy[] = [];
  if (answer.sourceCartStillOpen === true) found.push(differs("sourceCartKept", cartId, cartId));
  if (typeof answer.sourceCartSoldAs === "string") {
    const ours = typeof sale.transactionNumber === "string" ? sale.transactionNumber : cartId;
    found.push(differs("sourceCartSold", ours, answer.sourceCartSoldAs));
  }
  if (answer.sourceCartCancelled === true) found.push(differs("sourceCartCancelled", cartId, cartId));
  return found;
}

/** The differences between a queued sale and the server's booking of it, in a fixed order. */
export function findDiscrepancies(queued: unknown, booked: unknown): SyncDiscrepancy[] {
  if (!isRecord(queued) || !isRecord(booked)) return [];
  const found: SyncDiscrepancy[] = [];
  const ours = queued.transactionNumber;
  const theirs = booked.transactionNumber;
  if (typeof ours === "string" && typeof theirs === "string" && ours !== theirs) found.push(differs("transactionNumber", ours, theirs));

  const createdAt = timeOf(booked.createdAt);
  if (createdAt !== null && typeof queued.rungAt === "number" && Math.abs(createdAt - queued.rungAt) >= SAME_TIME_MS) {
    found.push(differs("rungAt", new Date(queued.rungAt).toISOString(), new Date(createdAt).toISOString()));
  }
  found.push(...totals(isRecord(queued.quoted) ? queued.quoted : {}, booked));
  found.push(...shortfalls(booked));
  found.push(...sourceCartFate(queued, booked));
  return found;
}
