// The count on a section tab, a hub card or a tile ("99+" above 99), in the
// tone its page gives it, and the same badge asking its count again and again
// (every minute unless said), only for a person who may see it. Nothing is
// drawn for no count.
import { useTranslation } from "react-i18next";
import { badgeText } from "../../../domain/kit/tiles/badge-count";
import { usePolledCount, type PolledCountOptions } from "../hubs/polled-count";
import "./tiles.css";

export type BadgeTone = "neutral" | "primary" | "success" | "warning" | "danger";

export function CountBadge({ count, tone = "neutral", label }: { count: number | null | undefined; tone?: BadgeTone; label?: string }) {
  const { t } = useTranslation("pos");
  const text = badgeText(count);
  if (text === null) return null;
  return (
    // "99+" reads the same way in Arabic.
    <span className={`kit-badge is-${tone}`} dir="ltr" aria-label={label ?? t("kitHubs.badge", { count: count ?? 0 })}>
      {text}
    </span>
  );
}

export function PolledBadge(props: PolledCountOptions & { tone?: BadgeTone; label?: string }) {
  const count = usePolledCount(props);
  return <CountBadge count={count} tone={props.tone} label={props.label} />;
}
