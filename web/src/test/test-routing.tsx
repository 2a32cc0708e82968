// Renders a screen inside a memory router, with stand-in pages at the
// addresses it may send the person to, so a test can read where it went.
import type { ReactNode } from "react";
import { act, render } from "@testing-library/react";
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";

export async function renderAt(path: string, screens: Record<string, () => ReactNode>, elsewhere: string[] = []) {
  const root = createRootRoute({ component: Outlet });
  const routes = [
    ...Object.entries(screens).map(([at, component]) => createRoute({ getParentRoute: () => root, path: at, component })),
    ...elsewhere.map((at) => createRoute({ getParentRoute: () => root, path: at, component: () => <p>page {at}</p> })),
  ];
  const router = createRouter({ routeTree: root.addChildren(routes), history: createMemoryHistory({ initialEntries: [path] }) });
  await act(async () => {
    render(<RouterProvider router={router} />);
  });
  return router;
}
