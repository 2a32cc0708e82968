// The store of the modules this business has on, kept on the device as the
// last known list so that they work at once, offline too.
import { create } from "zustand";
import { readStoredJson, safeLocalStorage, writeStoredText } from "../lib/storage";

export const LAST_KNOWN_MODULES_KEY = "pos_modules_last_known";

function lastKnownModules(): string[] {
  const stored = readStoredJson(safeLocalStorage(), LAST_KNOWN_MODULES_KEY);
  return Array.isArray(stored) && stored.every((id) => typeof id === "string") ? stored : [];
}

interface ModuleState {
  modules: { id: string; enabled: true }[];
  isLoaded: boolean;
  isLoading: boolean;
}

// The last known modules work at once, offline too, until the server answers.
export const useModules = create<ModuleState>(() => ({
  modules: lastKnownModules().map((id) => ({ id, enabled: true as const })),
  isLoaded: false,
  isLoading: false,
}));

export function setModules(ids: readonly string[]): void {
  // Storage that cannot be written keeps them for this page only.
  writeStoredText(safeLocalStorage(), LAST_KNOWN_MODULES_KEY, JSON.stringify(ids));
  useModules.setState({ modules: ids.map((id) => ({ id, enabled: true as const })), isLoaded: true, isLoading: false });
}

export function isModuleEnabled(id: string): boolean {
  return useModules.getState().modules.some((module) => module.id === id && module.enabled);
}

/** At sign-out or a change of person. */
export function resetModules(): void {
  writeStoredText(safeLocalStorage(), LAST_KNOWN_MODULES_KEY, null);
  useModules.setState({ modules: [], isLoaded: false, isLoading: false });
}
