// The lists of the till's quick count and quick waste: how a scanned product
// joins them, how typed and stepped quantities are kept, what refuses a
// submission, and how waste is recorded entry by entry so that a failure
// leaves exactly the unrecorded entries on the list. Quantities stay decimal
// text throughout; the screens only show and send them.
import {
  type Decimal,
  addValues,
  parseDecimal,
  roundToScale,
  signOf,
  subtractValues,
  sumValues,
  trimZeros,
  unitsToText,
} from "../../../../contract/rules/decimal";
import { MAX_QUANTITY_DECIMALS, cleanQuantityText } from "./quantity";

/** What the product lookup field hands over. */
export interface PickedProduct {
  variantId: string;
  sku: string;
  productName: string;
}

export interface CountEntry extends PickedProduct {
  /** The books' stock at the location; null when it could not be read. */
  systemQty: string | null;
  /** As kept from the field: "" while the field is empty. */
  countedQty: string;
}

export const WASTE_REASONS = ["expired", "damaged", "production_loss", "quality_reject", "spillage", "other"] as const;
export type WasteReason = (typeof WASTE_REASONS)[number];

export interface WasteEntry extends PickedProduct {
  quantity: string;
  reason: WasteReason;
  notes: string;
}

/** Typed quantity text as the field keeps it: either decimal mark, Arabic digits, at most four decimals. */
export function typedStockQuantity(text: string): string {
  return cleanQuantityText(text, MAX_QUANTITY_DECIMALS);
}

/** The value of kept quantity text; null while there is none ("" or a lone point). */
export function stockQuantityValue(text: string): Decimal | null {
  const body = text.endsWith(".") ? text.slice(0, -1) : text;
  if (!/^\d*(\.\d+)?$/.test(body) || body === "" || body === ".") return null;
  return parseDecimal(body, "quantity");
}

/** A quantity as the lists show it: without trailing zeros. */
export function shownStockQuantity(value: Decimal): string {
  return trimZeros(unitsToText(roundToScale(value, MAX_QUANTITY_DECIMALS), MAX_QUANTITY_DECIMALS));
}

function stepped(text: string, delta: 1 | -1): Decimal {
  const value = stockQuantityValue(text) ?? parseDecimal("0", "quantity");
  return addValues(value, { units: BigInt(delta), scale: 0 });
}

/** A count after "−" or "+": never below zero, an empty field counting as zero. */
export function stepCount(text: string, delta: 1 | -1): string {
  const next = stepped(text, delta);
  return signOf(next) < 0 ? "0" : shownStockQuantity(next);
}

/** A waste quantity after "−" or "+": a step that would reach zero or less leaves it as it was. */
export function stepWaste(text: string, delta: 1 | -1): string {
  const next = stepped(text, delta);
  return signOf(next) <= 0 ? text : shownStockQuantity(next);
}

/**
 * The count list once a product is scanned: a listed product is counted one
 * more, a new one joins at 1 with the stock read for it. The merge is done
 * here rather than before the stock is read, so two scans whose reads
 * overlap still make one entry.
 */
export function addToCount(entries: readonly CountEntry[], product: PickedProduct, systemQty: string | null): CountEntry[] {
  const at = entries.findIndex((entry) => entry.variantId === product.variantId);
  if (at < 0) return [...entries, { ...product, systemQty, countedQty: "1" }];
  return entries.map((entry, i) => (i === at ? { ...entry, countedQty: stepCount(entry.countedQty, 1) } : entry));
}

export function isCounted(entries: readonly CountEntry[], variantId: string): boolean {
  return entries.some((entry) => entry.variantId === variantId);
}

export type Tone = "warning" | "destructive";

/** Counted less the books, signed ("+2", "-0.5"); null when either is unknown or they agree. */
export function countDifference(entry: CountEntry): { text: string; tone: Tone } | null {
  const counted = stockQuantityValue(entry.countedQty);
  if (counted === null || entry.systemQty === null) return null;
  return signedDifference(subtractValues(counted, parseDecimal(entry.systemQty, "quantity")));
}

function signedDifference(value: Decimal): { text: string; tone: Tone } | null {
  const sign = signOf(value);
  if (sign === 0) return null;
  const text = sign > 0 ? `+${shownStockQuantity(value)}` : `-${shownStockQuantity({ units: -value.units, scale: value.scale })}`;
  return { text, tone: sign > 0 ? "warning" : "destructive" };
}

export type CountSubmission =
  { kind: "refuse"; missing: string[] } | { kind: "send"; items: { variantId: string; countedQuantity: string }[] };

