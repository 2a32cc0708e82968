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
