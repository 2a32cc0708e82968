import { createMemoryHistory, createRootRoute, createRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { backOfficeGroups } from "../../navigation/catalogue";
import { WORKSPACE_OVERVIEW_PATHS } from "../../navigation/paths";
import type { HubCard } from "./hub-rules";
import { HUB_PLACEHOLDERS, WorkspaceHub } from "./workspace-hub";

const card = (path: string, labelKey: string, extra: Partial<HubCard> = {}): HubCard => ({
  path,
  labelKey,
  icon: "page",
  open: true,
  links: [],
  pageCount: null,
  ...extra,
});

const CARDS = [
  card("/purchasing", "navItem.purchasing", { links: [{ path: "/purchasing/orders", labelKey: "navItem.purchasingOrders" }] }),
  card("/accounting", "navItem.accounting", { pageCount: 12 }),
  card("/suppliers", "navItem.suppliers", { open: false }),
];

function showHub(cards: HubCard[], modulesKnown: boolean) {
  const root = createRootRoute();
  const hub = createRoute({
    getParentRoute: () => root,
    path: "/replenishment",
    component: () => <WorkspaceHub titleKey="navGroup.replenishment" cards={cards} modulesKnown={modulesKnown} />,
  });
  const home = createRoute({ getParentRoute: () => root, path: "/home", component: () => <p>Home page</p> });
  const router = createRouter({
    routeTree: root.addChildren([hub, home]),
    history: createMemoryHistory({ initialEntries: ["/replenishment"] }),
  });
  render(<RouterProvider router={router} />);
  return router;
}

describe("a workspace hub", () => {
  it("links the entries that may be opened with their child pages or page count, and dims the others", async () => {
    showHub(CARDS, true);
    await screen.findByRole("heading", { name: "Replenishment" });
    expect(screen.getByRole("link", { name: /Purchasing/ }).getAttribute("href")).toBe("/purchasing");
    expect(screen.getByRole("link", { name: "Purchase orders" }).getAttribute("href")).toBe("/purchasing/orders");
    expect(screen.getByText("12 pages")).toBeTruthy();
    const suppliers = screen.getByText("Suppliers").closest("li")!;
    expect(suppliers.getAttribute("aria-disabled")).toBe("true");
    expect(suppliers.querySelector("a")).toBeNull();
  });

  it("holds the places with placeholder cards while the modules load, and goes Home when nothing may be opened", async () => {
    const closed = CARDS.map((entry) => ({ ...entry, open: false }));
    showHub(closed, false);
    await screen.findByRole("heading", { name: "Replenishment" });
    expect(document.querySelectorAll(".kit-hub-card.is-placeholder")).toHaveLength(HUB_PLACEHOLDERS);
    expect(HUB_PLACEHOLDERS).toBeGreaterThanOrEqual(3);
    const router = showHub(closed, true);
    await waitFor(() => expect(router.state.location.pathname).toBe("/home"));
  });

  it("is the page of each workspace's overview", () => {
    expect([...WORKSPACE_OVERVIEW_PATHS].sort()).toEqual(
      backOfficeGroups()
        .map((group) => group.overviewPath)
        .sort(),
    );
  });
});
