// How many sales this till holds that the server has not yet got, and how
// urgent the oldest one is. The counts come from the offline outbox (the
// till's offline database) of the registers the outbox drains; re-read every
// 30 s and after every change of the offline store. This is the one reader of
// those counts: the top bar, the shift close and the sync page all ask it.
import { useEffect, useState } from "react";
import { offlineStore, pollOfflineStore } from "../../domain/offline/store";
import { outboxRegisters, sumOutboxCounts } from "../../domain/offline/outbox/registers";
import type { OutboxCounts } from "../../domain/offline/records";
import { useTillSession } from "../session/till-session";
import { useTerminalIdentity } from "../terminal/identity";

export type OutboxUrgency = "ok" | "warn" | "urgent" | "expired";

export interface OutboxStatus {
  unsent: number;
  blocked: number;
  anyUnsent: boolean;
  urgency: OutboxUrgency;
  daysLeft: number | null;
}

export const OUTBOX_STATUS_EVERY_MS = 30_000;
const HOUR = 3_600_000;
const KEPT_MS = 720 * HOUR;

export const NOTHING_UNSENT: OutboxStatus = { unsent: 0, blocked: 0, anyUnsent: false, urgency: "ok", daysLeft: null };

export function outboxStatus(counts: OutboxCounts | null, now: number): OutboxStatus {
  if (!counts || counts.pending + counts.blocked === 0) return { ...NOTHING_UNSENT, blocked: counts?.blocked ?? 0 };
  const age = counts.oldestRungAt === null ? 0 : now - counts.oldestRungAt;
  const urgency: OutboxUrgency = age >= KEPT_MS ? "expired" : age >= 504 * HOUR ? "urgent" : age >= 7 * 24 * HOUR ? "warn" : "ok";
  const daysLeft = Math.max(0, Math.floor((KEPT_MS - age) / (24 * HOUR)));
  return { unsent: counts.pending + counts.blocked, blocked: counts.blocked, anyUnsent: true, urgency, daysLeft };
}

export function useOutboxStatus(now: () => number = Date.now): OutboxStatus {
  const terminal = useTerminalIdentity().terminal;
  const chosen = useTillSession((state) => state.registerId);
  const businessId = terminal?.businessId ?? null;
  const ownRegister = terminal?.registerId ?? null;
  const [counts, setCounts] = useState<OutboxCounts | null>(null);
  useEffect(() => {
    if (!businessId) return undefined;
    let live = true;
    const read = async () => {
      const registers = await outboxRegisters(businessId, ownRegister, chosen);
      const store = await offlineStore();
      const all = await Promise.all(registers.map((id) => store.readOutboxCounts(businessId, id)));
      if (live) setCounts(sumOutboxCounts(all));
    };
    // A read that fails keeps the last counts; the next tick tries again.
    const readQuietly = () => void read().catch(() => undefined);
    readQuietly();
    const stop = pollOfflineStore(readQuietly, OUTBOX_STATUS_EVERY_MS);
    return () => {
      live = false;
      stop();
    };
  }, [businessId, ownRegister, chosen]);
  return outboxStatus(counts, now());
}
