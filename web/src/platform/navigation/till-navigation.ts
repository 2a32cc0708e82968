// The till's menu, in menu order, and the guard that keeps a person on the
// till pages their role opens.
import { hasPermission, type PermissionHolder } from "../../domain/account/permissions";
import { pathIsWithin } from "./paths";

export interface TillNavEntry {
  path: string;
  label: string;
  permission: string;
  module?: string;
}

export const tillNavigation: readonly TillNavEntry[] = [
  { path: "/sale", label: "Sale", permission: "pos.menu.sell" },
  { path: "/returns", label: "Returns", permission: "pos.menu.returns" },
  { path: "/cash", label: "Cash", permission: "pos.menu.cash" },
  { path: "/transactions", label: "History", permission: "pos.menu.transactions" },
  { path: "/reports", label: "Reports", permission: "pos.menu.reports", module: "reporting" },
  { path: "/open-orders", label: "Held Orders", permission: "pos.menu.open_orders" },
  { path: "/quick-count", label: "Count", permission: "pos.menu.stock_count", module: "advanced-inventory" },
  { path: "/quick-waste", label: "Waste", permission: "pos.menu.waste", module: "production" },
  { path: "/tables", label: "Tables", permission: "pos.menu.tables", module: "restaurant" },
  { path: "/kitchen", label: "Kitchen", permission: "pos.menu.kitchen", module: "restaurant" },
  { path: "/deliveries", label: "Deliveries", permission: "pos.menu.deliveries", module: "delivery" },
  { path: "/my-commissions", label: "My Commissions", permission: "pos.menu.my_commissions", module: "commissions" },
  { path: "/my/payslips", label: "My Payslips", permission: "pos.menu.my_payslips", module: "payroll" },
  { path: "/my/leave", label: "My Leave", permission: "pos.menu.my_leave", module: "hr-core" },
];

export interface Gate {
  permission?: string;
  module?: string;
}

export type ModuleCheck = (id: string) => boolean;

/**
 * Shown when the person holds its permission and its module is on. A gate of
 * a permission alone needs no check of modules; without one, a module's gate
 * stays shut.
 */
export function isNavVisible(entry: Gate, user: PermissionHolder | null | undefined, moduleOn?: ModuleCheck): boolean {
  return (!entry.permission || hasPermission(user, entry.permission)) && (!entry.module || moduleOn?.(entry.module) === true);
}

export { pathIsWithin };

export type TillGuardVerdict = { allowed: true } | { allowed: false; goTo: string | null };

/** Checks the permission only: a page whose module is off still opens. */
export function tillPageGuard(path: string, user: PermissionHolder | null | undefined, moduleOn: ModuleCheck): TillGuardVerdict {
  const entry = tillNavigation.find((candidate) => pathIsWithin(path, candidate.path));
  if (!entry || hasPermission(user, entry.permission)) return { allowed: true };
  const first = tillNavigation.find((candidate) => isNavVisible(candidate, user, moduleOn));
  return { allowed: false, goTo: first?.path ?? null };
}
