// What the charts share apart from drawing: the five series colours that
// repeat, values read as numbers (a missing or unreadable value counts 0),
// and the weekday × hour grid of busy hours with its shades.

/** The chart colours, in order; the sixth series takes the first again. */
export const CHART_COLOURS = ["#3b5bdb", "#2b8a3e", "#e8590c", "#ae3ec9", "#0c8599"] as const;

export const seriesColour = (index: number): string => CHART_COLOURS[index % CHART_COLOURS.length]!;

/** A value of a dataset as a number to draw. */
export function chartNumber(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string" && value.trim() !== "") {
    const read = Number(value);
    return Number.isFinite(read) ? read : 0;
  }
  return 0;
}

/** One cell of the busy-hours grid: ISO weekday (1 Monday … 7 Sunday), hour 0–23. */
export interface HourCell {
  weekday: number;
  hour: number;
  value: number;
  /** The amount taken in that hour, already written out, when the page has one. */
  amount?: string;
}

export const HEAT_SHADES = 4;

export interface HeatGrid {
  /** Seven rows, Monday first, of 24 cells each. */
  rows: { weekday: number; cells: { hour: number; value: number; amount?: string; shade: number }[] }[];
  max: number;
}

/**
 * The week's grid: an hour with no sales is shade 0, the busiest hour the
 * darkest; the others in between by their share of the busiest. Cells outside
 * the week or the day are left out; a second cell for one hour replaces the first.
 */
export function heatGrid(cells: readonly HourCell[]): HeatGrid {
  const values = Array.from({ length: 7 }, () => Array.from({ length: 24 }, () => ({ value: 0, amount: undefined as string | undefined })));
  for (const cell of cells) {
    if (!Number.isInteger(cell.weekday) || cell.weekday < 1 || cell.weekday > 7) continue;
    if (!Number.isInteger(cell.hour) || cell.hour < 0 || cell.hour > 23) continue;
    const slot = values[cell.weekday - 1]![cell.hour]!;
    slot.value = Math.max(0, chartNumber(cell.value));
    slot.amount = cell.amount;
  }
  const max = Math.max(0, ...values.flat().map((slot) => slot.value));
  const shade = (value: number) => (value <= 0 || max <= 0 ? 0 : Math.max(1, Math.ceil((value / max) * HEAT_SHADES)));
  return {
    max,
    rows: values.map((hours, index) => ({
      weekday: index + 1,
      cells: hours.map((slot, hour) => ({ hour, value: slot.value, amount: slot.amount, shade: shade(slot.value) })),
    })),
  };
}
