// The last place outside the settings area the person was on, so that the
// settings' "Back to app" returns there. A settings path is never kept.
// The paths module, not the navigation catalogue: this runs on every move
// from the start, and the catalogue is no part of the sign-in screen.
import { pathIsWithin } from "../navigation/paths";

let lastAppPath: string | null = null;

/** Called on every move; `href` is the path with its search. */
export function rememberAppPath(pathname: string, href: string = pathname): void {
  if (pathIsWithin(pathname, "/settings")) return;
  lastAppPath = href;
}

/** Where "Back to app" goes: the last path kept, else the area's start for this kind of session. */
export function backToAppPath(web: boolean): string {
  return lastAppPath ?? (web ? "/home" : "/sale");
}

/** Forgets the path kept; for tests. */
export function forgetAppPathForTests(): void {
  lastAppPath = null;
}
