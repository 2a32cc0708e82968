// The margins within which two back-office figures count as the same. Each
// rule names whether a difference of exactly the margin is still inside it:
// an entry is balanced only below 0.001, while a settlement within 0.005 is
// settled at 0.005 itself. Differences are exact decimals, never floats.
import { type Decimal, absValue, compareValues, multiplyValues, parseDecimal, subtractValues } from "../../../../contract/rules/decimal";

export interface Tolerance {
  readonly margin: Decimal;
  /** Whether a difference of exactly the margin is within it. */
  readonly inclusive: boolean;
}

function margin(text: string, inclusive: boolean): Tolerance {
  return { margin: parseDecimal(text, "amount"), inclusive };
}

export const TOLERANCE = {
  /** Debits against credits of a journal entry: balanced below it. */
  journalBalance: margin("0.001", false),
  /** Allocations, tenders against a total, the credit panel, GRNI, settle status: settled within it. */
  settlement: margin("0.005", true),
  /** A typed paper total against the computed one: a match below it. */
  paperCheck: margin("0.01", false),
  /** A count's variance: muted up to it. */
  countVariance: margin("0.00005", true),
  /** A change against the comparison, in percent: neutral below it. */
  analyticsNeutral: margin("0.05", false),
  /** Units per pack when a pack is found again by its size. */
  packMatch: margin("0.000001", true),
} as const satisfies Record<string, Tolerance>;

export type Side = "below" | "within" | "above";

/** Where a difference falls against ±margin. */
export function sideOf(difference: Decimal, tolerance: Tolerance): Side {
  if (isWithin(difference, tolerance)) return "within";
  return difference.units < 0n ? "below" : "above";
}

export function isWithin(difference: Decimal, tolerance: Tolerance): boolean {
  const order = compareValues(absValue(difference), tolerance.margin);
  return tolerance.inclusive ? order <= 0 : order < 0;
}

/** Whether a and b are the same within the tolerance. */
export function sameWithin(a: Decimal, b: Decimal, tolerance: Tolerance): boolean {
  return isWithin(subtractValues(a, b), tolerance);
}

export type VarianceTone = "destructive" | "muted" | "warning";

/** A count's variance: at or below minus the margin a shortfall, up to the margin muted, above it a surplus. */
export function varianceTone(variance: Decimal): VarianceTone {
  const { margin: m } = TOLERANCE.countVariance;
  if (compareValues(variance, { units: -m.units, scale: m.scale }) <= 0) return "destructive";
  return compareValues(variance, m) <= 0 ? "muted" : "warning";
}

/**
 * Whether the change from previous to current, in percent, is too small to
 * call good or bad; null when there is nothing to compare with. Compared as
 * |current − previous| × 100 against the margin × |previous|, so no quotient
 * is ever rounded.
 */
export function isNeutralChange(current: Decimal, previous: Decimal | null): boolean | null {
  if (previous === null || previous.units === 0n) return null;
  const change = multiplyValues(absValue(subtractValues(current, previous)), { units: 100n, scale: 0 });
  return compareValues(change, multiplyValues(TOLERANCE.analyticsNeutral.margin, absValue(previous))) < 0;
}
