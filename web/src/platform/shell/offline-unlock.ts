// The till's offline PIN store, as the page calls it. Each wrapper is a till
// command; outside the till every call is refused by the shell bridge.
import { callCommand } from "./commands";

export type { RecoveryVerifierStatus, UnlockOutcome, VerifierStatus } from "../../../../contract/till-commands";
import type { RecoveryVerifierStatus, UnlockOutcome, VerifierStatus } from "../../../../contract/till-commands";

/** Keeps a verifier of this person's PIN for signing in while offline. */
export function storeOfflineUnlock(userId: string, pin: string): Promise<null> {
  return callCommand("offline_unlock_store", { userId, pin });
}

export function verifyOfflineUnlock(userId: string, pin: string): Promise<UnlockOutcome> {
  return callCommand("offline_unlock_verify", { userId, pin });
}

/** Deletes the kept verifier unless it belongs to `exceptUserId` (null deletes it). */
export function clearOfflineUnlock(exceptUserId: string | null): Promise<null> {
  return callCommand("offline_unlock_clear", { exceptUserId });
}

export function offlineUnlockStatus(): Promise<VerifierStatus | null> {
  return callCommand("offline_unlock_status");
}

export function recoveryVerifierStatus(): Promise<RecoveryVerifierStatus | null> {
  return callCommand("recovery_verifier_status");
}

/** Null deletes the recovery tool's verifier; a user id only when it is that person's. */
export function clearRecoveryVerifier(userId: string | null): Promise<null> {
  return callCommand("recovery_verifier_clear", { userId });
}
