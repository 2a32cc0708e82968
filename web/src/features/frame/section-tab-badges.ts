// The counts the section tabs carry, each asked every minute and only of a
// person who may see its page: open stock shortfalls on the shortfalls tab,
// failed postings on the journal reconciliation tab (which also needs the
// accounting module).
import type { PermissionHolder } from "../../domain/account/permissions";
import { usePolledCount } from "../../platform/kit/hubs/polled-count";
import type { BadgeTone } from "../../platform/kit/tiles/polled-badge";
import { isNavVisible, type Gate, type ModuleCheck } from "../../platform/navigation/till-navigation";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";

export const SHORTFALLS_TAB = "/inventory/shortfalls";
export const POSTING_FAILURES_TAB = "/accounting/journal-reconciliation";

export const TAB_BADGE_GATES: Record<string, Gate> = {
  [SHORTFALLS_TAB]: { permission: "admin.inventory.view" },
  [POSTING_FAILURES_TAB]: { permission: "admin.accounting.view", module: "accounting" },
};

export const TAB_BADGE_COLOURS: Record<string, BadgeTone> = {
  [SHORTFALLS_TAB]: "warning",
  [POSTING_FAILURES_TAB]: "danger",
};

/** The tabs whose counts this person may see. */
export function polledTabs(user: PermissionHolder | null | undefined, moduleOn: ModuleCheck): string[] {
  return Object.entries(TAB_BADGE_GATES)
    .filter(([, gate]) => isNavVisible(gate, user, moduleOn))
    .map(([path]) => path);
}

/** The counts by tab path, polled while the back office is on screen. */
export function useTabBadges(
  active: boolean,
  user: PermissionHolder | null | undefined,
  moduleOn: ModuleCheck,
): Record<string, number | null> {
  const { server } = usePage();
  const allowed = new Set(active ? polledTabs(user, moduleOn) : []);
  const shortfalls = usePolledCount({
    queryKey: procedureKey("inventory.shortfalls.openCount"),
    fetch: async () => (await server.inventory.shortfalls.openCount.query()).count,
    enabled: allowed.has(SHORTFALLS_TAB),
  });
  const postingFailures = usePolledCount({
    queryKey: procedureKey("accounting.postingFailures.count"),
    fetch: async () => (await server.accounting.postingFailures.count.query()).count,
    enabled: allowed.has(POSTING_FAILURES_TAB),
  });
  return { [SHORTFALLS_TAB]: shortfalls, [POSTING_FAILURES_TAB]: postingFailures };
}
