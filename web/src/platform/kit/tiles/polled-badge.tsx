// A count on a tab or a tile that the server is asked for again and again
// (every minute unless said), only for a person who may see it; shown "99+"
// above 99 and not at all for none.
import { useQuery, type QueryKey } from "@tanstack/react-query";
import { badgeText } from "../../../domain/kit/tiles/badge-count";
import "./tiles.css";

export const BADGE_POLL_MS = 60_000;

export interface PolledCountOptions {
  queryKey: QueryKey;
  fetch(): Promise<number>;
  /** The person may see it (its permission, its module); no call is made otherwise. */
  enabled: boolean;
  intervalMs?: number;
}

/** The latest count, or null while unknown, not allowed, or after a failed poll with nothing before it. */
export function usePolledCount({ queryKey, fetch, enabled, intervalMs = BADGE_POLL_MS }: PolledCountOptions): number | null {
  const query = useQuery({
    queryKey,
    queryFn: fetch,
    enabled,
    refetchInterval: enabled ? intervalMs : false,
    refetchIntervalInBackground: false,
    retry: false,
  });
  return enabled ? (query.data ?? null) : null;
}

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
