// The routes under the root: the sign-in and pairing screens, the customer
// display, and the signed-in areas with the guards that run before a page
// loads. Pages not built yet show their title only.
import { createRoute, Outlet, redirect, type AnyRoute } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { lazyPage } from "../boot/lazy-page";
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

// Control characters are cut out or read as separators by some address
// parsers, so a path holding one may not mean what it shows.
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f-\u009f]/;

/** Only an address inside this page may be carried to after sign-in. */
export function safeRedirectTarget(value: unknown): string | undefined {
  if (typeof value !== "string" || !value.startsWith("/") || value === "/") return undefined;
  if (value.startsWith("//") || value.startsWith("/\\") || CONTROL_CHARACTER.test(value)) return undefined;
  return value;
}

// Each page module also exports its parts; only the page itself is loaded here.
const LandingPage = lazyPage(() => import("../landing/landing-page").then(({ LandingPage }) => ({ LandingPage })), "LandingPage");
const TillSignInPage = lazyPage(() => import("../sign-in/till-sign-in-page").then(({ TillSignInPage }) => ({ TillSignInPage })), "TillSignInPage");
const WebSignInPage = lazyPage(() => import("../sign-in/web-sign-in-page").then(({ WebSignInPage }) => ({ WebSignInPage })), "WebSignInPage");
const PairPage = lazyPage(() => import("../pairing/pair-page").then(({ PairPage }) => ({ PairPage })), "PairPage");
const NoAccessPage = lazyPage(() => import("../sign-in/no-access-page").then(({ NoAccessPage }) => ({ NoAccessPage })), "NoAccessPage");
const SignedInFrame = lazyPage(() => import("../session/signed-in-frame").then(({ SignedInFrame }) => ({ SignedInFrame })), "SignedInFrame");
const CustomerDisplayPage = lazyPage(() => import("../display/board").then(({ CustomerDisplayPage }) => ({ CustomerDisplayPage })), "CustomerDisplayPage");
const ConnectPage = lazyPage(() => import("../sign-in/connect-page").then(({ ConnectPage }) => ({ ConnectPage })), "ConnectPage");

function page(parent: AnyRoute, path: string, component: () => ReactNode): AnyRoute {
  return createRoute({ getParentRoute: () => parent, path, component });
}

export function buildRouteTree(root: AnyRoute): AnyRoute {
  const auth = createRoute({
    getParentRoute: () => root,
    id: "_auth",
    beforeLoad: ({ location }) => go(movedPath(location.pathname, location.search as Record<string, unknown>)),
    component: () => <SignedInFrame />,
  });
  const landing = createRoute({
    getParentRoute: () => auth,
    path: "/",
    // an unsafe value is overwritten, not merely left out, so it cannot
    // pass through from the raw search
    validateSearch: (search: Record<string, unknown>): { redirect?: string } => ({ redirect: safeRedirectTarget(search.redirect) }),
    component: () => <LandingPage />,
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
  const open = [page(auth, "no-access", () => <NoAccessPage />), page(auth, "connect", () => <ConnectPage />)];
  auth.addChildren([
    landing,
    ...open,
    settings.addChildren([settingsIndex, ...pages(settings, SETTINGS_PATHS.map((path) => path.replace(/^\/settings/, "")))]),
    till.addChildren(pages(till, TILL_PATHS)),
    selfService.addChildren(pages(selfService, SELF_SERVICE_PATHS)),
    backOffice.addChildren(pages(backOffice, BACK_OFFICE_PATHS)),
  ]);
  const outside = [
    page(root, "web-login", () => <WebSignInPage />),
    page(root, "pair", () => <PairPage />),
    page(root, "login", () => <TillSignInPage />),
    page(root, "display", () => <CustomerDisplayPage />),
  ];
  // The till's window opens the page's file itself, "/index.html"; the page
  // starts from its landing as a browser at "/" does.
  const startFile = createRoute({
    getParentRoute: () => root,
    path: "index.html",
    beforeLoad: ({ location }) => go({ to: "/", search: location.search as Record<string, unknown>, replace: true }),
  });
  return root.addChildren([auth, ...outside, startFile]);
}
