// What a page hands a chart: its rows, the column along the bottom, the
// series drawn from the other columns, and the page's formatters for the
// values and the labels. The charts themselves load on first use.

export type ChartRow = Record<string, unknown>;

export interface ChartSeries {
  /** The column of the rows this series draws. */
  key: string;
  label: string;
  /** A compared period's series, drawn dashed. */
  dashed?: boolean;
}

export interface CartesianChartProps {
  rows: readonly ChartRow[];
  /** The column along the bottom axis. */
  x: string;
  series: readonly ChartSeries[];
  /** A value on the side axis and in the tooltip (the page's money or number formatter). */
  formatValue?: (value: number) => string;
  /** A label of the bottom axis. */
  formatX?: (value: unknown) => string;
  height?: number;
  /** What the chart shows, for a screen reader. */
  title: string;
}

export interface PieSlice {
  label: string;
  value: number;
}

export interface PieChartProps {
  slices: readonly PieSlice[];
  formatValue?: (value: number) => string;
  height?: number;
  title: string;
}

export interface SparklineProps {
  values: readonly number[];
  width?: number;
  height?: number;
  title: string;
}

/** Where the drawing reads from: right to left mirrors the time axis and moves the value axis to the right. */
export interface ChartDirection {
  rtl: boolean;
}
