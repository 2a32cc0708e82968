// The rows a printable report is made of, and the small pieces the report
// builders share: a labelled value, a subtotal, a separator, table cells,
// amounts shown as "less", counts in parentheses. Every amount is exact
// decimal text until it is formatted.
import type { Translate } from "../../../../contract/rules/errors";
import type { DrawerRow } from "./drawer";
import { type Decimal, ZERO, decimalToText, roundToScale, toDecimal, trimZeros, unitsToText } from "../../../../contract/rules/decimal";

export interface TableCell {
  text: string;
  align: "left" | "center" | "right";
  bold: boolean;
}

export type ReportRow =
  | { type: "labelValue"; label: string; value: string; bold?: boolean }
  | { type: "separator" }
  | { type: "subtotal"; label: string; value: string }
  | { type: "tableHeader"; columns: string[] }
  | { type: "table"; cells: TableCell[] };

export interface ReportSection {
  title: string;
  rows: ReportRow[];
}

/** How a row stands out on screen: green, or in the destructive colour. The paper knows no tones. */
export type RowTone = "positive" | "destructive";

/** A row as a screen draws it, with its tone. */
export type ScreenRow = ReportRow & { tone?: RowTone };

export interface ScreenSection {
  title: string;
  rows: ScreenRow[];
}

export const toned = (row: ReportRow, tone: RowTone): ScreenRow => ({ ...row, tone });

export interface ReportPayload {
  title: string;
  headerLines: string[];
  sections: ReportSection[];
  footerLines: string[];
}

export interface ReportFormat {
  t: Translate;
  /** Dollars from decimal text. */
  usd(amount: string): string;
  /** An amount in a currency from decimal text (lira without decimals). */
  money(amount: string, currency: string): string;
  count(value: number): string;
  dateTime(value: string | number | Date): string;
  /** The interface is in Arabic: names read in Arabic where they have one. */
  arabic: boolean;
}

export type Money = number | string | null | undefined;

export const dec = (value: Money): Decimal => (value === null || value === undefined || value === "" ? ZERO : toDecimal(value, "amount"));
export const text = (value: Money) => decimalToText(dec(value));
export const isZero = (value: Money) => dec(value).units === 0n;
export const above0 = (value: Money) => dec(value).units > 0n;
export const present = (value: Money) => value !== null && value !== undefined && value !== "";

export const line = (label: string, value: string, bold = false): ReportRow =>
  bold ? { type: "labelValue", label, value, bold } : { type: "labelValue", label, value };
export const subtotal = (label: string, value: string): ReportRow => ({ type: "subtotal", label, value });
export const SEPARATOR: ReportRow = { type: "separator" };
export const withCount = (label: string, count: number, fmt: ReportFormat) => `${label} (${fmt.count(count)})`;
export const less = (amount: Money, fmt: ReportFormat) => `-${fmt.usd(text(amount))}`;
export const cell = (value: string, align: TableCell["align"] = "left", bold = false): TableCell => ({ text: value, align, bold });
export const nonNull = <T>(value: T | null): value is T => value !== null;
export const labelled = (label: string, value: string) => `${label}: ${value}`;

/** A quantity rounded to four decimals. */
export function quantityText(value: Money): string {
  return trimZeros(unitsToText(roundToScale(dec(value), 4), 4));
}

/** A drawer row under its label of the `shift` texts, its sign before the formatted amount. */
export const drawerLine = (row: DrawerRow, value: string, fmt: ReportFormat, label = fmt.t(`shift.${row.key}`)) =>
  line(label, `${row.sign}${value}`);
