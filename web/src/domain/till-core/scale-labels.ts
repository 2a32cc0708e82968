// In-store scale labels: 13-digit codes whose prefix (20 to 29) says the
// format, holding an item code and a weight or a price.
import { isValidGtin } from "../../../../contract/rules/gs1";
import { divideRounded, toCents } from "../../../../contract/rules/decimal";

export interface ScaleLabelFormat {
  prefixes: string[];
  itemCodeDigits: number;
  kind: "weight" | "price";
  valueCheckDigit: boolean;
}

export const DEFAULT_SCALE_LABEL_FORMAT: ScaleLabelFormat = {
  prefixes: ["20", "21", "22", "23", "24", "25", "26", "27", "28", "29"],
  itemCodeDigits: 5,
  kind: "weight",
  valueCheckDigit: false,
};

export interface ScaleLabel {
  itemCode: string;
  kind: "weight" | "price";
  /** Kilograms with three decimals, or dollars with two. */
  value: string;
}

/** The digits left for the weight or price. */
export function valueDigits(format: ScaleLabelFormat): number {
  return 13 - 2 - format.itemCodeDigits - (format.valueCheckDigit ? 1 : 0) - 1;
}

/** Why the settings refuse a list of formats, as a dictionary key, or null. */
export function scaleLabelFormatsProblem(formats: readonly ScaleLabelFormat[]): string | null {
  const owner = new Set<string>();
  for (const format of formats) {
    for (const prefix of format.prefixes) {
      if (!/^2\d$/.test(prefix)) return "scan.scaleLabel.prefix";
      if (owner.has(prefix)) return "scan.scaleLabel.prefixTwice";
      owner.add(prefix);
    }
    if (valueDigits(format) < 4) return "scan.scaleLabel.tooFewDigits";
  }
  return null;
}

function withPoint(digits: string, decimals: number): string {
  const padded = digits.padStart(decimals + 1, "0");
  const whole = padded.slice(0, padded.length - decimals).replace(/^0+(?=\d)/, "");
  return `${whole}.${padded.slice(padded.length - decimals)}`;
}

export function readScaleLabel(code: string, formats: readonly ScaleLabelFormat[] = [DEFAULT_SCALE_LABEL_FORMAT]): ScaleLabel | null {
  if (!/^\d{13}$/.test(code) || !isValidGtin(code)) return null;
  const format = formats.find((f) => f.prefixes.includes(code.slice(0, 2)));
  if (!format) return null;
  const itemCode = code.slice(2, 2 + format.itemCodeDigits);
  const from = 2 + format.itemCodeDigits + (format.valueCheckDigit ? 1 : 0);
  const digits = code.slice(from, from + valueDigits(format));
  if (/^0+$/.test(itemCode) || /^0+$/.test(digits)) return null;
  return { itemCode, kind: format.kind, value: withPoint(digits, format.kind === "weight" ? 3 : 2) };
}

/** The weight a price label stands for at a unit price, in thousandths; null when it is not above zero. */
export function weightFromPrice(price: string, unitPrice: number | string): string | null {
  const priceCents = toCents(price, "amount");
  const unitCents = toCents(typeof unitPrice === "number" ? String(unitPrice) : unitPrice, "unitPrice");
  if (unitCents <= 0n) return null;
  const thousandths = divideRounded(priceCents * 1000n, unitCents);
  if (thousandths <= 0n) return null;
  return withPoint(thousandths.toString(), 3);
}

/** An item code matches a PLU when both, without leading zeros, are equal and not empty. */
export function pluMatches(itemCode: string, plu: string | null | undefined): boolean {
  const a = itemCode.replace(/^0+/, "");
  return a !== "" && a === (plu ?? "").replace(/^0+/, "");
}

/** The refusal of a price label in a shop that prices in lira; screens tell it by its key. */
export const LIRA_SHOP_PRICE_LABEL = "scan.scaleLabel.liraShop";