/** What "Submit Count" does: refused, naming each entry whose field is empty, or every entry in one request. */
export function countSubmission(entries: readonly CountEntry[]): CountSubmission {
  const missing = entries.filter((entry) => stockQuantityValue(entry.countedQty) === null).map((entry) => entry.variantId);
  if (missing.length > 0) return { kind: "refuse", missing };
  return {
    kind: "send",
    items: entries.map((entry) => ({
      variantId: entry.variantId,
      countedQuantity: shownStockQuantity(stockQuantityValue(entry.countedQty)!),
    })),
  };
}

/** The sum of a past count's variances, as `countDifference` signs it. */
export function countVarianceSum(items: readonly { variance: number | string }[]): { text: string; tone: Tone } | null {
  return signedDifference(sumValues(items.map((item) => parseDecimal(String(item.variance), "quantity"))));
}

/** Who made a past count: the signed-in user reads as "You", anyone else by the start of their id. */
export function countCreator(createdBy: string, userId: string | null): { kind: "you" } | { kind: "other"; id: string } {
  return createdBy === userId ? { kind: "you" } : { kind: "other", id: createdBy.slice(0, 8) };
}

/** The waste list once a product is scanned: a listed product one more, a new one at 1, damaged, without notes. */
export function addToWaste(entries: readonly WasteEntry[], product: PickedProduct): WasteEntry[] {
  const at = entries.findIndex((entry) => entry.variantId === product.variantId);
  if (at < 0) return [...entries, { ...product, quantity: "1", reason: "damaged", notes: "" }];
  return entries.map((entry, i) => (i === at ? { ...entry, quantity: stepCount(entry.quantity, 1) } : entry));
}

/** The header of the waste list: how many entries, and their quantities summed. */
export function wasteTotals(entries: readonly WasteEntry[]): { items: number; quantity: string } {
  const values = entries.map((entry) => stockQuantityValue(entry.quantity)).filter((value): value is Decimal => value !== null);
  return { items: entries.length, quantity: shownStockQuantity(sumValues(values)) };
}

/** The entries whose quantity is not above zero; "Submit Waste" sends nothing while there are any. */
export function wasteProblems(entries: readonly WasteEntry[]): string[] {
  return entries
    .filter((entry) => {
      const value = stockQuantityValue(entry.quantity);
      return value === null || signOf(value) <= 0;
    })
    .map((entry) => entry.variantId);
}

export interface WasteRequest {
  variantId: string;
  quantity: string;
  reason: WasteReason;
  notes?: string;
  locationId: string;
}

export function wasteRequest(entry: WasteEntry, locationId: string): WasteRequest {
  const notes = entry.notes.trim();
  const quantity = shownStockQuantity(stockQuantityValue(entry.quantity)!);
  return { variantId: entry.variantId, quantity, reason: entry.reason, ...(notes ? { notes } : {}), locationId };
}

export interface WasteRun {
  /** The entries not recorded, in their order. */
  remaining: WasteEntry[];
  recorded: number;
  total: number;
  /** The first failure's message; null when none failed or it had none. */
  firstFailure: string | null;
}

/**
 * Records the entries one at a time, in order. Each recorded entry is
 * reported at once so the screen drops it then, not when the run ends: a run
 * cut short must not leave recorded waste on the list to be sent twice.
 */
export async function recordWaste(
  entries: readonly WasteEntry[],
  locationId: string,
  send: (request: WasteRequest) => Promise<unknown>,
  onRecorded: (variantId: string) => void = () => {},
): Promise<WasteRun> {
  if (wasteProblems(entries).length > 0) throw new RangeError("waste is recorded only once every quantity is above zero");
  const remaining: WasteEntry[] = [];
  let firstFailure: string | null | undefined;
  for (const entry of entries) {
    let recorded = false;
    try {
      await send(wasteRequest(entry, locationId));
      recorded = true;
    } catch (error) {
      remaining.push(entry);
      if (firstFailure === undefined) firstFailure = failureMessage(error);
    }
    // Outside the try: a fault of the screen's callback must not count recorded waste as unrecorded.
    if (recorded) onRecorded(entry.variantId);
  }
  return { remaining, recorded: entries.length - remaining.length, total: entries.length, firstFailure: firstFailure ?? null };
}

function failureMessage(error: unknown): string | null {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message.trim() === "" ? null : message;
}

export type WasteOutcome =
  | { kind: "all" }
  | { kind: "none"; message: string | null }
  | { kind: "some"; recorded: number; total: number; items: string; message: string | null };

/** The message a run ends with; the waste lists are read again unless nothing was recorded. */
export function wasteOutcome(run: WasteRun): WasteOutcome {
  if (run.remaining.length === 0) return { kind: "all" };
  if (run.recorded === 0) return { kind: "none", message: run.firstFailure };
  const items = run.remaining.map((entry) => entry.productName).join(", ");
  return { kind: "some", recorded: run.recorded, total: run.total, items, message: run.firstFailure };
}
