// The charts as the charting library draws them: line (a compared period
// dashed), bars, pie and sparkline, in the kit's five colours. This module is
// loaded on first use only; pages reach it through charts.tsx.
import {
  Bar,
  BarChart as Bars,
  CartesianGrid,
  Cell,
  Legend,
  Line,
  LineChart as Lines,
  Pie,
  PieChart as Pies,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from "recharts";
import { chartNumber, seriesColour } from "../../../domain/kit/charts/chart-data";
import type { CartesianChartProps, ChartDirection, ChartRow, PieChartProps, SparklineProps } from "./chart-types";

const plain = (value: number) => String(value);

/** The rows with every series' value read as a number (a missing one is 0). */
function drawnRows(props: CartesianChartProps): ChartRow[] {
  return props.rows.map((row) => {
    const drawn: ChartRow = { ...row };
    for (const series of props.series) drawn[series.key] = chartNumber(row[series.key]);
    return drawn;
  });
}

// A first size before the container measures itself, so the chart draws at once.
const FIRST_SIZE = { width: 640, height: 240 };

function axes(props: CartesianChartProps & ChartDirection) {
  const format = props.formatValue ?? plain;
  return [
    <CartesianGrid key="grid" strokeDasharray="3 3" vertical={false} />,
    <XAxis
      key="x"
      dataKey={props.x}
      reversed={props.rtl}
      tickFormatter={props.formatX ? (value: unknown) => props.formatX!(value) : undefined}
    />,
    <YAxis key="y" orientation={props.rtl ? "right" : "left"} tickFormatter={(value: number) => format(value)} width={80} />,
    <Tooltip
      key="tip"
      formatter={(value) => format(chartNumber(value))}
      labelFormatter={props.formatX ? (label: unknown) => props.formatX!(label) : undefined}
    />,
    // The series in the page's order, not by name.
    props.series.length > 1 ? <Legend key="legend" itemSorter={null} /> : null,
  ];
}

export function LineDrawing(props: CartesianChartProps & ChartDirection) {
  return (
    <ResponsiveContainer width="100%" height={props.height ?? FIRST_SIZE.height} initialDimension={FIRST_SIZE}>
      <Lines data={drawnRows(props)} accessibilityLayer title={props.title}>
        {axes(props)}
        {props.series.map((series, index) => (
          <Line
            key={series.key}
            type="monotone"
            dataKey={series.key}
            name={series.label}
            stroke={seriesColour(index)}
            strokeWidth={2}
            strokeDasharray={series.dashed ? "6 4" : undefined}
            dot={false}
            isAnimationActive={false}
          />
        ))}
      </Lines>
    </ResponsiveContainer>
  );
}

export function BarDrawing(props: CartesianChartProps & ChartDirection) {
  return (
    <ResponsiveContainer width="100%" height={props.height ?? FIRST_SIZE.height} initialDimension={FIRST_SIZE}>
      <Bars data={drawnRows(props)} accessibilityLayer title={props.title}>
        {axes(props)}
        {props.series.map((series, index) => (
          <Bar key={series.key} dataKey={series.key} name={series.label} fill={seriesColour(index)} isAnimationActive={false} />
        ))}
      </Bars>
    </ResponsiveContainer>
  );
}

export function PieDrawing(props: PieChartProps & ChartDirection) {
  const format = props.formatValue ?? plain;
  const data = props.slices.map((slice) => ({ label: slice.label, value: chartNumber(slice.value) }));
  return (
    <ResponsiveContainer width="100%" height={props.height ?? FIRST_SIZE.height} initialDimension={FIRST_SIZE}>
      <Pies title={props.title}>
        <Pie data={data} dataKey="value" nameKey="label" outerRadius="80%" isAnimationActive={false}>
          {data.map((slice, index) => (
            <Cell key={slice.label} fill={seriesColour(index)} />
          ))}
        </Pie>
        <Tooltip formatter={(value) => format(chartNumber(value))} />
        <Legend itemSorter={null} />
      </Pies>
    </ResponsiveContainer>
  );
}

export function SparklineDrawing(props: SparklineProps & ChartDirection) {
  const width = props.width ?? 120;
  const height = props.height ?? 32;
  const data = props.values.map((value, index) => ({ index, value: chartNumber(value) }));
  return (
    <Lines width={width} height={height} data={data} title={props.title} margin={{ top: 2, right: 2, bottom: 2, left: 2 }}>
      <XAxis dataKey="index" hide reversed={props.rtl} />
      <YAxis hide domain={["dataMin", "dataMax"]} />
      <Line type="monotone" dataKey="value" stroke={seriesColour(0)} strokeWidth={1.5} dot={false} isAnimationActive={false} />
    </Lines>
  );
}
