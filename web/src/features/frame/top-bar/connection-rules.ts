// What the connection indicator says and in which tone, from the
// connectivity state, what the till frame knows of selling offline, and the
// outbox status; and the colour of the register's dot beside it.
import type { ConnectivityStatus } from "../../../domain/lib/connectivity";
import type { OutboxStatus } from "../../../platform/offline/outbox-status";

export interface OfflineStanding {
  canSell: boolean | null;
  catalogueSyncedAt: number | null;
}

export type Tone = "ok" | "muted" | "danger" | "warning";

export interface ConnectionView {
  labelKey: "online" | "slow" | "offline";
  tone: Tone;
  pulse: boolean;
  offlineSelling: boolean;
  /** "offlineSellingAge" or "offline" while disconnected, else null (the label shows). */
  buttonTextKey: "offlineSellingAge" | "offline" | null;
  /** The detail sentence's key, or null. */
  detailKey: "canSell" | "canSellNoAge" | "cannotSell" | "cannotSellNoAge" | null;
}

export function connectionView(status: ConnectivityStatus, standing: OfflineStanding | undefined): ConnectionView {
  if (status === "connected")
    return { labelKey: "online", tone: "ok", pulse: false, offlineSelling: false, buttonTextKey: null, detailKey: null };
  if (status === "slow")
    return { labelKey: "slow", tone: "warning", pulse: true, offlineSelling: false, buttonTextKey: null, detailKey: null };
  const canSell = standing?.canSell ?? null;
  const aged = typeof standing?.catalogueSyncedAt === "number";
  const offlineSelling = canSell === true;
  const detailKey = canSell === null ? null : canSell ? (aged ? "canSell" : "canSellNoAge") : aged ? "cannotSell" : "cannotSellNoAge";
  return {
    labelKey: "offline",
    tone: offlineSelling ? "muted" : "danger",
    pulse: !offlineSelling,
    offlineSelling,
    buttonTextKey: offlineSelling && aged ? "offlineSellingAge" : "offline",
    detailKey,
  };
}

export type BadgeTone = "loud" | "warning" | "quiet";

export function queueBadgeTone(outbox: OutboxStatus): BadgeTone {
  if (outbox.blocked > 0 || outbox.urgency === "expired") return "loud";
  return outbox.urgency === "urgent" || outbox.urgency === "warn" ? "warning" : "quiet";
}

/**
 * The register's dot: green for an open shift, red for a closed one, grey
 * otherwise. While the server is out of reach the till cannot tell how the
 * shift stands on the server, so the dot claims nothing and goes grey.
 */
export function registerDot(shiftStatus: string, connected: boolean): "is-open" | "is-closed" | "is-none" {
  if (!connected) return "is-none";
  return shiftStatus === "open" ? "is-open" : shiftStatus === "closed" ? "is-closed" : "is-none";
}
