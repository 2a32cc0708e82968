// The warm-up: every fifteen minutes (and whenever a settings change asks for
// it) the till fetches `pos.warmup` and caches what it needs to sell and
// print while the server is out of reach: the numbering band, the receipt
// context, the printer assignments, the tender settings and the delivery
// zones; then, with a cashier signed in, it asks the register's held orders,
// so the till's copies of them are fresh for an outage. It stores nothing
// unless the answer has the first three, so a half answer never leaves a
// till half set up.
import type { TillWarmup } from "../../../../contract/server";
import { applyServerNumbering } from "./numbering";
import {
  getReceiptContextCached,
  getTenderSettingsCached,
  loadTillSettingsState,
  putDeliveryZonesCached,
  putPrinterConfigCached,
  putReceiptContextCached,
  putTenderSettingsCached,
} from "./settings-caches";
import { isDurable, offlineStore } from "./store";
import { CANCELLED, syncLoop, type RunControl } from "./sync-loop";
import { readTenderSettings } from "./tender-settings";
import { tillPorts } from "./till-ports";

export const WARMUP_EVERY_MS = 900_000;
/** A receipt context older than this is fetched again even unforced. */
export const WARMUP_FRESH_MS = 900_000;

/** Asks both the warm-up and the sale-snapshot sync to run now. */
export function askForWarmup(): void {
  tillPorts().warmupAsks.ask();
}

/** Calls `listener` on every ask for a warm-up; answers the stop. */
export function onWarmupAsked(listener: () => void): () => void {
  return tillPorts().warmupAsks.listen(listener);
}

export interface WarmupTill {
  businessId: string | null;
  registerId: string | null;
  /** Where the number state is kept: the terminal's register, else its terminal id. */
  registerKey: string | null;
  /** The paired terminal has a register of its own (the server knows it). */
  ownRegister: boolean;
}

export interface WarmupDeps {
  till: () => WarmupTill;
  fetchWarmup: (input: { registerId: string } | undefined) => Promise<TillWarmup>;
  isConnected: () => boolean;
  /** The till keeps copies of held orders for a signed-in cashier only. */
  cashierSignedIn: () => boolean;
  /** The server's list of the register's held orders, asked through the offline link, which refreshes the held copies from it. */
  listHeldOrders: (registerId: string) => Promise<unknown>;
  now?: () => number;
}

export type WarmupOutcome = "skipped" | "fresh" | "incomplete" | "stored" | typeof CANCELLED;

async function cachesAreFresh(businessId: string, registerId: string, registerKey: string, now: number): Promise<boolean> {
  const store = await offlineStore();
  const [receipt, numbers, tender] = await Promise.all([
    getReceiptContextCached(businessId, registerId),
    store.getCurrentNumberState(businessId, registerKey),
    getTenderSettingsCached(businessId),
  ]);
  return receipt !== null && numbers?.timeZone != null && tender !== null && now - receipt.syncedAt < WARMUP_FRESH_MS;
}

function isComplete(answer: TillWarmup | null | undefined): answer is TillWarmup {
  return (
    typeof answer === "object" &&
    answer !== null &&
    answer.receiptContext != null &&
    typeof answer.numbering?.band === "number" &&
    answer.printerConfig != null &&
    (answer.tenderSettings === undefined || readTenderSettings(answer.tenderSettings) !== null)
  );
}

/** One warm-up run. Errors reject; a cancelled run stops between steps and answers CANCELLED. */
export async function warmUpOnce(deps: WarmupDeps, forced: boolean, control: RunControl): Promise<WarmupOutcome> {
  const now = deps.now ?? Date.now;
  const { businessId, registerId, registerKey, ownRegister } = deps.till();
  if (!deps.isConnected() || !businessId || !registerId || !registerKey) return "skipped";
  await offlineStore();
  if (!isDurable()) return "skipped";
  if (!forced && (await cachesAreFresh(businessId, registerId, registerKey, now()))) return "fresh";
  if (control.cancelled) return CANCELLED;
  const answer = await deps.fetchWarmup(ownRegister ? undefined : { registerId });
  if (!isComplete(answer)) return "incomplete";
  const steps: (() => Promise<unknown>)[] = [
    () => applyServerNumbering(businessId, registerKey, answer.numbering, now()),
    () => putReceiptContextCached(businessId, registerId, answer.receiptContext, now()),
    () => putPrinterConfigCached(businessId, answer.printerConfig, now()),
    async () => {
      if (answer.tenderSettings !== undefined) await putTenderSettingsCached(businessId, answer.tenderSettings, now());
    },
    async () => {
      // Zones are a convenience for delivery orders: a list this till cannot read keeps the last one.
      if (Array.isArray(answer.deliveryZones)) await putDeliveryZonesCached(businessId, answer.deliveryZones, now()).catch(() => undefined);
    },
    () => loadTillSettingsState(businessId, registerId),
    async () => {
      if (deps.cashierSignedIn()) await deps.listHeldOrders(registerId);
    },
  ];
  for (const step of steps) {
    if (control.cancelled) return CANCELLED;
    await step();
  }
  return "stored";
}

/**
 * Starts the warm-up loop: a run now, every fifteen minutes and on every ask
 * (which forces it past fresh caches). Answers the stop.
 */
export function startWarmup(deps: WarmupDeps): () => void {
  const loop = syncLoop({
    everyMs: WARMUP_EVERY_MS,
    keepAsksWhileRunning: true,
    run: (control, forced) => warmUpOnce(deps, forced, control),
  });
  const stopListening = onWarmupAsked(() => loop.ask(true));
  loop.ask(false);
  return () => {
    loop.stop();
    stopListening();
  };
}

/** Loads the till's settings state for the identity, or resets it when there is no business or register. */
export async function followTillIdentity(till: WarmupTill): Promise<void> {
  if (!till.businessId || !till.registerId) {
    await tillPorts().tillSettings.reset();
    return;
  }
  await loadTillSettingsState(till.businessId, till.registerId).catch(() => undefined);
}
