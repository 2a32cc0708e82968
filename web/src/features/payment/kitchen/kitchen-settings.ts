// The kitchen screen's settings (`restaurant.kds.displayEnabled`) and what
// follows from them: whether the screen is out of use, and whether the
// kitchen can be told at all from this till. Read at most once a minute and
// never retried. The last ones read are kept on the device for the business,
// so a till started while the server is out of reach still knows a kitchen
// without a station; a till that never read them counts the screen as in
// use, the safer guess for a kitchen that may be watching it.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import type { KitchenDisplaySettings } from "../../../../../contract/server";
import { useModuleEnabled } from "../../../platform/access/modules";
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../../domain/lib/storage";
import { procedureKey } from "../../../platform/server/query-client";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { usePage } from "../../../platform/session/page-objects";
import { currentTerminal } from "../../../platform/terminal/identity";

export type { KitchenDisplaySettings } from "../../../../../contract/server";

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

export const LAST_KNOWN_KITCHEN_KEY = "tivra.kitchenSettings.";

/** The settings last read for the business; undefined when none were kept or they do not read as settings. */
export function lastKnownKitchenSettings(businessId: string | null): KitchenDisplaySettings | undefined {
  if (!businessId) return undefined;
  const stored = readStoredJson(safeLocalStorage(), LAST_KNOWN_KITCHEN_KEY + businessId);
  if (!stored || typeof stored !== "object") return undefined;
  const { enabled, hasStation } = stored as Partial<KitchenDisplaySettings>;
  return typeof enabled === "boolean" && typeof hasStation === "boolean" ? (stored as KitchenDisplaySettings) : undefined;
}

export function keepKitchenSettings(businessId: string | null, settings: KitchenDisplaySettings): void {
  // Storage that cannot be written leaves the next start to the safer guess.
  if (businessId) writeStoredText(safeLocalStorage(), LAST_KNOWN_KITCHEN_KEY + businessId, JSON.stringify(settings));
}

export function useKitchenDisplaySettings(): KnownKitchenSettings {
  const { server } = usePage();
  const restaurant = useModuleEnabled(RESTAURANT_MODULE);
  const reachable = useConnectivity().status !== "disconnected";
  const read = useQuery({
    queryKey: procedureKey("restaurant.kds.displayEnabled"),
    // A failed read is kept as unknown for the minute too, so it is not asked again sooner.
    queryFn: () => server.restaurant.kds.displayEnabled.query().catch(() => null),
    enabled: restaurant && reachable,
    staleTime: KITCHEN_SETTINGS_FRESH_MS,
    retry: false,
  });
  const businessId = currentTerminal()?.businessId ?? null;
  const answer = read.data;
  useEffect(() => {
    if (answer) keepKitchenSettings(businessId, answer);
  }, [businessId, answer]);
  return answer ?? lastKnownKitchenSettings(businessId) ?? answer;
}
