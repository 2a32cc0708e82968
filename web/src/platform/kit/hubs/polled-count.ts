// A count a page keeps showing and asks again at a fixed pace (a tab or tile
// badge): asked only while `enabled`, so a person who may not see it never
// sends the call; null until the first answer, and while a call fails with
// nothing answered before it.
import { useQuery, type QueryKey } from "@tanstack/react-query";

export const BADGE_POLL_MS = 60_000;

export interface PolledCountOptions {
  queryKey: QueryKey;
  fetch(): Promise<number>;
  /** The person may see it (its permission, its module); no call is made otherwise. */
  enabled: boolean;
  intervalMs?: number;
}

export function usePolledCount({ queryKey, fetch, enabled, intervalMs = BADGE_POLL_MS }: PolledCountOptions): number | null {
  const query = useQuery({
    queryKey,
    queryFn: fetch,
    enabled,
    refetchInterval: enabled ? intervalMs : false,
    refetchIntervalInBackground: false,
    // A page that mounts again within the pace reads the last answer rather than asking at once.
    staleTime: intervalMs,
    retry: false,
  });
  return enabled ? (query.data ?? null) : null;
}
