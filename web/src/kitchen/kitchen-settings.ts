// The kitchen screen's settings (`restaurant.kds.displayEnabled`) and what
// follows from them: whether the screen is out of use, and whether the
// kitchen can be told at all from this till. Read at most once a minute and
// never retried: a till that cannot read them counts the screen as in use,
// the safer guess for a kitchen that may be watching it.
import { useQuery } from "@tanstack/react-query";
import type { KitchenDisplaySettings } from "../../../contract/server";
import { useModules } from "../access/modules";
import { procedureKey } from "../server/query-client";
import { useConnectivity } from "../server/use-connectivity";
import { usePage } from "../session/page-objects";

export type { KitchenDisplaySettings } from "../../../contract/server";

export const RESTAURANT_MODULE = "restaurant";
export const KITCHEN_SETTINGS_FRESH_MS = 60_000;

/** Not read yet (undefined) or unreadable (null): the screen counts as in use. */
export type KnownKitchenSettings = KitchenDisplaySettings | null | undefined;

export function kitchenScreenOutOfUse(settings: KnownKitchenSettings): boolean {
  return settings != null && (settings.enabled === false || settings.hasStation === false);
}

export function kitchenReachable(hasKitchenPrinter: boolean, settings: KnownKitchenSettings): boolean {
  return hasKitchenPrinter || !kitchenScreenOutOfUse(settings);
}

export function useKitchenDisplaySettings(): KnownKitchenSettings {
  const { server } = usePage();
  const restaurant = useModules((state) => state.modules.some((module) => module.id === RESTAURANT_MODULE));
  const reachable = useConnectivity().status !== "disconnected";
  const read = useQuery({
    queryKey: procedureKey("restaurant.kds.displayEnabled"),
    // A failed read is kept as unknown for the minute too, so it is not asked again sooner.
    queryFn: () => server.restaurant.kds.displayEnabled.query().catch(() => null),
    enabled: restaurant && reachable,
    staleTime: KITCHEN_SETTINGS_FRESH_MS,
    retry: false,
  });
  return read.data;
}
