import { describe, expect, it } from "vitest";
import { hasAnyPermissionPrefix, hasPermission, refusalSubject } from "../../domain/account/permissions";
import { PERMISSION_KEYS } from "./permission-keys";
import { QueryClient } from "@tanstack/react-query";
import { enabledModulesKey } from "../server/queries";
import {
  keepLastKnownModules,
  knownModules,
  LAST_KNOWN_MODULES_KEY,
  moduleCheck,
  moduleDependents,
  moduleRegistry,
  resetModules,
} from "./modules";

const user = (...permissions: string[]) => ({ permissions });
const menus = ["sell", "returns", "cash", "transactions", "open_orders", "tables", "kitchen", "deliveries", "reports"];
const visible = (holder: { permissions: string[] }) => menus.filter((menu) => hasPermission(holder, `pos.menu.${menu}`));

describe("permissions", () => {
  it.each([
    [
      "an older role with sales",
      user("pos.sale.create"),
      ["sell", "returns", "cash", "transactions", "open_orders", "tables", "kitchen", "deliveries"],
    ],
    ["a role with one menu key", user("pos.sale.create", "pos.menu.sell"), ["sell"]],
    ["an older role with shift reports", user("pos.report.shift_summary"), ["tables", "kitchen", "deliveries", "reports"]],
    ["a role with no keys", user(), ["tables", "kitchen", "deliveries"]],
  ])("menus of %s", (_name, holder, shown) => {
    expect(visible(holder)).toEqual(shown);
  });

  it("answers plain keys and prefixes, and nothing without a user", () => {
    const cashier = user("pos.sale.create", "admin.catalog.view");
    expect(hasPermission(cashier, "admin.catalog.view")).toBe(true);
    expect(hasPermission(cashier, "admin.catalog.update")).toBe(false);
    expect(hasPermission(cashier, "pos.menu.unknown")).toBe(false);
    expect(hasPermission(null, "pos.menu.tables")).toBe(false);
    expect(hasAnyPermissionPrefix(cashier, "hr.", "admin.catalog.")).toBe(true);
    expect(hasAnyPermissionPrefix(cashier, "admin.hr.")).toBe(false);
  });

  it.each([
    ["Module 'restaurant' is not enabled", { kind: "module", id: "restaurant" }],
    ["Permission 'pos.refund' required", { kind: "permission", key: "pos.refund" }],
    ["FORBIDDEN: Permission 'admin.catalog.update' required to save", { kind: "permission", key: "admin.catalog.update" }],
    ["Network down", null],
  ])("refusal %s", (message, subject) => {
    expect(refusalSubject(message)).toEqual(subject);
  });
});

describe("modules", () => {
  it("brings only catalogue keys and leaves the rest to everyone", () => {
    const brought = new Set(moduleRegistry.flatMap((module) => module.permissions));
    for (const key of brought) expect(PERMISSION_KEYS).toContain(key);
    for (const key of ["admin.catalog.view", "pos.menu.sell", "pos.register.create"]) expect(brought.has(key)).toBe(false);
    for (const module of moduleRegistry)
      for (const needed of module.dependencies) expect(moduleRegistry.map((x) => x.id)).toContain(needed);
  });

  it("finds the active modules that need one, through others too", () => {
    const active = ["pos-core", "reporting", "accounting", "commissions", "payroll", "hr-core", "restaurant"];
    expect(moduleDependents("reporting", active)).toEqual(["accounting", "commissions", "payroll"]);
    expect(moduleDependents("reporting", ["reporting", "payroll"])).toEqual([]);
    expect(moduleDependents("not-a-module", active)).toEqual([]);
  });

  it("keeps the last known modules and forgets them at sign-out", () => {
    const cache = new QueryClient();
    keepLastKnownModules(["restaurant", "delivery"]);
    expect(moduleCheck(cache)("restaurant")).toBe(true);
    expect(JSON.parse(window.localStorage.getItem(LAST_KNOWN_MODULES_KEY)!)).toEqual(["restaurant", "delivery"]);
    resetModules();
    expect(moduleCheck(cache)("restaurant")).toBe(false);
    expect(window.localStorage.getItem(LAST_KNOWN_MODULES_KEY)).toBeNull();
  });

  it("takes the server's answer over the last known list, outside a render too", () => {
    const cache = new QueryClient();
    keepLastKnownModules(["restaurant"]);
    expect(knownModules(cache)).toEqual({ ids: ["restaurant"], loaded: false });
    cache.setQueryData(enabledModulesKey(), ["delivery"]);
    expect(knownModules(cache)).toEqual({ ids: ["delivery"], loaded: true });
    expect([moduleCheck(cache)("restaurant"), moduleCheck(cache)("delivery")]).toEqual([false, true]);
  });
});
