// The delivery apps an order can be rung for, as this till lists them: the
// server's answer while the module is on, else the cached tender settings.
// The sale screen rings an order for one; the payment names it.
import { useQuery } from "@tanstack/react-query";
import type { DeliveryApp } from "../../../../contract/server";
import { useModuleEnabled } from "../access/modules";
import { getTenderSettingsCached } from "../../domain/offline/settings-caches";
import { useTillSettings } from "../offline/till-settings-state";
import { procedureKey } from "../server/query-client";
import { useConnectivity } from "../server/use-connectivity";
import { usePage } from "../session/page-objects";

const DELIVERY_APPS_MODULE = "delivery-apps";
const DELIVERY_APPS_FRESH_MS = 60_000;

/** The apps this till rings orders for; the cached ones while the server cannot say. */
export function useDeliveryApps(): DeliveryApp[] {
  const { server, terminal } = usePage();
  const moduleOn = useModuleEnabled(DELIVERY_APPS_MODULE);
  const reachable = useConnectivity().status !== "disconnected";
  const businessId = terminal.use().terminal?.businessId ?? null;
  const loaded = useTillSettings((state) => (businessId !== null && state.businessId === businessId ? state.settings : null));
  const answered = useQuery({
    queryKey: procedureKey("deliveryApps.forTill"),
    queryFn: () => server.deliveryApps.forTill.query(),
    enabled: moduleOn && reachable,
    staleTime: DELIVERY_APPS_FRESH_MS,
    retry: false,
  });
  const stored = useQuery({
    queryKey: ["order", "cached-delivery-apps", businessId],
    queryFn: async () => (await getTenderSettingsCached(businessId!))?.settings.deliveryApps ?? [],
    enabled: businessId !== null && !loaded && (!moduleOn || !answered.isSuccess),
    staleTime: Infinity,
  });
  if (moduleOn && answered.isSuccess) return answered.data;
  return loaded?.deliveryApps ?? stored.data ?? [];
}
