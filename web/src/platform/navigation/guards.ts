// Where a person goes before a page loads: the areas a session may not
// enter and the workspace overviews (and, from moved-paths, the old paths
// that moved).
import { hasAnyPermissionPrefix, hasPermission, type PermissionHolder } from "../../domain/account/permissions";
import { deliveryWorkspace, navigationCatalogue } from "./catalogue";
import { MOVED, type Redirect } from "./moved-paths";
import { pathIsWithin, tillNavigation } from "./till-navigation";

export { movedPath, type Redirect } from "./moved-paths";

export interface Session {
  user: PermissionHolder | null;
  /** Signed in through the web application rather than a paired till. */
  web: boolean;
}

export const SELF_SERVICE_KEY = "hr.self.view";
const BACK_OFFICE_PREFIXES = ["admin.", "pos.user.", "pos.role.", "pos.discount.", "pos.register.", "pos.shift."];

/** Till pages are for the till: a web session lands in the back office. */
export function tillAreaGuard(session: Session): Redirect | null {
  return session.web ? { to: "/home" } : null;
}

export function selfServiceGuard(session: Session): Redirect | null {
  if (hasPermission(session.user, SELF_SERVICE_KEY)) return null;
  return { to: session.web ? "/no-access" : "/sale" };
}

export function backOfficeGuard(session: Session): Redirect | null {
  if (hasAnyPermissionPrefix(session.user, ...BACK_OFFICE_PREFIXES)) return null;
  if (!session.web) return { to: "/sale" };
  return { to: hasPermission(session.user, SELF_SERVICE_KEY) ? "/my" : "/no-access" };
}

const PAGE_KEYS: Record<string, string> = {
  "/dashboard": "admin.dashboard.view",
  "/analytics": "admin.analytics.view",
  "/discounts": "admin.discount.view",
};

function overviewKeys(path: string): string[] | null {
  if (path === deliveryWorkspace.path) return [deliveryWorkspace.permission];
  const found = navigationCatalogue.find((candidate) => !candidate.settingsSurface && candidate.overviewPath === path);
  return found ? found.items.flatMap((entry) => (entry.permission ? [entry.permission] : [])) : null;
}

/** Overviews and the three gated pages go "/home" when nothing in them is open. */
export function workspaceGuard(path: string, user: PermissionHolder | null | undefined): Redirect | null {
  const pageKey = PAGE_KEYS[path];
  if (pageKey) return hasPermission(user, pageKey) ? null : { to: "/home" };
  const keys = overviewKeys(path);
  if (!keys) return null;
  return keys.some((key) => hasPermission(user, key)) ? null : { to: "/home" };
}

export type RouteSection = "settings" | "admin" | "pos" | "shared";

const SETTINGS_REDIRECTS = Object.entries(MOVED)
  .filter(([, to]) => pathIsWithin(to, "/settings"))
  .map(([from]) => from)
  .concat(["/users"]);

function inBackOffice(path: string): boolean {
  if (path === "/home" || path === deliveryWorkspace.exactPath || pathIsWithin(path, deliveryWorkspace.path)) return true;
  return navigationCatalogue.some(
    (candidate) =>
      !candidate.settingsSurface &&
      (pathIsWithin(path, candidate.overviewPath) ||
        candidate.items.some((entry) => pathIsWithin(path, entry.path) || entry.children?.some((sub) => pathIsWithin(path, sub.path)))),
  );
}

export function routeSection(path: string): RouteSection {
  if (pathIsWithin(path, "/settings") || SETTINGS_REDIRECTS.includes(path)) return "settings";
  if (inBackOffice(path)) return "admin";
  if (tillNavigation.some((entry) => pathIsWithin(path, entry.path))) return "pos";
  return "shared";
}
