// Keeps the cached tender settings in step with the back office: when one of
// the business's settings queries answers (not a value the page set itself),
// its answer is merged into the paired business's cached settings.
import type { QueryClient } from "@tanstack/react-query";
import { currentTerminal } from "../../platform/terminal/identity";
import { patchTenderSettings } from "../../domain/offline/settings-caches";
import type { TenderSettings } from "../../domain/offline/tender-settings";

type Patch = Partial<Record<keyof TenderSettings, unknown>>;

const positiveNumbers = (value: unknown) =>
  Array.isArray(value) && value.length > 0 && value.every((n) => typeof n === "number" && Number.isFinite(n) && n > 0) ? value : null;

/** Which part of the tender settings each settings query answers. */
const PATCHES: Record<string, (data: unknown) => Patch | null> = {
  "business.cashRounding.get": (data) => ({ cashRounding: data }),
  "business.currencyConfig.get": (data) => ({ currencyConfig: data }),
  "business.paymentMethods.get": (data) => ({ paymentMethods: data }),
  "business.denominations.get": (data) => ({ denominations: positiveNumbers((data as { value?: unknown } | null)?.value) }),
  "business.orderTypes.get": (data) => ({ orderTypes: data }),
  "business.drawerPolicy.get": (data) => {
    const policy = (data as { policy?: unknown } | null)?.policy;
    return policy === undefined ? null : { drawerPolicy: policy };
  },
  "deliveryApps.forTill": (data) => ({ deliveryApps: data }),
};

/** The patch a settings query's answer makes, or null for any other query. */
export function tenderSettingsPatch(procedure: unknown, data: unknown): Patch | null {
  return typeof procedure === "string" && Object.hasOwn(PATCHES, procedure) ? PATCHES[procedure]!(data) : null;
}

/** Installs the listener on the query cache; answers the stop. */
export function followSettingsQueries(queryClient: QueryClient): () => void {
  return queryClient.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success" || event.action.manual) return;
    const patch = tenderSettingsPatch((event.query.queryKey as readonly unknown[])[0], event.action.data);
    const businessId = currentTerminal()?.businessId;
    if (patch && businessId) void patchTenderSettings(businessId, patch).catch(() => undefined);
  });
}
