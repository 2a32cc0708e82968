// Whether this till can sell while the server is out of reach, as the top
// bar tells it. Nothing is claimed while the server answers, or before the
// cached catalogue's record has been read; a till that never synced its
// catalogue for this business cannot sell; otherwise it can when its
// offline-selling readiness is "ok". Both are read again every 30 s, after
// every change of the offline store and as the server goes out of reach.
import { useEffect, useState } from "react";
import { offlineSellingReadiness, numberStateKey, type OfflineSellingReadiness } from "../../../domain/offline/numbering";
import type { CatalogMeta } from "../../../domain/offline/records";
import { offlineStore, pollOfflineStore } from "../../../domain/offline/store";
import type { ConnectivityStatus } from "../../../domain/lib/connectivity";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { useTillSession } from "../../../platform/session/till-session";
import { useTerminalIdentity } from "../../../platform/terminal/identity";
import type { OfflineStanding } from "./connection-rules";

export const READINESS_EVERY_MS = 30_000;

/** What the till has read of its own caches; null before the first read. */
export interface StandingFacts {
  catalogue: CatalogMeta | null;
  readiness: OfflineSellingReadiness;
}

const UNKNOWN: OfflineStanding = { canSell: null, catalogueSyncedAt: null };

export function offlineStanding(status: ConnectivityStatus, businessId: string | null, facts: StandingFacts | null): OfflineStanding {
  if (status !== "disconnected" || facts === null) return UNKNOWN;
  const catalogue = facts.catalogue;
  const synced = catalogue !== null && catalogue.businessId === businessId && catalogue.syncedAt > 0 ? catalogue.syncedAt : null;
  if (synced === null) return { canSell: false, catalogueSyncedAt: null };
  return { canSell: facts.readiness === "ok", catalogueSyncedAt: synced };
}

/** The till's offline standing, for the top bar while the till layout is on screen. */
export function useOfflineStanding(now: () => number = Date.now): OfflineStanding {
  const status = useConnectivity().status;
  const terminal = useTerminalIdentity().terminal;
  const chosenRegister = useTillSession((state) => state.registerId);
  const businessId = terminal?.businessId ?? null;
  const registerKey = numberStateKey(terminal);
  const registerId = terminal?.registerId ?? chosenRegister;
  const offline = status === "disconnected";
  const till = businessId && registerKey && registerId ? `${businessId}/${registerKey}/${registerId}` : null;
  // What was read, with the till it was read for: another till's facts are none.
  const [known, setKnown] = useState<{ till: string; facts: StandingFacts } | null>(null);
  useEffect(() => {
    if (!businessId || !registerKey || !registerId || !till) return undefined;
    let live = true;
    const read = async () => {
      const store = await offlineStore();
      const [catalogue, readiness] = await Promise.all([
        store.getCatalogMeta(),
        offlineSellingReadiness(businessId, registerKey, registerId, now()),
      ]);
      if (live) setKnown({ till, facts: { catalogue, readiness } });
    };
    // A read that fails keeps what was read last; the next tick tries again.
    const readQuietly = () => void read().catch(() => undefined);
    readQuietly();
    const stop = pollOfflineStore(readQuietly, READINESS_EVERY_MS);
    return () => {
      live = false;
      stop();
    };
    // `offline` is among the keys so that the facts are read again as the standing starts to show.
  }, [businessId, registerKey, registerId, till, offline, now]);
  return offlineStanding(status, businessId, known?.till === till ? known.facts : null);
}
