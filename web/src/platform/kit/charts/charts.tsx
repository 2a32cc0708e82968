// The charts a page draws: line, bars, pie and sparkline. The charting
// library loads with the first chart a person opens, never with the first
// screen; until it is there the chart's place is held at its size, and a load
// that failed says so with "Try again". Right to left follows the language.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { languageInfo } from "../../../domain/lib/languages";
import { useLocale } from "../../i18n/locale-store";
import { lazyModule } from "../../shell/lazy";
import type { CartesianChartProps, PieChartProps, SparklineProps } from "./chart-types";
import "./charts.css";

export type { CartesianChartProps, ChartRow, ChartSeries, PieChartProps, PieSlice, SparklineProps } from "./chart-types";

type Drawings = typeof import("./chart-drawings");

let loadDrawings = lazyModule<Drawings>(() => import("./chart-drawings"));

/** For tests: the module the charts load instead of the library's. */
export function setChartLoader(load: () => Promise<Drawings>): void {
  loadDrawings = lazyModule(load);
}

type Loaded = { state: "loading" } | { state: "failed" } | { state: "ready"; drawings: Drawings };

function useDrawings(): { loaded: Loaded; retry(): void } {
  const [attempt, setAttempt] = useState(0);
  const [loaded, setLoaded] = useState<Loaded>({ state: "loading" });
  useEffect(() => {
    let current = true;
    loadDrawings().then(
      (drawings) => current && setLoaded({ state: "ready", drawings }),
      () => current && setLoaded({ state: "failed" }),
    );
    return () => {
      current = false;
    };
  }, [attempt]);
  const retry = useCallback(() => {
    setLoaded({ state: "loading" });
    setAttempt((n) => n + 1);
  }, []);
  return { loaded, retry };
}

function useRtl(): boolean {
  const locale = useLocale((state) => state.locale);
  return languageInfo(locale).rtl;
}

function ChartFrame({
  title,
  height,
  children,
}: {
  title: string;
  height: number;
  children: (drawings: Drawings, rtl: boolean) => ReactNode;
}) {
  const { t } = useTranslation("pos");
  const { loaded, retry } = useDrawings();
  const rtl = useRtl();
  return (
    <figure className="kit-chart" aria-label={title} style={{ minHeight: height }}>
      {loaded.state === "ready" ? (
        children(loaded.drawings, rtl)
      ) : loaded.state === "failed" ? (
        <div className="kit-chart-failed" role="alert">
          <span>{t("kit.charts.loadFailed")}</span>
          <button type="button" onClick={retry}>
            {t("kit.charts.tryAgain")}
          </button>
        </div>
      ) : (
        <div className="kit-chart-placeholder" style={{ height }} aria-busy="true" />
      )}
    </figure>
  );
}

function Empty({ height }: { height: number }) {
  const { t } = useTranslation("pos");
  return (
    <p className="kit-chart-empty" style={{ minHeight: height }}>
      {t("kit.charts.noRows")}
    </p>
  );
}

const HEIGHT = 240;

/** A line per series; a series marked `dashed` is the compared period. */
export function LineChart(props: CartesianChartProps) {
  const height = props.height ?? HEIGHT;
  if (props.rows.length === 0) return <Empty height={height} />;
  return (
    <ChartFrame title={props.title} height={height}>
      {(drawings, rtl) => <drawings.LineDrawing {...props} rtl={rtl} />}
    </ChartFrame>
  );
}

export function BarChart(props: CartesianChartProps) {
  const height = props.height ?? HEIGHT;
  if (props.rows.length === 0) return <Empty height={height} />;
  return (
    <ChartFrame title={props.title} height={height}>
      {(drawings, rtl) => <drawings.BarDrawing {...props} rtl={rtl} />}
    </ChartFrame>
  );
}

export function PieChart(props: PieChartProps) {
  const height = props.height ?? HEIGHT;
  if (props.slices.length === 0) return <Empty height={height} />;
  return (
    <ChartFrame title={props.title} height={height}>
      {(drawings, rtl) => <drawings.PieDrawing {...props} rtl={rtl} />}
    </ChartFrame>
  );
}

/** A small line without axes, beside a figure. */
export function Sparkline(props: SparklineProps) {
  return (
    <ChartFrame title={props.title} height={props.height ?? 32}>
      {(drawings, rtl) => <drawings.SparklineDrawing {...props} rtl={rtl} />}
    </ChartFrame>
  );
}
