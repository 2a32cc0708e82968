// Whether a till that cannot reach the server may show the stored cashier's
// screens at once: only a till session whose token was issued recently, by a
// clock that agrees with this one.
import type { ConnectivityStatus } from "../../domain/lib/connectivity";
import type { SessionKind } from "./renewal";
import { readTokenPayload } from "./token";

export const OFFLINE_WINDOW_MS = 24 * 60 * 60 * 1000;
export const CLOCK_AHEAD_MS = 15 * 60 * 1000;

export interface OfflineRestoreInput {
  sessionType: SessionKind | null;
  hasUser: boolean;
  status: ConnectivityStatus;
  token: string | null;
  now: number;
}

/** The token was issued less than a day ago and not more than 15 minutes ahead of this clock. */
export function issuedWithinOfflineWindow(token: string | null, now: number): boolean {
  const iat = readTokenPayload(token)?.iat;
  if (iat === undefined) return false;
  const issued = iat * 1000;
  return now - issued < OFFLINE_WINDOW_MS && issued - now <= CLOCK_AHEAD_MS;
}

export function mayRestoreOffline(input: OfflineRestoreInput): boolean {
  // A session of no stored kind was made by a till before kinds were kept.
  const terminal = (input.sessionType ?? "terminal") === "terminal";
  return terminal && input.hasUser && input.status === "disconnected" && issuedWithinOfflineWindow(input.token, input.now);
}
