// A figure with its title, the way it moved (an arrow up, down or flat) and a
// line that says what it is compared with.
import { ArrowDown, ArrowUp, Minus } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import "./tiles.css";

export type Trend = "up" | "down" | "flat";

export interface MetricTileProps {
  title: string;
  value: ReactNode;
  trend?: Trend | null;
  /** Whether up is good news (sales) or bad (refunds); colours the arrow. */
  upIsGood?: boolean;
  description?: ReactNode;
}

const ARROWS = { up: ArrowUp, down: ArrowDown, flat: Minus } as const;

function trendTone(trend: Trend, upIsGood: boolean): "good" | "bad" | "neutral" {
  if (trend === "flat") return "neutral";
  return (trend === "up") === upIsGood ? "good" : "bad";
}

export function MetricTile({ title, value, trend, upIsGood = true, description }: MetricTileProps) {
  const { t } = useTranslation("pos");
  const Arrow = trend ? ARROWS[trend] : null;
  return (
    <section className="kit-tile kit-metric">
      <h3 className="kit-tile-title">{title}</h3>
      <p className="kit-metric-value">
        <bdi>{value}</bdi>
        {Arrow && trend ? (
          <span className={`kit-metric-trend is-${trendTone(trend, upIsGood)}`} role="img" aria-label={t(`kit.tiles.trend.${trend}`)}>
            <Arrow size={18} aria-hidden="true" />
          </span>
        ) : null}
      </p>
      {description ? <p className="kit-tile-description">{description}</p> : null}
    </section>
  );
}
