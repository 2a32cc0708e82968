// What a signed-in person may do, from the keys of their role. The server
// remains the authority; this only decides what the page shows.

export interface PermissionHolder {
  permissions: readonly string[];
}

const MENU = "pos.menu.";

/** Menu keys of roles written before the menu keys existed. */
export const menuKeyFallback: Record<string, "everyone" | (string & {})> = {
  "pos.menu.sell": "pos.sale.create",
  "pos.menu.returns": "pos.sale.create",
  "pos.menu.cash": "pos.sale.create",
  "pos.menu.transactions": "pos.sale.create",
  "pos.menu.open_orders": "pos.sale.create",
  "pos.menu.reports": "pos.report.shift_summary",
  "pos.menu.stock_count": "pos.inventory.cycle_count",
  "pos.menu.waste": "admin.production.waste.create",
  "pos.menu.tables": "everyone",
  "pos.menu.kitchen": "everyone",
  "pos.menu.deliveries": "everyone",
  "pos.menu.my_commissions": "pos.commission.view_own",
  "pos.menu.my_payslips": "hr.self.view",
  "pos.menu.my_leave": "hr.self.view",
};

export function hasPermission(user: PermissionHolder | null | undefined, key: string): boolean {
  if (!user) return false;
  const held = user.permissions;
  if (held.includes(key)) return true;
  if (!key.startsWith(MENU)) return false;
  // A role that uses menu keys at all is taken literally.
  if (held.some((k) => k.startsWith(MENU))) return false;
  const before = menuKeyFallback[key];
  if (before === undefined) return false;
  return before === "everyone" || held.includes(before);
}

export function hasAnyPermissionPrefix(user: PermissionHolder | null | undefined, ...prefixes: string[]): boolean {
  if (!user) return false;
  return user.permissions.some((key) => prefixes.some((prefix) => key.startsWith(prefix)));
}

export type RefusalSubject = { kind: "module"; id: string } | { kind: "permission"; key: string };

/** What a server refusal names: a module that is off, or a missing key. */
export function refusalSubject(message: string): RefusalSubject | null {
  const module = /^Module '([^']+)' is not enabled$/.exec(message);
  if (module) return { kind: "module", id: module[1]! };
  const permission = /Permission '([^']+)' required/.exec(message);
  return permission ? { kind: "permission", key: permission[1]! } : null;
}
