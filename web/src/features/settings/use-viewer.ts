// The settings' viewer for a screen, drawn again when the person, the session
// or the business's modules change.
import { useMemo } from "react";
import { useEnabledModules } from "../../platform/access/modules";
import { settingsViewer } from "../../platform/settings/viewer";
import { useSessionStore } from "../../platform/session/session-store";

export function useSettingsViewer() {
  const user = useSessionStore((state) => state.user);
  const sessionType = useSessionStore((state) => state.sessionType);
  const { ids: modules, loaded: modulesLoaded } = useEnabledModules();
  return useMemo(() => settingsViewer({ user, sessionType, modules, modulesLoaded }), [user, sessionType, modules, modulesLoaded]);
}
