import { describe, expect, it } from "vitest";
import { breadcrumbs, upTarget } from "./breadcrumbs";
import { backOfficeGroups, childGate, navigationCatalogue } from "./catalogue";
import { backOfficeGuard, movedPath, routeSection, selfServiceGuard, tillAreaGuard, workspaceGuard } from "./guards";
import { isNavVisible, tillNavigation, tillPageGuard } from "./till-navigation";

const person = (...permissions: string[]) => ({ permissions });
const modulesOn =
  (...ids: string[]) =>
  (id: string) =>
    ids.includes(id);

describe("till navigation", () => {
  it.each([
    ["a cashier opening reports goes to the sale", "/reports", person("pos.menu.sell"), { allowed: false, goTo: "/sale" }],
    ["a page below a menu entry is judged by it", "/reports/daily", person("pos.menu.sell"), { allowed: false, goTo: "/sale" }],
    ["tables open by permission even with the module off", "/tables", person("pos.menu.tables"), { allowed: true }],
    ["a path outside the menu is allowed", "/profile", person(), { allowed: true }],
    ["a prefix that is not a segment does not match", "/sales", person(), { allowed: true }],
    ["nothing visible leaves nowhere to go", "/sale", person("pos.menu.tables"), { allowed: false, goTo: null }],
    [
      "the first visible entry is chosen in menu order",
      "/sale",
      person("pos.menu.cash", "pos.menu.returns"),
      { allowed: false, goTo: "/returns" },
    ],
  ])("%s", (_case, path, user, verdict) => {
    expect(tillPageGuard(path, user, modulesOn())).toEqual(verdict);
  });

  it("shows a page with a module only while the module is on", () => {
    const user = person("pos.menu.sell", "pos.menu.tables");
    const shown = (...ids: string[]) =>
      tillNavigation.filter((entry) => isNavVisible(entry, user, modulesOn(...ids))).map((entry) => entry.path);
    expect(shown()).toEqual(["/sale"]);
    expect(shown("restaurant")).toEqual(["/sale", "/tables"]);
  });

  it("reads old roles without menu keys through the fallback keys", () => {
    const shown = tillNavigation.filter((entry) => isNavVisible(entry, person("pos.sale.create"), modulesOn())).map((entry) => entry.path);
    expect(shown).toEqual(["/sale", "/returns", "/cash", "/transactions", "/open-orders"]);
  });
});

describe("redirects", () => {
  it.each([
    ["/profile", {}, { to: "/settings/account" }],
    ["/account", {}, { to: "/settings/account" }],
    ["/users", { tab: "roles" }, { to: "/settings/roles" }],
    ["/users", { tab: "people" }, { to: "/settings/users" }],
    ["/roles", {}, { to: "/settings/roles" }],
    ["/modules", {}, { to: "/settings/modules" }],
    ["/exchange-rates", {}, { to: "/settings/rates" }],
    ["/restaurant/order-types", {}, { to: "/settings/order-types" }],
    ["/operations", {}, { to: "/store" }],
    ["/loyalty", { page: 2 }, { to: "/customers/loyalty", search: { page: 2 } }],
    ["/restaurant/delivery-config", {}, { to: "/delivery" }],
    ["/production/uom", {}, { to: "/inventory/uom", replace: true }],
    ["/settings/overview", {}, { to: "/settings" }],
    ["/settings", {}, null],
    ["/users/abc", {}, null],
  ])("%s %j", (path, search, redirect) => expect(movedPath(path, search)).toEqual(redirect));
});

