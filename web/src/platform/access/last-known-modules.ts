// The device's last known list of the business's modules: what stands in for
// the server's answer until it comes, offline too. Kept apart from the reads
// of the modules so that the session can forget it without loading them.
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";

export const LAST_KNOWN_MODULES_KEY = "pos_modules_last_known";

export type ModuleIds = readonly string[];

export function lastKnownModules(): ModuleIds {
  const stored = readStoredJson(safeLocalStorage(), LAST_KNOWN_MODULES_KEY);
  return Array.isArray(stored) && stored.every((id) => typeof id === "string") ? stored : [];
}

/** Keeps the server's answer as the device's last known list. */
export function keepLastKnownModules(ids: ModuleIds): void {
  // Storage that cannot be written keeps them for this page only, in the query cache.
  writeStoredText(safeLocalStorage(), LAST_KNOWN_MODULES_KEY, JSON.stringify(ids));
}

/** At sign-out or a change of person: the next person starts with none until the server tells theirs. */
export function resetModules(): void {
  writeStoredText(safeLocalStorage(), LAST_KNOWN_MODULES_KEY, null);
}
