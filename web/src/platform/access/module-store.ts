// The store of the modules this business has on, kept on the device as the
// last known list so that they work at once, offline too. A screen reads them
// through useModuleEnabled or useModuleCheck, which draw it again when they
// change; isModuleEnabled is for code that runs outside a render.
import { useCallback } from "react";
import { create } from "zustand";
import { readStoredJson, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";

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

type EnabledModules = ModuleState["modules"];

const enabledIn = (modules: EnabledModules, id: string): boolean => modules.some((module) => module.id === id && module.enabled);

/** Whether the module is on now, outside a render (a render uses useModuleEnabled). */
export function isModuleEnabled(id: string): boolean {
  return enabledIn(useModules.getState().modules, id);
}

/** Whether the module is on; the screen draws again when it is switched. */
export function useModuleEnabled(id: string): boolean {
  return useModules((state) => enabledIn(state.modules, id));
}

/**
 * The check of any module, for a screen that asks of many (the menus): a new
 * check, and a new drawing, each time the business's modules change.
 */
export function useModuleCheck(): (id: string) => boolean {
  const modules = useModules((state) => state.modules);
  return useCallback((id: string) => enabledIn(modules, id), [modules]);
}

/** Whether the business's modules have come from the server since the person signed in. */
export function useModulesLoaded(): boolean {
  return useModules((state) => state.isLoaded);
}

/** At sign-out or a change of person. */
export function resetModules(): void {
  writeStoredText(safeLocalStorage(), LAST_KNOWN_MODULES_KEY, null);
  useModules.setState({ modules: [], isLoaded: false, isLoading: false });
}
