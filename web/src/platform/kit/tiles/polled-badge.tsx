// A count on a tab or a tile that the server is asked for again and again
// (every minute unless said), only for a person who may see it; shown "99+"
// above 99 and not at all for none.
import { badgeText } from "../../../domain/kit/tiles/badge-count";
import { usePolledCount, type PolledCountOptions } from "../hubs/polled-count";
import "./tiles.css";

export type BadgeTone = "neutral" | "warning" | "danger";

export function CountBadge({ count, tone = "neutral", label }: { count: number | null | undefined; tone?: BadgeTone; label?: string }) {
  const text = badgeText(count);
  if (text === null) return null;
  return (
    <span className={`kit-badge is-${tone}`} aria-label={label}>
      {text}
    </span>
  );
}

export function PolledBadge(props: PolledCountOptions & { tone?: BadgeTone; label?: string }) {
  const count = usePolledCount(props);
  return <CountBadge count={count} tone={props.tone} label={props.label} />;
}
