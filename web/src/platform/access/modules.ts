// The modules a business can switch on, what each needs and which keys it
// brings; the modules this business has on are read in enabled-modules.ts,
// the device's last known list of them is last-known-modules.ts, their names
// module-names.ts.
import { MODULE_NAMES, type ModuleId } from "./module-names";
import { keysOf } from "./permission-keys";

export * from "./enabled-modules";
export * from "./last-known-modules";

/** The customer directory: the sale's customer and the payment's account sales go by it. */
export const CUSTOMER_MODULE = "customer-mgmt" satisfies ModuleId;

export interface ModuleInfo {
  id: string;
  name: string;
  isCore: boolean;
  dependencies: readonly string[];
  permissions: readonly string[];
  /** Shown on the modules page. */
  listed: boolean;
}

const m = (id: ModuleId, isCore: boolean, dependencies: ModuleId[], permissions: string[], listed = true): ModuleInfo => ({
  id,
  name: MODULE_NAMES[id],
  isCore,
  dependencies,
  permissions,
  listed,
});

export const moduleRegistry: readonly ModuleInfo[] = [
  m("pos-core", true, [], keysOf("pos.", "sale.create sale.void sale.employee return.create")),
  m("user-mgmt", true, [], keysOf("pos.", "user.create user.update user.delete role.view role.create role.update role.delete")),
  m("basic-inv", true, [], keysOf("pos.inventory.", "view adjust")),
  m("cash-mgmt", true, [], [...keysOf("pos.cash.", "drop payout"), ...keysOf("pos.shift.", "open close close_any view_own view_all")]),
  m(
    "advanced-inventory",
    false,
    ["basic-inv"],
    [
      ...keysOf("pos.inventory.", "transfer cycle_count transfer_receive"),
      ...keysOf(
        "admin.inventory.",
        "location.view location.create location.update location.delete batch.view batch.create batch.update transfer.view transfer.create transfer.approve transfer.receive transfer.cancel cycle_count.view cycle_count.create cycle_count.record cycle_count.review cycle_count.apply costing.view costing.configure reorder.view reorder.create reorder.update reorder.delete",
      ),
    ],
  ),
  m(
    "multi-location",
    false,
    ["advanced-inventory"],
    [
      ...keysOf("admin.inventory.transfer_request.", "view create review approve reject cancel"),
      ...keysOf("admin.inventory.location.", "hierarchy set_main"),
    ],
  ),
  m("discounts", false, ["pos-core"], keysOf("pos.discount.", "apply override_max")),
  m("loyalty", false, ["customer-mgmt"], [...keysOf("pos.loyalty.", "view redeem adjust"), "admin.loyalty.manage"]),
  m("customer-mgmt", false, ["pos-core"], keysOf("pos.customer.", "view create update address.add")),
  m(
    "reporting",
    false,
    ["pos-core"],
    [
      ...keysOf("pos.report.", "daily_summary shift_summary cashier_performance"),
      ...keysOf("pos.eod.", "run view_reports"),
      "admin.analytics.view",
    ],
  ),
  m("supplier-mgmt", false, ["advanced-inventory"], []),
  m(
    "purchasing",
    false,
    ["supplier-mgmt"],
    keysOf(
      "admin.purchasing.",
      "po.view po.create po.update po.approve po.cancel grn.view grn.create grn.complete invoice.view invoice.create invoice.update invoice.match",
    ),
  ),
  m("sales", false, ["customer-mgmt", "advanced-inventory"], keysOf("admin.sales.")),
  m("uom", false, ["basic-inv"], keysOf("admin.uom.")),
  m(
    "production",
    false,
    ["advanced-inventory", "uom"],
    [
      ...keysOf(
        "admin.production.",
        "bom.view bom.create bom.update bom.delete order.view order.create order.start order.complete order.cancel waste.view waste.create demand.view modifier.view modifier.create modifier.update modifier.delete",
      ),
      "pos.production.modifier.view",
    ],
  ),
  m("restaurant", false, ["pos-core"], [...keysOf("admin.restaurant."), ...keysOf("pos.restaurant.")]),
  m(
    "delivery",
    false,
    ["pos-core"],
    [
      ...keysOf(
        "admin.delivery.",
        "zone.view zone.create zone.update zone.delete driver.view driver.create driver.update driver.delete order.view",
      ),
      ...keysOf("pos.delivery."),
    ],
  ),
  m("ecommerce", false, ["advanced-inventory", "customer-mgmt"], keysOf("admin.channels.")),
  m("accounting", false, ["reporting"], [...keysOf("admin.accounting."), ...keysOf("admin.tax.")]),
  m("commissions", false, ["pos-core", "reporting"], [...keysOf("admin.commission."), "pos.commission.view_own"]),
  m("consignment", false, ["advanced-inventory", "supplier-mgmt"], keysOf("admin.consignment.")),
  m("hr-core", false, [], [...keysOf("admin.hr."), "hr.self.view"]),
  m("payroll", false, ["hr-core", "accounting"], keysOf("admin.payroll.")),
  m("pharmacy", false, [], keysOf("admin.pharmacy.")),
  m("menus", false, [], [...keysOf("admin.menus."), "pos.menus.item.set_availability"]),
  m("ai-assistant", false, [], keysOf("admin.ai.", "use policy.manage usage.view actions.confirm"), false),
  m("ai-mcp", false, [], ["admin.ai.mcp.connect"], false),
  m("delivery-apps", false, ["pos-core"], keysOf("admin.delivery.app.", "view manage correct_number")),
];

export function moduleById(id: string): ModuleInfo | undefined {
  return moduleRegistry.find((module) => module.id === id);
}

/** The active, non-core modules that need `id`, directly or through others. */
export function moduleDependents(id: string, active: readonly string[]): string[] {
  const found: string[] = [];
  const queue = [id];
  while (queue.length > 0) {
    const needed = queue.shift()!;
    for (const module of moduleRegistry) {
      if (module.isCore || !active.includes(module.id) || found.includes(module.id) || module.id === id) continue;
      if (module.dependencies.includes(needed)) {
        found.push(module.id);
        queue.push(module.id);
      }
    }
  }
  return found;
}
