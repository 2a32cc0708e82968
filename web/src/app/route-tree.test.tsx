import { QueryClient } from "@tanstack/react-query";
import { describe, expect, expectTypeOf, it } from "vitest";
import { createMemoryHistory, createRootRouteWithContext, createRouter, Outlet, type RegisteredRouter } from "@tanstack/react-router";
import { deliveryWorkspace, navigationCatalogue } from "../platform/navigation/catalogue";
import type { Session } from "../platform/navigation/guards";
import { MOVED } from "../platform/navigation/moved-paths";
import { WORKSPACE_OVERVIEW_PATHS } from "../platform/navigation/paths";
import { tillNavigation } from "../platform/navigation/till-navigation";
import { settingsItems } from "../platform/settings/catalogue";
import type { PageContext } from "./page-context";
import { safeRedirectTarget } from "../platform/navigation/redirect-target";
import { buildRouteTree, placeholderTitle } from "./route-tree";

// The router's context with only what the guards read: the session, and the
// query cache the business's modules are read from (empty: none is known).
function contextWith(session: Session): PageContext {
  const state = { user: session.user, sessionType: session.web ? "web" : "terminal" };
  return { session: { getState: () => state }, queryClient: new QueryClient() } as unknown as PageContext;
}

async function open(path: string, session: Session) {
  const root = createRootRouteWithContext<PageContext>()({ component: Outlet });
  const router = createRouter({
    routeTree: buildRouteTree(root),
    context: contextWith(session),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  await router.load();
  return router;
}

async function landsOn(path: string, session: Session): Promise<string> {
  const { pathname, searchStr } = (await open(path, session)).state.location;
  return pathname + searchStr;
}

const person = (...permissions: string[]) => ({ permissions });
const web = (...permissions: string[]): Session => ({ user: person(...permissions), web: true });
const till = (...permissions: string[]): Session => ({ user: person(...permissions), web: false });

describe("route guards and redirects", () => {
  it.each([
    ["a cashier opening reports on the till", "/reports", till("pos.menu.sell"), "/sale"],
    ["a cashier opening tables with the module off", "/tables", till("pos.menu.tables"), "/tables"],
    ["a web session opening the sale", "/sale", web("admin.dashboard.view"), "/home"],
    ["self service only, opening the dashboard on the web", "/dashboard", web("hr.self.view"), "/my"],
    ["no back-office key, on the till", "/orders", till("pos.menu.sell"), "/sale"],
    ["an overview with nothing open in it", "/stock", web("admin.dashboard.view"), "/home"],
    ["an overview with something open", "/stock", web("admin.inventory.view"), "/stock"],
    ["people with the roles tab", "/users?tab=roles", web("pos.user.view", "pos.role.view"), "/settings/roles"],
    ["people without a tab", "/users", web("pos.user.view"), "/settings/users"],
    ["loyalty keeping its search", "/loyalty?page=2", web("admin.loyalty.manage"), "/customers/loyalty?page=2"],
    ["units moved to inventory", "/production/uom", web("admin.uom.view"), "/inventory/uom"],
    ["the settings overview", "/settings/overview", web("admin.settings.view"), "/settings/account"],
    ["the settings, for a person with no back-office page", "/settings", web(), "/settings/account"],
    ["a settings page whose back-office page the person may not see", "/settings/users", web("admin.dashboard.view"), "/settings/account"],
    ["the sync page on the till", "/settings/sync", till(), "/settings/sync"],
    ["the sync page in a web session", "/settings/sync", web("admin.settings.view"), "/settings/account"],
    ["the old printers tab", "/settings/general?tab=printers", web("admin.settings.view"), "/settings/device"],
    ["the old business tab, which stays", "/settings/general?tab=business", web("admin.settings.view"), "/settings/general?tab=business"],
    ["an old tab that no page took", "/settings/general?tab=billing", web("admin.settings.view"), "/settings/account"],
    ["self service without its key on the till", "/my/leave", till("pos.menu.sell"), "/sale"],
    ["a record page of the back office", "/purchasing/orders/po_1", web("admin.purchasing.po.view"), "/purchasing/orders/po_1"],
    ["the window's start file, nobody signed in", "/index.html", { user: null, web: false }, "/"],
    ["the window's start file keeps its search", "/index.html?redirect=%2Forders", web("admin.dashboard.view"), "/?redirect=%2Forders"],
  ])("%s", async (_case, path, session, landed) => {
    expect(await landsOn(path, session)).toBe(landed);
  });

  it("keeps the landing's redirect value only when it stays inside the page", async () => {
    const landingSearch = async (path: string): Promise<unknown> => (await open(path, web())).state.matches.at(-1)?.search;
    expect(await landingSearch("/?redirect=%2Forders")).toEqual({ redirect: "/orders" });
    expect(await landingSearch("/?redirect=%2F%2Fevil.example")).toEqual({});
    expect(["/a", "//x", "/\\x", "https://x", 3, "/", "/orders\n//evil.example", "/a\u0000b", "/a\u007f"].map(safeRedirectTarget)).toEqual([
      "/a",
      undefined,
      undefined,
      undefined,
      undefined,
      undefined,
      undefined,
      undefined,
      undefined,
    ]);
  });

  it.each([
    ["/shift-history", "Shift history"],
    ["/orders/$orderId", "Orders"],
  ])("titles the page still to come at %s", (path, title) => expect(placeholderTitle(path)).toBe(title));
});

describe("the addresses of the route tree", () => {
  // The registered router's addresses, as links and redirects are checked against them.
  type Address = keyof RegisteredRouter["routesByPath"];

  it("spells every page's address as a type, those built from lists too", () => {
    expectTypeOf<"/" | "/login" | "/web-login" | "/kit-demo/views" | "/settings/overview" | "/index.html">().toExtend<Address>();
    expectTypeOf<"/sale" | "/delivery/$deliveryId" | "/my/leave" | "/settings/order-types" | "/settings/sync">().toExtend<Address>();
    expectTypeOf<
      "/products/packs" | "/inventory/counts/$countId" | "/purchasing/landed-cost/new" | "/accounting/tax"
    >().toExtend<Address>();
    // A tree whose types broke down would take any string for an address, and check no link.
    expectTypeOf<string>().not.toExtend<Address>();
    expectTypeOf<"/products/nope" | "/settings/nope" | "/sale/">().not.toExtend<Address>();
  });

  it("has a route for every path the catalogues and redirects lead to", () => {
    const root = createRootRouteWithContext<PageContext>()({ component: Outlet });
    const routes = createRouter({ routeTree: buildRouteTree(root), context: contextWith(till()) }).routesByPath as Record<string, unknown>;
    const led = [
      ...navigationCatalogue.flatMap((group) => [
        group.overviewPath,
        ...group.items.flatMap((item) => [item.path, ...(item.children ?? []).map((child) => child.path)]),
      ]),
      deliveryWorkspace.path,
      deliveryWorkspace.exactPath,
      ...WORKSPACE_OVERVIEW_PATHS,
      ...tillNavigation.map((entry) => entry.path),
      ...settingsItems.map((item) => item.path),
      ...Object.values(MOVED),
    ];
    expect(led.filter((path) => !(path in routes))).toEqual([]);
  });
});
