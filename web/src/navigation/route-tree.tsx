// The routes of the signed-in areas under the root, with the guards that
// run before a page loads. Pages not built yet show their title only.
import { createRoute, Outlet, redirect, type AnyRoute } from "@tanstack/react-router";
import { movedPath, backOfficeGuard, selfServiceGuard, tillAreaGuard, workspaceGuard, type Redirect } from "./guards";
import { BACK_OFFICE_PATHS, SELF_SERVICE_PATHS, SETTINGS_PATHS, TILL_PATHS } from "./paths";
import { currentSession } from "./session";
import { tillPageGuard } from "./till-navigation";

function go(target: Redirect | null): void {
  if (target) throw redirect({ to: target.to, search: target.search ?? {}, replace: target.replace ?? false } as never);
}

/** Titles of pages still to come: the last fixed segment of the path. */
export function placeholderTitle(path: string): string {
  const segment = path.split("/").filter((part) => part && !part.startsWith("$")).pop() ?? "home";
  const words = segment.replace(/-/g, " ");
  return words.charAt(0).toUpperCase() + words.slice(1);
}

function Placeholder({ path }: { path: string }) {
  return <h1 className="page-title">{placeholderTitle(path)}</h1>;
}

function pages(parent: AnyRoute, paths: readonly string[]): AnyRoute[] {
  return paths.map((path) =>
    createRoute({ getParentRoute: () => parent, path: path.slice(1), component: () => <Placeholder path={path} /> }),
  );
}

/** Only an address inside this page may be carried to after sign-in. */
export function safeRedirectTarget(value: unknown): string | undefined {
  if (typeof value !== "string" || !value.startsWith("/") || value.startsWith("//") || value.startsWith("/\\")) return undefined;
  return value;
}

export function buildRouteTree(root: AnyRoute): AnyRoute {
  const auth = createRoute({
    getParentRoute: () => root,
    id: "_auth",
    beforeLoad: ({ location }) => go(movedPath(location.pathname, location.search as Record<string, unknown>)),
    component: Outlet,
  });
  const landing = createRoute({
    getParentRoute: () => auth,
    path: "/",
    // an unsafe value is overwritten, not merely left out, so it cannot
    // pass through from the raw search
    validateSearch: (search: Record<string, unknown>): { redirect?: string } => ({ redirect: safeRedirectTarget(search.redirect) }),
    component: () => <Placeholder path="/home" />,
  });
  const till = createRoute({
    getParentRoute: () => auth,
    id: "_pos",
    beforeLoad: ({ location }) => {
      const session = currentSession();
      go(tillAreaGuard(session));
      const verdict = session.user ? tillPageGuard(location.pathname, session.user) : { allowed: true as const };
      if (!verdict.allowed && verdict.goTo && verdict.goTo !== location.pathname) go({ to: verdict.goTo });
    },
    component: Outlet,
  });
  const selfService = createRoute({ getParentRoute: () => auth, id: "_ess", beforeLoad: () => go(selfServiceGuard(currentSession())), component: Outlet });
  const backOffice = createRoute({
    getParentRoute: () => auth,
    id: "_admin",
    beforeLoad: ({ location }) => {
      const session = currentSession();
      go(backOfficeGuard(session));
      go(workspaceGuard(location.pathname, session.user));
    },
    component: Outlet,
  });
  const settings = createRoute({ getParentRoute: () => auth, path: "settings", component: Outlet });
  const settingsIndex = createRoute({ getParentRoute: () => settings, path: "/", component: () => <Placeholder path="/settings" /> });
  const open = pages(auth, ["/no-access", "/connect"]);
  auth.addChildren([
    landing,
    ...open,
    settings.addChildren([settingsIndex, ...pages(settings, SETTINGS_PATHS.map((path) => path.replace(/^\/settings/, "")))]),
    till.addChildren(pages(till, TILL_PATHS)),
    selfService.addChildren(pages(selfService, SELF_SERVICE_PATHS)),
    backOffice.addChildren(pages(backOffice, BACK_OFFICE_PATHS)),
  ]);
  const outside = pages(root, ["/web-login", "/pair", "/login", "/display"]);
  return root.addChildren([auth, ...outside]);
}
