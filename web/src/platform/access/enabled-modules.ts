// The modules this business has on. They are the server's answer, kept in the
// query cache (cleared when another person signs in); until it has answered
// since the sign-in, and while it cannot be reached, the last list it gave on
// this device stands in, so that they work at once, offline too. A screen
// reads them through useModuleEnabled or useModuleCheck, which draw it again
// when they change; moduleCheck is for code outside a render.
import { skipToken, useQuery, type QueryClient } from "@tanstack/react-query";
import { useCallback, useMemo } from "react";
import { enabledModulesKey } from "../server/queries";
import { lastKnownModules, type ModuleIds } from "./last-known-modules";

export interface EnabledModules {
  ids: ModuleIds;
  /** The server has told them since the person signed in. */
  loaded: boolean;
}

function enabledFrom(answer: ModuleIds | undefined): EnabledModules {
  return answer === undefined ? { ids: lastKnownModules(), loaded: false } : { ids: answer, loaded: true };
}

/** The modules on now, outside a render. */
export function knownModules(queryClient: QueryClient): EnabledModules {
  return enabledFrom(queryClient.getQueryData<ModuleIds>(enabledModulesKey()));
}

/** The check of any module as it stands now, outside a render. */
export function moduleCheck(queryClient: QueryClient): (id: string) => boolean {
  const { ids } = knownModules(queryClient);
  return (id) => ids.includes(id);
}

/**
 * The modules on, drawn again when the server's answer comes or changes. It
 * only reads the cache: the signed-in frame's background services ask.
 */
export function useEnabledModules(): EnabledModules {
  const answer = useQuery<ModuleIds>({ queryKey: enabledModulesKey(), queryFn: skipToken }).data;
  // One value per answer, so that a check made from it stays the same between drawings.
  return useMemo(() => enabledFrom(answer), [answer]);
}

/** Whether the module is on; the screen draws again when it is switched. */
export function useModuleEnabled(id: string): boolean {
  return useEnabledModules().ids.includes(id);
}

/**
 * The check of any module, for a screen that asks of many (the menus): a new
 * check, and a new drawing, each time the business's modules change.
 */
export function useModuleCheck(): (id: string) => boolean {
  const { ids } = useEnabledModules();
  return useCallback((id: string) => ids.includes(id), [ids]);
}

/** Whether the business's modules have come from the server since the person signed in. */
export function useModulesLoaded(): boolean {
  return useEnabledModules().loaded;
}
