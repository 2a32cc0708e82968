import { createMemoryHistory, createRootRoute, createRouter, RouterProvider } from "@tanstack/react-router";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { keepLastKnownModules, resetModules } from "../../../platform/access/modules";
import { useSessionStore } from "../../../platform/session/session-store";
import { withQueries } from "../../../test/queries";
import { ClusterSwitcher } from "./cluster-switcher";
import { topBarCrumbs } from "./crumbs";

async function show(path: string, modules: string[]) {
  keepLastKnownModules(modules);
  useSessionStore.setState({
    user: { id: "usr_x", email: "", name: "Maya", role: "owner", permissions: ["admin.accounting.view"] },
  } as never);
  const crumb = topBarCrumbs(path).find((candidate) => candidate.cluster)!;
  const root = createRootRoute({ component: () => <ClusterSwitcher crumb={crumb} path={path} /> });
  const router = createRouter({ routeTree: root, history: createMemoryHistory({ initialEntries: [path] }) });
  render(<RouterProvider router={router} />, { wrapper: withQueries() });
  await screen.findByText("Cash & bank");
}

afterEach(() => {
  resetModules();
  useSessionStore.setState({ user: null } as never);
});

describe("the cluster crumb", () => {
  it("opens a menu of the clusters' tabs, the current one marked", async () => {
    await show("/accounting/treasury", ["accounting", "sales", "purchasing"]);
    fireEvent.click(screen.getByRole("button", { name: "Cash & bank" }));
    const menu = screen.getByRole("menu");
    expect(
      within(menu)
        .getAllByRole("group")
        .map((group) => group.getAttribute("aria-label")),
    ).toEqual(["Books", "Subledgers", "Cash & bank", "Tax", "Setup"]);
    const current = within(menu)
      .getAllByRole("menuitem")
      .filter((link) => link.getAttribute("aria-current") === "page");
    expect(current.map((link) => link.getAttribute("href"))).toEqual(["/accounting/treasury"]);
  });

  it("is plain text when fewer than two clusters have tabs this person may see", async () => {
    await show("/accounting/treasury", []);
    expect(screen.queryByRole("button")).toBeNull();
  });
});