describe("area guards", () => {
  const cashier = person("pos.menu.sell");
  const selfService = person("hr.self.view");
  const manager = person("pos.shift.view_all");
  it.each([
    ["till pages in a web session", () => tillAreaGuard({ user: cashier, web: true }), { to: "/home" }],
    ["till pages on the till", () => tillAreaGuard({ user: cashier, web: false }), null],
    ["self service without the key on the web", () => selfServiceGuard({ user: cashier, web: true }), { to: "/no-access" }],
    ["self service without the key on the till", () => selfServiceGuard({ user: cashier, web: false }), { to: "/sale" }],
    ["self service with the key", () => selfServiceGuard({ user: selfService, web: true }), null],
    ["back office, self service only, on the web", () => backOfficeGuard({ user: selfService, web: true }), { to: "/my" }],
    ["back office, nothing, on the web", () => backOfficeGuard({ user: cashier, web: true }), { to: "/no-access" }],
    ["back office, nothing, on the till", () => backOfficeGuard({ user: selfService, web: false }), { to: "/sale" }],
    ["back office with a shift key", () => backOfficeGuard({ user: manager, web: true }), null],
    ["back office without a person", () => backOfficeGuard({ user: null, web: true }), { to: "/no-access" }],
  ])("%s", (_case, guard, redirect) => expect(guard()).toEqual(redirect));

  it.each([
    ["/commerce", person("admin.orders.view"), null],
    ["/commerce", person("admin.inventory.view"), { to: "/home" }],
    ["/stock", person("admin.inventory.view"), null],
    ["/delivery/overview", person("admin.delivery.zone.view"), null],
    ["/delivery/overview", person("admin.dashboard.view"), { to: "/home" }],
    ["/dashboard", person("admin.catalog.view"), { to: "/home" }],
    ["/analytics", person("admin.analytics.view"), null],
    ["/discounts", person(), { to: "/home" }],
    ["/products", person(), null],
    ["/settings/overview", person(), null],
  ])("workspace %s", (path, user, redirect) => expect(workspaceGuard(path, user)).toEqual(redirect));
});

describe("catalogue", () => {
  it("gives each child its item's permission and module unless it has its own", () => {
    const purchasing = navigationCatalogue.flatMap((group) => group.items).find((entry) => entry.path === "/purchasing")!;
    const [orders] = purchasing.children!;
    const landed = purchasing.children!.find((entry) => entry.path === "/purchasing/landed-cost")!;
    expect(childGate(purchasing, orders!)).toEqual({ permission: "admin.purchasing.po.view", module: "purchasing" });
    expect(childGate(purchasing, landed)).toEqual({ permission: "admin.purchasing.landedCost.view", module: "purchasing" });
  });

  it("orders the groups for distribution businesses and leaves settings out of the menus", () => {
    expect(backOfficeGroups().map((group) => group.key)).toEqual([
      "commerce",
      "stock",
      "replenishment",
      "sales",
      "customers",
      "store",
      "production",
      "restaurant",
      "hr",
      "payroll",
      "finance",
    ]);
    expect(
      backOfficeGroups("petroleum-b2b")
        .map((group) => group.key)
        .slice(0, 6),
    ).toEqual(["sales", "customers", "replenishment", "stock", "finance", "commerce"]);
  });

  it.each([
    ["/settings", "settings"],
    ["/settings/users/abc", "settings"],
    ["/users", "settings"],
    ["/profile", "settings"],
    ["/home", "admin"],
    ["/commerce", "admin"],
    ["/products/123", "admin"],
    ["/accounting/wht", "admin"],
    ["/delivery", "admin"],
    ["/sale", "pos"],
    ["/my/leave", "pos"],
    ["/login", "shared"],
    ["/no-access", "shared"],
  ])("%s is a %s path", (path, section) => expect(routeSection(path)).toBe(section));
});

describe("breadcrumbs", () => {
  const trail = (path: string) => breadcrumbs(path).map((crumb) => crumb.labelKey);
  it.each([
    ["/commerce", ["navItem.home", "navGroup.commerce"]],
    ["/orders", ["navItem.home", "navGroup.commerce", "navItem.orders"]],
    ["/products/new", ["navItem.home", "navGroup.commerce", "navItem.products", "new"]],
    ["/products/new-ingredient", ["navItem.home", "navGroup.commerce", "navItem.products", "newIngredient"]],
    ["/products/p_1", ["navItem.home", "navGroup.commerce", "navItem.products", "edit"]],
    ["/orders/o_1", ["navItem.home", "navGroup.commerce", "navItem.orders", "details"]],
    ["/accounting/wht", ["navItem.home", "navGroup.finance", "navItem.accounting", "admin:navItem.accountingWht"]],
    ["/delivery-apps/report", ["navItem.home", "navGroup.commerce", "navItem.deliveryApps", "navItem.deliveryAppsReport"]],
    ["/nowhere", []],
  ])("%s", (path, labels) => expect(trail(path)).toEqual(labels));

  it.each([
    ["/commerce", "/home"],
    ["/orders", "/commerce"],
    ["/orders/o_1", "/orders"],
    ["/accounting/wht", "/accounting"],
    ["/purchasing/orders", "/replenishment"],
    ["/channels/conflicts", "/commerce"],
    ["/delivery", "/home"],
    ["/login", null],
  ])("up from %s leads to %s", (path, up) => expect(upTarget(path)).toBe(up));
});
