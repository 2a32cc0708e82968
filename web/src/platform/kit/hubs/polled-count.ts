// A count a page keeps showing and asks again at a fixed pace (a tab badge):
// asked only while `enabled`, so a person who may not see it never sends
// the call; null until the first answer and while a call fails.
import { useQuery, type QueryKey } from "@tanstack/react-query";

export interface PolledCount {
  queryKey: QueryKey;
  ask(): Promise<{ count: number }>;
  enabled: boolean;
  everyMs: number;
}

export function usePolledCount({ queryKey, ask, enabled, everyMs }: PolledCount): number | null {
  const answer = useQuery({
    queryKey,
    queryFn: ask,
    enabled,
    refetchInterval: everyMs,
    staleTime: everyMs,
    retry: false,
  });
  return enabled && answer.data ? answer.data.count : null;
}
