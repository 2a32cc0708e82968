// The till's settings caches: the receipt context, the printer assignments,
// the tender settings and the delivery zones, each one row of the offline
// store that the next warm-up overwrites. Values this till cannot read are
// refused at writing and ignored at reading.
import type { DeliveryZone } from "../../../../contract/server";
import { oneAtATime } from "../lib/one-at-a-time";
import { knownValueCache } from "./known-value-cache";
import { isDurable, offlineStore } from "./store";
import { readDeliveryZones, readTenderSettings, type TenderSettings } from "./tender-settings";
import { tillPorts } from "./till-ports";

export const TENDER_SETTINGS_UNREADABLE = "The server sent tender settings this till cannot read.";
export const DELIVERY_ZONES_UNREADABLE = "The server sent delivery zones this till cannot read.";
/** A cached receipt context is used only of this version. */
export const RECEIPT_CONTEXT_VERSION = 1;

// Inside the till, nothing stored on a store that is not durable means the
// offline database has not opened yet, not that nothing was cached.
const storeNotOpenYet = () => tillPorts().shell.isDesktop() && !isDurable();

// ---- receipt context ----

export function receiptContextKey(businessId: string, registerId: string): string {
  return `${businessId}:${registerId}`;
}

export async function getReceiptContextCached(businessId: string, registerId: string) {
  const record = await (await offlineStore()).getReceiptContext(businessId, registerId);
  if (!record || record.version !== RECEIPT_CONTEXT_VERSION) return null;
  if (record.businessId !== businessId || record.registerId !== registerId) return null;
  return record;
}

/** The receipt context as the screens wait for it, by "<business>:<register>". */
export const receiptContextCache = knownValueCache<unknown>({
  load: async (key) => {
    const [businessId = "", registerId = ""] = key.split(":");
    return (await getReceiptContextCached(businessId, registerId))?.context ?? null;
  },
  nullIsFailure: storeNotOpenYet,
});

export async function putReceiptContextCached(businessId: string, registerId: string, context: unknown, now: number) {
  await (await offlineStore()).putReceiptContext({ businessId, registerId, version: RECEIPT_CONTEXT_VERSION, syncedAt: now, context });
  receiptContextCache.publish(receiptContextKey(businessId, registerId), context);
}

/** The register's name as the receipt context's parties give it. */
export function registerNameOf(context: unknown): string | null {
  const parties = (context as { parties?: { registerName?: unknown } } | null)?.parties;
  return typeof parties?.registerName === "string" ? parties.registerName : null;
}

// ---- printer assignments ----

export const printerConfigCache = knownValueCache<unknown>({
  load: async (businessId) => (await getPrinterConfigCached(businessId))?.config ?? null,
  nullIsFailure: storeNotOpenYet,
});

const lastWrittenPrinterConfig = new Map<string, string>();
const printerConfigWrites = oneAtATime();

export async function getPrinterConfigCached(businessId: string) {
  return (await offlineStore()).getPrinterConfigCache(businessId);
}

export async function putPrinterConfigCached(businessId: string, config: unknown, now: number) {
  await (await offlineStore()).putPrinterConfigCache({ businessId, syncedAt: now, config });
  lastWrittenPrinterConfig.set(businessId, JSON.stringify(config ?? null));
  printerConfigCache.publish(businessId, config);
}

/**
 * The printer settings offer what the server answered: the screens hear it
 * at once; the store is written only when it changed and can keep it.
 */
export function offerPrinterConfig(businessId: string, config: unknown): Promise<void> {
  printerConfigCache.publish(businessId, config);
  return printerConfigWrites(async () => {
    if (lastWrittenPrinterConfig.get(businessId) === JSON.stringify(config ?? null)) return;
    await offlineStore();
    if (!isDurable()) return;
    await putPrinterConfigCached(businessId, config, Date.now());
  });
}

// ---- tender settings ----

export interface CachedTenderSettings {
  businessId: string;
  syncedAt: number;
  settings: TenderSettings;
}

const tenderSettingsPatches = oneAtATime();

export async function getTenderSettingsCached(businessId: string): Promise<CachedTenderSettings | null> {
  const record = await (await offlineStore()).getTenderSettingsCache(businessId);
  const settings = record ? readTenderSettings(record.settings) : null;
  return record && settings ? { businessId: record.businessId, syncedAt: record.syncedAt, settings } : null;
}

export async function putTenderSettingsCached(businessId: string, settings: unknown, now: number): Promise<void> {
  const readable = readTenderSettings(settings);
  if (!readable) throw new Error(TENDER_SETTINGS_UNREADABLE);
  await (await offlineStore()).putTenderSettingsCache({ businessId, syncedAt: now, settings: readable });
  await tillPorts().tillSettings.replace(businessId, readable);
}

/** Merges what one settings query answered into the cached settings, one patch at a time. */
export function patchTenderSettings(businessId: string, patch: Partial<Record<keyof TenderSettings, unknown>>): Promise<void> {
  return tenderSettingsPatches(async () => {
    const cached = await getTenderSettingsCached(businessId);
    if (!cached) return;
    const merged = readTenderSettings({ ...cached.settings, ...patch });
    if (!merged || JSON.stringify(merged) === JSON.stringify(cached.settings)) return;
    await putTenderSettingsCached(businessId, merged, Date.now());
  });
}

// ---- delivery zones ----

export async function getDeliveryZonesCached(businessId: string): Promise<DeliveryZone[]> {
  try {
    const record = await (await offlineStore()).getDeliveryZonesCache(businessId);
    return (record && record.businessId === businessId && readDeliveryZones(record.zones)) || [];
  } catch {
    return [];
  }
}

export async function findDeliveryZone(businessId: string, zoneId: string): Promise<DeliveryZone | null> {
  return (await getDeliveryZonesCached(businessId)).find((zone) => zone.id === zoneId) ?? null;
}

export async function putDeliveryZonesCached(businessId: string, zones: unknown, now: number): Promise<void> {
  const readable = readDeliveryZones(zones);
  if (!readable) throw new Error(DELIVERY_ZONES_UNREADABLE);
  await (await offlineStore()).putDeliveryZonesCache({ businessId, syncedAt: now, zones: readable });
}

// ---- the till's settings state ----

/** Loads the state the till sells with offline from the caches; resets it when the store cannot keep them. */
export async function loadTillSettingsState(businessId: string, registerId: string): Promise<void> {
  await offlineStore();
  if (!isDurable()) {
    await tillPorts().tillSettings.reset();
    return;
  }
  const [tender, receipt] = await Promise.all([
    getTenderSettingsCached(businessId).catch(() => null),
    getReceiptContextCached(businessId, registerId).catch(() => null),
  ]);
  await tillPorts().tillSettings.set(businessId, tender?.settings ?? null, registerNameOf(receipt?.context));
}
