// The modules a business can switch on, what each needs and which keys it
// brings, and the store of the modules this business has on.
import { create } from "zustand";
import { keysOf } from "./permission-keys";
import { readStoredJson, safeLocalStorage, writeStoredText } from "../lib/storage";

export interface ModuleInfo {
  id: string;
  name: string;
  isCore: boolean;
  dependencies: readonly string[];
  permissions: readonly string[];
  /** Shown on the modules page. */
  listed: boolean;
}

const m = (id: string, name: string, isCore: boolean, dependencies: string[], permissions: string[], listed = true): ModuleInfo => ({
  id,
  name,
  isCore,
  dependencies,
  permissions,
  listed,
});

export const moduleRegistry: readonly ModuleInfo[] = [
  m("pos-core", "POS Core", true, [], keysOf("pos.", "sale.create sale.void sale.employee return.create")),
  m(
    "user-mgmt",
    "User Management",
    true,
    [],
    keysOf("pos.", "user.create user.update user.delete role.view role.create role.update role.delete"),
  ),
  m("basic-inv", "Basic Inventory", true, [], keysOf("pos.inventory.", "view adjust")),
  m(
    "cash-mgmt",
    "Cash Management",
    true,
    [],
    [...keysOf("pos.cash.", "drop payout"), ...keysOf("pos.shift.", "open close close_any view_own view_all")],
  ),
  m(
    "advanced-inventory",
    "Advanced Inventory",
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
    "Multi-Location",
    false,
    ["advanced-inventory"],
    [
      ...keysOf("admin.inventory.transfer_request.", "view create review approve reject cancel"),
      ...keysOf("admin.inventory.location.", "hierarchy set_main"),
    ],
  ),
  m("discounts", "Discounts & Promotions", false, ["pos-core"], keysOf("pos.discount.", "apply override_max")),
  m("loyalty", "Loyalty Program", false, ["customer-mgmt"], [...keysOf("pos.loyalty.", "view redeem adjust"), "admin.loyalty.manage"]),
  m("customer-mgmt", "Customer Management", false, ["pos-core"], keysOf("pos.customer.", "view create update address.add")),
  m(
    "reporting",
    "Reporting & Analytics",
    false,
    ["pos-core"],
    [
      ...keysOf("pos.report.", "daily_summary shift_summary cashier_performance"),
      ...keysOf("pos.eod.", "run view_reports"),
      "admin.analytics.view",
    ],
  ),
  m("supplier-mgmt", "Supplier Management", false, ["advanced-inventory"], []),
  m(
    "purchasing",
    "Purchasing & Procurement",
    false,
    ["supplier-mgmt"],
    keysOf(
      "admin.purchasing.",
      "po.view po.create po.update po.approve po.cancel grn.view grn.create grn.complete invoice.view invoice.create invoice.update invoice.match",
    ),
  ),
  m("sales", "Sales & Invoicing", false, ["customer-mgmt", "advanced-inventory"], keysOf("admin.sales.")),
  m("uom", "Units of Measure", false, ["basic-inv"], keysOf("admin.uom.")),
  m(
    "production",
    "Production & Recipes",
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
  m("restaurant", "Restaurant & Table Management", false, ["pos-core"], [...keysOf("admin.restaurant."), ...keysOf("pos.restaurant.")]),
  m(
    "delivery",
    "Delivery Management",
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
  m("ecommerce", "E-Commerce Integration", false, ["advanced-inventory", "customer-mgmt"], keysOf("admin.channels.")),
  m("accounting", "Accounting", false, ["reporting"], [...keysOf("admin.accounting."), ...keysOf("admin.tax.")]),
  m("commissions", "Sales Commissions", false, ["pos-core", "reporting"], [...keysOf("admin.commission."), "pos.commission.view_own"]),
  m("consignment", "Consignment Stock", false, ["advanced-inventory", "supplier-mgmt"], keysOf("admin.consignment.")),
  m("hr-core", "HR Core", false, [], [...keysOf("admin.hr."), "hr.self.view"]),
  m("payroll", "Payroll", false, ["hr-core", "accounting"], keysOf("admin.payroll.")),
  m("pharmacy", "Pharmacy", false, [], keysOf("admin.pharmacy.")),
  m("menus", "Online Menus", false, [], [...keysOf("admin.menus."), "pos.menus.item.set_availability"]),
  m("ai-assistant", "AI Assistant", false, [], keysOf("admin.ai.", "use policy.manage usage.view actions.confirm"), false),
  m("ai-mcp", "AI Connected Apps", false, [], ["admin.ai.mcp.connect"], false),
  m("delivery-apps", "Delivery apps", false, ["pos-core"], keysOf("admin.delivery.app.", "view manage correct_number")),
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

export const LAST_KNOWN_MODULES_KEY = "pos_modules_last_known";

function lastKnownModules(): string[] {
  const stored = readStoredJson(safeLocalStorage(), LAST_KNOWN_MODULES_KEY);
  return Array.isArray(stored) && stored.every((id) => typeof id === "string") ? stored : [];
}

interface ModuleState {
  modules: { id: string; enabled: true }[];
  isLoaded: boolean;
  isLoading: boolean;
}

// The last known modules work at once, offline too, until the server answers.
export const useModules = create<ModuleState>(() => ({
  modules: lastKnownModules().map((id) => ({ id, enabled: true as const })),
  isLoaded: false,
  isLoading: false,
}));

export function setModules(ids: readonly string[]): void {
  // Storage that cannot be written keeps them for this page only.
  writeStoredText(safeLocalStorage(), LAST_KNOWN_MODULES_KEY, JSON.stringify(ids));
  useModules.setState({ modules: ids.map((id) => ({ id, enabled: true as const })), isLoaded: true, isLoading: false });
}

export function isModuleEnabled(id: string): boolean {
  return useModules.getState().modules.some((module) => module.id === id && module.enabled);
}

/** At sign-out or a change of person. */
export function resetModules(): void {
  writeStoredText(safeLocalStorage(), LAST_KNOWN_MODULES_KEY, null);
  useModules.setState({ modules: [], isLoaded: false, isLoading: false });
}
