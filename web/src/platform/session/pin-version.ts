// The PIN version last seen for the person whose recovery verifier this till
// keeps: a different version later means the PIN was changed elsewhere.
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";

export const PIN_VERSION_KEY = "tivra.recoveryVerifierPinVersion";

export interface RememberedPinVersion {
  userId: string;
  pinVersion: number;
}

export function rememberedPinVersion(): RememberedPinVersion | null {
  const stored = readStoredJson(safeLocalStorage(), PIN_VERSION_KEY);
  if (!stored || typeof stored !== "object") return null;
  const { userId, pinVersion } = stored as Record<string, unknown>;
  if (typeof userId !== "string" || typeof pinVersion !== "number" || !Number.isFinite(pinVersion)) return null;
  return { userId, pinVersion };
}

export function rememberPinVersion(entry: RememberedPinVersion): void {
  // Unwritten: remembered again at the next sign-in or standing check.
  writeStoredText(safeLocalStorage(), PIN_VERSION_KEY, JSON.stringify(entry));
}

export function forgetPinVersion(): void {
  writeStoredText(safeLocalStorage(), PIN_VERSION_KEY, null);
}
