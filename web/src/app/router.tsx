// The router: the root route with the page's context, and the route tree
// under it. The frame owns only the root; the screens join it as child
// routes (see route-tree.tsx), each page loaded on demand through lazyPage
// (never the router's own lazy component, which has a reload rule of its own).
import { createRootRouteWithContext, createRouter, Outlet } from "@tanstack/react-router";
import { NotFoundPage } from "./not-found-page";
import type { PageContext } from "./page-context";
import { RootLayout } from "./root-layout";
import { buildRouteTree } from "./route-tree";

export const rootRoute = createRootRouteWithContext<PageContext>()({
  component: () => (
    <RootLayout>
      <Outlet />
    </RootLayout>
  ),
  notFoundComponent: () => <NotFoundPage />,
});

export type RootRoute = typeof rootRoute;

export function createAppRouter(context: PageContext) {
  return createRouter({
    routeTree: buildRouteTree(rootRoute),
    context,
    // Start loading a page when the person points at or focuses its link.
    defaultPreload: "intent",
  });
}

export type AppRouter = ReturnType<typeof createAppRouter>;

// Registered, so a link, navigation or redirect written with its address,
// and every search and parameter read, is checked against this route tree.
// An address held in a string, as the catalogues hold theirs, is taken as it
// is: the route tree's test checks those against the routes.
declare module "@tanstack/react-router" {
  interface Register {
    router: AppRouter;
  }
}
