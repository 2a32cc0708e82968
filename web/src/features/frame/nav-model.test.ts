import { describe, expect, it } from "vitest";
import {
  adminRail,
  adminStartPath,
  avatarLetters,
  badgeText,
  currentEntryPath,
  openOrdersBadge,
  sidebarMode,
  tillMenu,
  visiblePins,
  waitingOrdersCount,
} from "./nav-model";

const person = (...permissions: string[]) => ({ permissions });
const cashier = person(
  "pos.menu.sell",
  "pos.menu.returns",
  "pos.menu.cash",
  "pos.menu.transactions",
  "pos.menu.reports",
  "pos.menu.open_orders",
  "pos.menu.tables",
);
const modulesOn =
  (...ids: string[]) =>
  (id: string) =>
    ids.includes(id);

describe("the till menu", () => {
  const menu = (over: Partial<Parameters<typeof tillMenu>[0]> = {}) =>
    tillMenu({ user: cashier, moduleOn: modulesOn(), web: false, hasOpenShift: true, needsShift: true, canOpenShift: true, ...over });

  it("lists what the role opens and the module allows, the first six apart from the rest", () => {
    const open = menu({ moduleOn: modulesOn("restaurant") });
    expect(open.prominent).toBe("sale");
    // Reports needs the reporting module; tables the restaurant one.
    expect(open.first.map((e) => e.path)).toEqual(["/returns", "/cash", "/transactions", "/open-orders"]);
    expect(open.rest.map((e) => e.path)).toEqual(["/tables"]);
    expect(menu({ moduleOn: modulesOn("reporting") }).first.map((e) => e.path)).toContain("/reports");
    expect(menu({ user: person("pos.menu.sell") }).first).toEqual([]);
  });

  it("without an open shift offers Open Shift and locks all but transactions and reports", () => {
    const closed = menu({ hasOpenShift: false, moduleOn: modulesOn("reporting") });
    expect(closed.prominent).toBe("openShift");
    expect(closed.first.filter((e) => !e.locked).map((e) => e.path)).toEqual(["/transactions", "/reports"]);
    expect(menu({ hasOpenShift: false, needsShift: false }).first.every((e) => !e.locked)).toBe(true);
    expect(menu({ hasOpenShift: false, canOpenShift: false }).prominent).toBe("sale");
    expect(menu({ web: true, hasOpenShift: false }).prominent).toBeNull();
  });

  it.each([
    [0, true, null],
    [2, true, { count: 2, colour: "muted" }],
    [4, true, { count: 4, colour: "warning" }],
    [5, true, { count: 5, colour: "destructive", pulse: true }],
    [4, false, null],
  ])("%i open orders, shift open %s: badge %j", (count, shift, badge) => {
    expect(openOrdersBadge(count, shift)).toEqual(badge);
  });

  it("counts the orders waiting besides the one on screen, with items, that this till can switch to", () => {
    const order = (isCurrent: boolean, itemCount: number, heldOnServer: "here" | "elsewhere" | "needsConnection" = "here") => ({
      isCurrent,
      itemCount,
      heldOnServer,
    });
    expect(
      waitingOrdersCount([
        order(true, 3),
        order(false, 2),
        order(false, 0),
        order(false, 1, "elsewhere"),
        order(false, 1, "needsConnection"),
        order(false, 5),
      ]),
    ).toBe(2);
    expect(waitingOrdersCount(undefined)).toBe(0);
  });

  it("reads 99+ from a hundred", () => {
    expect([99, 100, 120].map(badgeText)).toEqual(["99", "99+", "99+"]);
  });
});

describe("the menu a path shows", () => {
  it.each([
    ["/home", "pos", "admin"],
    ["/sales/invoices/inv_1", "pos", "admin"],
    ["/settings/users", "pos", "admin"],
    ["/delivery", "pos", "admin"],
    ["/sale", "admin", "pos"],
    ["/profile", "admin", "admin"],
    ["/profile", "pos", "pos"],
  ] as const)("%s after %s is %s", (path, last, mode) => {
    expect(sidebarMode(path, last)).toBe(mode);
  });

  it("marks the longest known entry the path lies in", () => {
    expect(currentEntryPath("/inventory/counts/cnt_4")).toBe("/inventory/counts");
    expect(currentEntryPath("/salesy")).toBeNull();
  });
});

describe("the back-office rail", () => {
  it("shows only groups with a visible item, the delivery workspace by its module, and the pins the person may see", () => {
    const manager = person("admin.orders.view", "pos.register.view", "admin.delivery.zone.view", "admin.sales.invoice.view");
    const rail = adminRail({ user: manager, moduleOn: modulesOn(), pinnedPaths: ["/orders", "/sales/invoices", "/nowhere", "/registers"] });
    expect(rail.groups.map((g) => g.group.key)).toEqual(["commerce", "store"]);
    expect(rail.groups[0]!.items.map((i) => i.path)).toEqual(["/orders"]);
    expect(rail.delivery).toBe(false);
    // The invoices need the sales module; an unknown path is no entry.
    expect(rail.pins.map((p) => p.path)).toEqual(["/orders", "/registers"]);
    const withModules = adminRail({ user: manager, moduleOn: modulesOn("sales", "delivery"), pinnedPaths: [] });
    expect(withModules.groups.map((g) => g.group.key)).toEqual(["commerce", "sales", "store"]);
    expect(withModules.delivery).toBe(true);
  });

  it("puts the distribution groups first for a distributor", () => {
    const all = person("admin.sales.invoice.view", "pos.register.view", "admin.orders.view");
    const rail = adminRail({ user: all, moduleOn: modulesOn("sales"), pinnedPaths: [], businessType: "petroleum-b2b" });
    expect(rail.groups.map((g) => g.group.key)).toEqual(["sales", "commerce", "store"]);
  });

  it("keeps the first five pins", () => {
    const paths = ["/orders", "/registers", "/tills", "/shift-history", "/transaction-history", "/activity"];
    const everyone = person(
      "admin.orders.view",
      "pos.register.view",
      "pos.terminals.view",
      "pos.shift.view_all",
      "pos.transaction.view_all",
      "pos.audit.view_all",
    );
    expect(visiblePins(paths, { user: everyone }).map((p) => p.path)).toEqual(paths.slice(0, 5));
  });
});

describe("the person block", () => {
  it.each([
    ["Lina Saad", "LS"],
    ["Lina  Maria Saad", "LS"],
    ["Maya", "M"],
    ["   ", "?"],
    [null, "U"],
  ])("%j shows %s", (name, letters) => {
    expect(avatarLetters(name)).toBe(letters);
  });

  it("switches to the back office at home only with the dashboard", () => {
    expect(adminStartPath(person("admin.dashboard.view"))).toBe("/home");
    expect(adminStartPath(person("pos.menu.sell"))).toBe("/sale");
  });
});
