// Pricing a line of the till's own basket while the server is out of reach:
// the unit price a price list gives a variant for a quantity, a customer and a
// date; packs and options on top; dollars or lira by the basket's currency.
// The server applies the same rules online.
import { refuse } from "./sentences";
import { type Currency, liraToUsdFloor, rateText, usdToLira, wholeLira } from "../../../../contract/rules/currency";
import {
  addValues,
  decimalToText,
  divideRounded,
  multiplyValues,
  numberToDecimal,
  pow10,
  roundToScale,
  sumValues,
  toDecimal,
  unitsToText,
} from "../../../../contract/rules/decimal";

export interface PriceList {
  priceListId: string;
  listPriority: number;
  listCreatedAtMs: number;
  validFrom?: string | null;
  validTo?: string | null;
  isDefault?: boolean;
}

export interface PriceEntry {
  id: string;
  priceListId: string;
  variantId?: string | null;
  productId?: string | null;
  minQuantity: number;
  priceUsd: number;
  validFrom?: string | null;
  validTo?: string | null;
}

export interface PriceAssignment {
  customerId: string;
  priceListId: string;
  priority: number;
  validFrom?: string | null;
  validTo?: string | null;
}

export interface PricingBook {
  lists: PriceList[];
  entries: PriceEntry[];
  assignments: PriceAssignment[];
  customerParents: Record<string, string | null | undefined>;
}

export interface PriceQuery {
  variantId: string;
  productId: string;
  quantity: number;
  /** "YYYY-MM-DD"; today's date in UTC when pricing a basket (`utcDay`). */
  asOf: string;
  fallbackUsd: number;
  customerId?: string | null;
}

export type PriceSource = "assigned" | "default" | "base";

export interface PriceAnswer {
  unitPriceUsd: number;
  source: PriceSource;
  priceListId: string | null;
  priceListEntryId: string | null;
}

export interface PackFacts {
  unitsPerPack: number;
  sellPriceUsd: number | null;
}

export interface OptionAdjustment {
  priceAdjustmentUsd: string;
  priceAdjustmentLbp?: string | null;
}

