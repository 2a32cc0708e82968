// Who looks at the settings, as the catalogue's gates judge them: the signed-in
// person, the kind of session (a till's when the session says so, else the
// web's unless this is the till's window), and the modules, every one of them
// counted as on until the business's list has come from the server.
import type { PermissionHolder } from "../../domain/account/permissions";
import type { SessionKind } from "../session/renewal";
import { appKind } from "../shell/platform";
import type { SettingsViewer } from "./catalogue";

export interface ViewerSources {
  user: PermissionHolder | null | undefined;
  sessionType: SessionKind | null | undefined;
  modules: readonly string[];
  modulesLoaded: boolean;
}

export function settingsViewer({ user, sessionType, modules, modulesLoaded }: ViewerSources): SettingsViewer & { web: boolean } {
  const session: SessionKind = sessionType ?? (appKind() === "web" ? "web" : "terminal");
  const moduleOn = (id: string) => !modulesLoaded || modules.includes(id);
  return { user, session, moduleOn, web: session === "web" };
}
