// The words for what the till's offline PIN check answered. Kept apart from
// the lock screen so every outcome can be checked against its text.
import type { UnlockOutcome } from "../shell/offline-unlock";

/**
 * A dictionary text, or the server's own words as they came. `offline`
 * marks what the till's own check said: it holds only until the
 * connection is back, when the PIN is checked online again.
 */
export type UnlockMessage = ({ key: string; values?: Record<string, string | number> } | { text: string }) & { offline?: boolean };

/** "m:ss" of the wait still to go: seconds rounded up, at least one. */
export function waitText(lockedUntilMs: number, now: number): string {
  const seconds = Math.max(1, Math.ceil((lockedUntilMs - now) / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

const WAIT = "session.lock.wait";

/** Null when the PIN unlocks the screen; else the message to show. */
export function unlockMessage(outcome: UnlockOutcome, now: number): UnlockMessage | null {
  switch (outcome.outcome) {
    case "unlocked":
      return null;
    case "wrong":
      if (outcome.lockedUntilMs > now) return { key: WAIT, values: { time: waitText(outcome.lockedUntilMs, now) } };
      if (outcome.attemptsBeforeWait === 1) return { key: "session.lock.wrongLast" };
      return { key: "session.lock.wrong", values: { count: outcome.attemptsBeforeWait } };
    case "lockedOut":
      return { key: WAIT, values: { time: waitText(outcome.lockedUntilMs, now) } };
    case "wiped":
      return { key: "session.lock.wiped" };
    case "unavailable":
      return { key: outcome.reason === "expired" ? "session.lock.expired" : "session.lock.cannotCheck" };
    default:
      // An answer this page does not know must not unlock.
      return { key: "session.lock.cannotCheck" };
  }
}
