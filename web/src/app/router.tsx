// The route tree. The frame owns only the root; the screens join it as
// child routes of `rootRoute`, each page loaded on demand through lazyPage
// (never the router's own lazy component, which has a reload rule of its own).
import { createRootRoute, createRouter, Outlet } from "@tanstack/react-router";
import { buildRouteTree } from "../navigation/route-tree";
import { NotFoundPage } from "./not-found-page";
import { RootLayout } from "./root-layout";

export const rootRoute = createRootRoute({
  component: () => (
    <RootLayout>
      <Outlet />
    </RootLayout>
  ),
  notFoundComponent: () => <NotFoundPage />,
});

export function createAppRouter() {
  return createRouter({
    routeTree: buildRouteTree(rootRoute),
    // Start loading a page when the person points at or focuses its link.
    defaultPreload: "intent",
  });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }
}
