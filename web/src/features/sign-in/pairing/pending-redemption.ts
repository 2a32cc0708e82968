// A redeemed pairing code that is not yet saved as this device's identity:
// the server has made the terminal and spent the code, so a reload in
// between (while the operator reads a prompt, say) must not lose it. It is
// kept in this tab's storage until the pairing is saved or handed back, and
// the pairing screen takes it up again after a reload.
import type { PairedTerminal } from "../../../../../contract/server";
import { readStoredJson, safeSessionStorage, writeStoredText } from "../../../domain/lib/storage";

export const PENDING_REDEMPTION_KEY = "tivra.pendingPairing";

export interface PendingRedemptionStore {
  keep(paired: PairedTerminal): void;
  read(): PairedTerminal | null;
  forget(): void;
}

function readPaired(value: unknown): PairedTerminal | null {
  if (!value || typeof value !== "object") return null;
  const { terminalId, terminalSecret, businessId, businessName, registerId } = value as Record<string, unknown>;
  const texts = [terminalId, terminalSecret, businessId].every((field) => typeof field === "string" && field !== "");
  if (!texts || typeof businessName !== "string") return null;
  if (registerId !== null && typeof registerId !== "string") return null;
  return {
    terminalId: terminalId as string,
    terminalSecret: terminalSecret as string,
    businessId: businessId as string,
    businessName,
    registerId: (registerId as string | null) || null,
  };
}

export function pendingRedemptionStore(storage: Storage | undefined = safeSessionStorage()): PendingRedemptionStore {
  return {
    keep: (paired) => writeStoredText(storage, PENDING_REDEMPTION_KEY, JSON.stringify(paired)),
    read: () => readPaired(readStoredJson(storage, PENDING_REDEMPTION_KEY)),
    forget: () => writeStoredText(storage, PENDING_REDEMPTION_KEY, null),
  };
}