/** The calendar day of an instant on the till's clock, "YYYY-MM-DD". */
export function localDay(nowMs: number): string {
  const day = new Date(nowMs);
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

/** The calendar day of an instant in UTC, "YYYY-MM-DD". */
export function utcDay(nowMs: number): string {
  return new Date(nowMs).toISOString().slice(0, 10);
}

const MAX_CUSTOMER_WALK = 10;

function validOn(item: { validFrom?: string | null; validTo?: string | null }, asOf: string): boolean {
  return (!item.validFrom || asOf >= item.validFrom) && (!item.validTo || asOf <= item.validTo);
}

interface Candidate {
  list: PriceList;
  source: "assigned" | "default";
  assignmentPriority: number;
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** The customer's own lists, else the nearest parent's, then the default lists, best first. */
function candidates(book: PricingBook, query: PriceQuery): Candidate[] {
  const lists = new Map(book.lists.map((list) => [list.priceListId, list]));
  const found: Candidate[] = [];
  const seen = new Set<string>();
  for (let id = query.customerId ?? null; id && !seen.has(id) && seen.size < MAX_CUSTOMER_WALK; id = book.customerParents[id] ?? null) {
    seen.add(id);
    const own = book.assignments.filter((a) => a.customerId === id && validOn(a, query.asOf) && lists.has(a.priceListId));
    if (own.length > 0) {
      for (const a of own) found.push({ list: lists.get(a.priceListId)!, source: "assigned", assignmentPriority: a.priority });
      break;
    }
  }
  for (const list of book.lists) if (list.isDefault) found.push({ list, source: "default", assignmentPriority: 0 });
  return found
    .filter((c) => validOn(c.list, query.asOf))
    .sort(
      (a, b) =>
        (a.source === b.source ? 0 : a.source === "assigned" ? -1 : 1) ||
        b.assignmentPriority - a.assignmentPriority ||
        b.list.listPriority - a.list.listPriority ||
        a.list.listCreatedAtMs - b.list.listCreatedAtMs ||
        byText(a.list.priceListId, b.list.priceListId),
    );
}

function applies(entry: PriceEntry, query: PriceQuery): boolean {
  return entry.variantId ? entry.variantId === query.variantId : !!entry.productId && entry.productId === query.productId;
}

/** The entry of a list for a quantity: the highest tier reached, else the lowest tier. */
function chooseEntry(entries: PriceEntry[], quantity: number): PriceEntry | undefined {
  const reached = entries.filter((e) => e.minQuantity <= quantity);
  const lowest = Math.min(...entries.map((e) => e.minQuantity));
  const pool = reached.length > 0 ? reached : entries.filter((e) => e.minQuantity === lowest);
  return [...pool].sort(
    (a, b) =>
      b.minQuantity - a.minQuantity ||
      (a.variantId ? 0 : 1) - (b.variantId ? 0 : 1) ||
      byText(b.validFrom ?? "", a.validFrom ?? "") ||
      byText(a.id, b.id),
  )[0];
}

export function resolvePrice(book: PricingBook, query: PriceQuery): PriceAnswer {
  for (const candidate of candidates(book, query)) {
    const entries = book.entries.filter((e) => e.priceListId === candidate.list.priceListId && applies(e, query) && validOn(e, query.asOf));
    const entry = entries.length > 0 ? chooseEntry(entries, query.quantity) : undefined;
    if (entry)
      return {
        unitPriceUsd: entry.priceUsd,
        source: candidate.source,
        priceListId: candidate.list.priceListId,
        priceListEntryId: entry.id,
      };
  }
  return { unitPriceUsd: query.fallbackUsd, source: "base", priceListId: null, priceListEntryId: null };
}

const dollars = (value: number | string) => toDecimal(value, "unitPrice");
const asNumber = (text: string) => Number(text);

/** A line's dollar unit price: a pack's fixed price, a pack priced by its units, or the unit price plus its options. */
export function priceLineUsd(
  book: PricingBook,
  pack: PackFacts | null,
  quantity: number,
  options: readonly OptionAdjustment[],
  query: PriceQuery,
): number {
  const q = quantity || 1;
  if (pack && pack.sellPriceUsd !== null && pack.sellPriceUsd !== undefined) return pack.sellPriceUsd;
  if (pack) {
    const unit = resolvePrice(book, { ...query, quantity: q * pack.unitsPerPack }).unitPriceUsd;
    const price = multiplyValues(dollars(unit), toDecimal(pack.unitsPerPack, "quantity"));
    return asNumber(unitsToText(roundToScale(price, 2), 2));
  }
  const unit = dollars(resolvePrice(book, { ...query, quantity: q }).unitPriceUsd);
  return asNumber(decimalToText(addValues(unit, sumValues(options.map((o) => dollars(o.priceAdjustmentUsd))))));
}

/** A line's whole-lira unit price at a rate. */
export function priceLineLira(
  book: PricingBook,
  pack: PackFacts | null,
  quantity: number,
  options: readonly OptionAdjustment[],
  query: PriceQuery,
  rate: string,
  variantPriceLbp?: number | null,
): number {
  const q = quantity || 1;
  const liraUnit = (x: number): bigint => {
    const answer = resolvePrice(book, { ...query, quantity: x });
    if (answer.source === "base" && variantPriceLbp !== null && variantPriceLbp !== undefined) return BigInt(Math.round(variantPriceLbp));
    return BigInt(usdToLira(numberToDecimal(answer.unitPriceUsd, "unitPrice"), rate));
  };
  if (pack && pack.sellPriceUsd !== null && pack.sellPriceUsd !== undefined)
    return Number(usdToLira(numberToDecimal(pack.sellPriceUsd, "unitPrice"), rate));
  if (pack) {
    const units = toDecimal(pack.unitsPerPack, "quantity");
    return Number(divideRounded(units.units * liraUnit(q * pack.unitsPerPack), pow10(units.scale)));
  }
  const adjustments = options.map((o) =>
    o.priceAdjustmentLbp !== null && o.priceAdjustmentLbp !== undefined && o.priceAdjustmentLbp !== ""
      ? wholeLira(o.priceAdjustmentLbp, "liraAmount")
      : BigInt(usdToLira(o.priceAdjustmentUsd, rate)),
  );
  return Number(adjustments.reduce((a, b) => a + b, liraUnit(q)));
}

export interface LineFacts {
  pack: PackFacts | null;
  quantity: number;
  options: readonly OptionAdjustment[];
  query: PriceQuery;
  variantPriceLbp?: number | null;
}

export interface BasketPricing {
  currency: Currency;
  rate: number;
}

/**
 * A basket line's unit prices. A dollar basket mirrors dollars at the rate
 * unrounded; a lira basket prices in lira and mirrors them down to the cent.
 * A pack line of a lira basket keeps the lira unit price it has (`fixedLira`).
 * The caller prices the line's whole quantity, and for a pack line being
 * re-priced passes its current dollar unit price as the pack's fixed price.
 */
export function priceLine(
  line: LineFacts,
  book: PricingBook,
  basket: BasketPricing,
  fixedLira?: number | null,
): { usd: number; lbp: number } {
  const rate = rateText(basket.rate);
  if (basket.currency !== "LBP") {
    const usd = priceLineUsd(book, line.pack, line.quantity, line.options, line.query);
    return { usd, lbp: asNumber(decimalToText(multiplyValues(dollars(usd), toDecimal(basket.rate, "exchangeRate")))) };
  }
  const lbp =
    line.pack && fixedLira !== null && fixedLira !== undefined
      ? fixedLira
      : priceLineLira(book, line.pack, line.quantity, line.options, line.query, rate, line.variantPriceLbp);
  return { usd: asNumber(liraToUsdFloor(String(lbp), rate)), lbp };
}

export interface RateLine {
  unitPriceUsd: number;
  unitPriceLbp?: number | null;
}

export interface RatedBasket<L extends RateLine> {
  priceCurrency: Currency;
  exchangeRateUsdToLbp: number | null;
  lines: L[];
}

/** A dollar basket taken to a new rate: every lira unit price re-mirrored. A lira basket keeps its rate. */
export function refreshRate<L extends RateLine, B extends RatedBasket<L>>(basket: B, newRate: number): B {
  if (basket.priceCurrency === "LBP" || basket.lines.length === 0) return basket;
  if (!(newRate > 0) || newRate === basket.exchangeRateUsdToLbp) return basket;
  const rate = toDecimal(newRate, "exchangeRate");
  return {
    ...basket,
    exchangeRateUsdToLbp: newRate,
    lines: basket.lines.map((line) => ({
      ...line,
      unitPriceLbp: asNumber(decimalToText(multiplyValues(dollars(line.unitPriceUsd), rate))),
    })),
  };
}

export interface BasketDeliveryFee {
  deliveryFeeUsd: number;
  deliveryFreeOverUsd: number | null;
  deliveryFeeLbp: number | null;
  deliveryFreeOverLbp: number | null;
}

function checkLiraFee(value: unknown): number | null {
  if (value === null || value === undefined) return null;
  if (typeof value !== "number" || !Number.isInteger(value) || value < 0) refuse("pricing.error.liraFee", { value: String(value) });
  return value;
}

/** A basket's delivery fee, checked; the fee is never below zero. */
export function basketDeliveryFee(fee: unknown, freeOver: unknown, lira: { fee?: unknown; freeOver?: unknown } = {}): BasketDeliveryFee {
  if (typeof fee !== "number" || !Number.isFinite(fee)) refuse("pricing.error.feeNotNumber", { value: String(fee) });
  const hasThreshold = freeOver !== null && freeOver !== undefined;
  if (hasThreshold && (typeof freeOver !== "number" || !Number.isFinite(freeOver)))
    refuse("pricing.error.thresholdNotNumber", { value: String(freeOver) });
  return {
    deliveryFeeUsd: Math.max(0, fee),
    deliveryFreeOverUsd: hasThreshold ? (freeOver as number) : null,
    deliveryFeeLbp: checkLiraFee(lira.fee),
    deliveryFreeOverLbp: checkLiraFee(lira.freeOver),
  };
}

export function setBasketDeliveryFee<B extends object>(
  basket: B,
  fee: unknown,
  freeOver: unknown,
  lira: { fee?: unknown; freeOver?: unknown } = {},
): B & BasketDeliveryFee {
  return { ...basket, ...basketDeliveryFee(fee, freeOver, lira) };
}
