// Serial numbers of serial-tracked goods, captured at payment: how many each
// variant needs, whether those typed are complete, and what is sent.
import { multiplyValues, sumValues, toDecimal, decimalToText, type Decimal } from "../../../../contract/rules/decimal";

export interface SerialCartItem {
  variantId: string;
  productName: string;
  quantity: number | string;
  packConfigId?: string | null;
  packUnitsPerPack?: number | null;
  serialTracked?: boolean;
}

export interface SerialLine {
  variantId: string;
  productName: string;
  units: number;
}

export type SerialProblem = "fractional" | "missing" | "repeated";

export const SERIAL_MAX_LENGTH = 100;

/** The serial-tracked variants of a cart, with the units sold of each, in order of first appearance. */
export function serialLinesOf(items: readonly SerialCartItem[]): SerialLine[] {
  const byVariant = new Map<string, { productName: string; units: Decimal[] }>();
  for (const item of items) {
    if (!item.serialTracked) continue;
    const perPack = item.packConfigId && item.packUnitsPerPack ? toDecimal(item.packUnitsPerPack, "quantity") : { units: 1n, scale: 0 };
    const units = multiplyValues(toDecimal(item.quantity, "quantity"), perPack);
    const line = byVariant.get(item.variantId) ?? { productName: item.productName, units: [] };
    line.units.push(units);
    byVariant.set(item.variantId, line);
  }
  return [...byVariant].map(([variantId, line]) => ({
    variantId,
    productName: line.productName,
    units: Number(decimalToText(sumValues(line.units))),
  }));
}

export function normaliseSerial(text: string): string {
  return text.trim().replace(/\s+/g, " ").toUpperCase();
}

function firstSerials(line: SerialLine, typed: readonly string[] | undefined): string[] {
  return (typed ?? []).slice(0, Math.max(0, Math.floor(line.units))).map(normaliseSerial);
}

/** Each variant's problem, or null when its serials are complete. */
export function checkSerials(
  lines: readonly SerialLine[],
  typed: Readonly<Record<string, readonly string[]>>,
): Record<string, SerialProblem | null> {
  const out: Record<string, SerialProblem | null> = {};
  for (const line of lines) {
    const serials = firstSerials(line, typed[line.variantId]);
    const given = serials.filter((s) => s !== "");
    if (!Number.isInteger(line.units)) out[line.variantId] = "fractional";
    else if (given.length < line.units) out[line.variantId] = "missing";
    else if (new Set(given).size < given.length) out[line.variantId] = "repeated";
    else out[line.variantId] = null;
  }
  return out;
}

export function serialsComplete(lines: readonly SerialLine[], typed: Readonly<Record<string, readonly string[]>>): boolean {
  return Object.values(checkSerials(lines, typed)).every((problem) => problem === null);
}

/** The serials sent with a payment: per variant, the first units' serials, normalised, empty ones dropped. */
export function serialsForRequest(
  lines: readonly SerialLine[],
  typed: Readonly<Record<string, readonly string[]>>,
): { variantId: string; serials: string[] }[] {
  return lines.map((line) => ({ variantId: line.variantId, serials: firstSerials(line, typed[line.variantId]).filter((s) => s !== "") }));
}

/** A returned line, with what of it comes back now. */
export interface ReturnSerialLine {
  variantId: string;
  productName: string;
  /** Bought, and what may still come back, of the sale's line. */
  quantity: number | string;
  remaining: number | string;
  returning: number | string;
  packConfigId?: string | null;
  packUnitsPerPack?: number | null;
}

/** Which of a variant's sold serials came back: `count` units return, `maxTicks` may be ticked. */
export interface ReturnSerialQuestion {
  variantId: string;
  productName: string;
  count: number;
  serials: string[];
  maxTicks: number;
  /** Every unit sold had its serial recorded, so exactly `maxTicks` must be ticked. */
  exact: boolean;
}

function unitsOf(quantity: number | string, line: Pick<ReturnSerialLine, "packConfigId" | "packUnitsPerPack">): Decimal {
  const perPack = line.packConfigId && line.packUnitsPerPack ? toDecimal(line.packUnitsPerPack, "quantity") : { units: 1n, scale: 0 };
  return multiplyValues(toDecimal(quantity, "quantity"), perPack);
}

/**
 * The serial questions of a return, one per variant coming back with serials
 * sold, in order of first appearance. Nothing is asked when every unit that
 * could come back does, since then all its serials come back with it.
 */
export function returnSerialQuestions(
  lines: readonly ReturnSerialLine[],
  sold: readonly { variantId: string; serial: string }[],
): ReturnSerialQuestion[] {
  const byVariant = new Map<string, { productName: string; bought: Decimal[]; remaining: Decimal[]; returning: Decimal[] }>();
  for (const line of lines) {
    const group = byVariant.get(line.variantId) ?? { productName: line.productName, bought: [], remaining: [], returning: [] };
    group.bought.push(unitsOf(line.quantity, line));
    group.remaining.push(unitsOf(line.remaining, line));
    group.returning.push(unitsOf(line.returning, line));
    byVariant.set(line.variantId, group);
  }
  const questions: ReturnSerialQuestion[] = [];
  for (const [variantId, group] of byVariant) {
    const units = Number(decimalToText(sumValues(group.returning)));
    if (units <= 0) continue;
    const serials = sold.filter((entry) => entry.variantId === variantId).map((entry) => entry.serial);
    if (serials.length === 0) continue;
    const couldReturn = Math.max(serials.length, Number(decimalToText(sumValues(group.remaining))));
    if (units >= couldReturn) continue;
    const count = Math.ceil(units);
    const exact = serials.length >= Number(decimalToText(sumValues(group.bought)));
    questions.push({ variantId, productName: group.productName, count, serials, maxTicks: Math.min(count, serials.length), exact });
  }
  return questions;
}

/** The ticks answer every question: known serials, none twice, no more than allowed, and all of them where exact. */
export function returnSerialsComplete(
  questions: readonly ReturnSerialQuestion[],
  ticked: Readonly<Record<string, readonly string[]>>,
): boolean {
  return questions.every((question) => {
    const chosen = ticked[question.variantId] ?? [];
    if (new Set(chosen).size !== chosen.length || chosen.some((serial) => !question.serials.includes(serial))) return false;
    return question.exact ? chosen.length === question.maxTicks : chosen.length <= question.maxTicks;
  });
}

/** The serials sent with the return, in the order of the questions; empty when none was ticked. */
export function returnSerialsForRequest(
  questions: readonly ReturnSerialQuestion[],
  ticked: Readonly<Record<string, readonly string[]>>,
): { variantId: string; serial: string }[] {
  return questions.flatMap((question) => (ticked[question.variantId] ?? []).map((serial) => ({ variantId: question.variantId, serial })));
}
