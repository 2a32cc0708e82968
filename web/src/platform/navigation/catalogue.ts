// The back office's pages by workspace group, with the permission and the
// module each needs. Menus, the hub, breadcrumbs and guards all read this.
export type ChildKind = "register" | "process" | "setup" | "report" | "landing" | "tool";

export interface NavChild {
  path: string;
  labelKey: string;
  icon: string;
  kind: ChildKind;
  permission?: string;
  module?: string;
  clusterKey?: string;
  hidden?: boolean;
}

export interface NavItem {
  path: string;
  labelKey: string;
  icon: string;
  permission?: string;
  module?: string;
  children?: NavChild[];
  clusters?: { key: string; labelKey: string }[];
}

export interface NavGroup {
  key: string;
  labelKey: string;
  icon: string;
  overviewPath: string;
  items: NavItem[];
  /** Belongs to the settings surface, not to the back-office menus. */
  settingsSurface?: boolean;
}

const labelOf = (path: string) => `navItem.${path.slice(1).replace(/[/-](\w)/g, (_m, c: string) => c.toUpperCase())}`;

function item(path: string, permission?: string, module?: string, extra: Partial<NavItem> = {}): NavItem {
  return {
    path,
    labelKey: labelOf(path),
    icon: path.split("/")[1] ?? "page",
    ...(permission ? { permission } : {}),
    ...(module ? { module } : {}),
    ...extra,
  };
}

function child(path: string, kind: ChildKind, extra: Partial<NavChild> = {}): NavChild {
  return { path, labelKey: `admin:${labelOf(path)}`, icon: kind, kind, ...extra };
}

function group(key: string, overviewPath: string, items: NavItem[], extra: Partial<NavGroup> = {}): NavGroup {
  return { key, labelKey: `navGroup.${key}`, icon: key, overviewPath, items, ...extra };
}

const CATALOG = "admin.catalog.view";
const INV = "admin.inventory.view";
const ADV = "advanced-inventory";
const CONFIG = "admin.business.update_config";

const accountingChildren: NavChild[] = [
  ...(
    ["dashboard:landing", "journal-entries:register", "reports:report", "fiscal-periods:process", "journal-reconciliation:tool"] as const
  ).map((entry) => {
    const [name, kind] = entry.split(":") as [string, ChildKind];
    return child(`/accounting/${name}`, kind, { clusterKey: "books" });
  }),
  child("/accounting/receivables", "register", { clusterKey: "subledgers", module: "sales" }),
  child("/accounting/collections", "register", { clusterKey: "subledgers", module: "sales" }),
  child("/accounting/payables", "register", { clusterKey: "subledgers", module: "purchasing" }),
  ...["treasury", "treasury-transfers", "card-payouts"].map((name) => child(`/accounting/${name}`, "register", { clusterKey: "cash" })),
  ...["day-close", "reconciliation"].map((name) => child(`/accounting/${name}`, "process", { clusterKey: "cash" })),
  child("/accounting/calendar", "register", { clusterKey: "tax" }),
  ...["returns", "wht", "cit", "salary-tax"].map((name) => child(`/accounting/${name}`, "process", { clusterKey: "tax" })),
  ...["chart-of-accounts", "dimensions", "tax"].map((name) => child(`/accounting/${name}`, "setup", { clusterKey: "setup" })),
];

export const navigationCatalogue: readonly NavGroup[] = [
  group("commerce", "/commerce", [
    item("/dashboard", "admin.dashboard.view"),
    item("/analytics", "admin.analytics.view", "reporting"),
    ...[
      "/products",
      "/price-lists",
      "/bundles",
      "/products/packs",
      "/products/categories",
      "/products/unknown-scans",
      "/products/serials",
    ].map((path) => item(path, CATALOG)),
    item("/products/moph-prices", "admin.pharmacy.moph.view", "pharmacy"),
    item("/reports/margin", "admin.catalog.cost.view"),
    item("/reports/modifiers", "admin.dashboard.view", "production"),
    item("/reports/categories", "pos.report.daily_summary"),
    item("/reports/invoice-register", "admin.dashboard.view"),
    item("/menus", "admin.menus.view", "menus"),
    item("/orders", "admin.orders.view"),
    item("/channels", "admin.channels.view", "ecommerce", {
      children: [child("/channels/connections", "register"), child("/channels/conflicts", "register")],
    }),
    item("/delivery-apps", "admin.delivery.app.view", "delivery-apps"),
    item("/discounts", "admin.discount.view", "discounts"),
  ]),
  group("stock", "/stock", [
    item("/inventory", INV),
    item("/inventory/locations", "admin.inventory.location.view", ADV),
    item("/inventory/batches", "admin.inventory.batch.view", ADV),
    item("/inventory/valuation", "admin.inventory.costing.view", ADV),
    item("/inventory/counts", INV, ADV),
    item("/inventory/shortfalls", INV),
    item("/inventory/uom", "admin.uom.view", "uom"),
  ]),
  group("replenishment", "/replenishment", [
    item("/inventory/reorder", "admin.inventory.reorder.view", ADV),
    item("/purchasing", "admin.purchasing.po.view", "purchasing", {
      children: [
        ...["orders", "receiving", "invoices", "returns"].map((name) => child(`/purchasing/${name}`, "register")),
        child("/purchasing/landed-cost", "process", { permission: "admin.purchasing.landedCost.view" }),
      ],
    }),
    item("/suppliers", "admin.suppliers.view"),
    item("/inventory/transfers", INV, ADV),
    item("/inventory/transfer-requests", "admin.inventory.transfer_request.view", "multi-location"),
    item("/consignment", "admin.consignment.view", "consignment", {
      children: [
        child("/consignment/agreements", "setup"),
        child("/consignment/sales", "register"),
        child("/consignment/settlements", "process"),
      ],
    }),
  ]),
  group("sales", "/sales/overview", [
    item("/sales/invoices", "admin.sales.invoice.view", "sales"),
    item("/sales/credit-notes", "admin.sales.creditNote.view", "sales"),
    item("/sales/deliveries", "admin.sales.delivery.view", "sales"),
    item("/sales/drivers", "admin.sales.delivery.driver.view", "sales"),
    item("/accounting/receivables", "admin.accounting.view", "sales"),
  ]),
  group("customers", "/customers/overview", [
    item("/customers", "pos.customer.view", "customer-mgmt"),
    item("/customers/tiers", "admin.customer.segment", "customer-mgmt"),
    item("/customers/rfm", "admin.customer.analytics", "customer-mgmt"),
    item("/customers/merge", "admin.customer.merge", "customer-mgmt"),
    item("/customers/loyalty", "admin.loyalty.manage", "loyalty"),
  ]),
  group("store", "/store", [
    item("/registers", "pos.register.view"),
    item("/tills", "pos.terminals.view"),
    item("/shift-history", "pos.shift.view_all"),
    item("/transaction-history", "pos.transaction.view_all"),
    item("/activity", "pos.audit.view_all"),
  ]),
  group(
    "production",
    "/production/overview",
    ["/production", "/production/orders", "/production/recipes", "/production/costing", "/production/demand", "/production/waste"].map(
      (path) => item(path, "admin.production.bom.view", "production"),
    ),
  ),
  group("restaurant", "/restaurant/overview", [
    item("/restaurant/tables", "admin.restaurant.table.view", "restaurant"),
    item("/restaurant/kds-config", "admin.restaurant.kds.view", "restaurant"),
    item("/restaurant/modifiers", "admin.production.modifier.view", "restaurant"),
    item("/restaurant/delivery-config", "admin.restaurant.table.view", "restaurant"),
  ]),
  group("hr", "/hr/overview", [
    ...["/hr/employees", "/hr/attendance", "/hr/leave"].map((path) => item(path, "admin.hr.view", "hr-core")),
    item("/hr/org", "admin.hr.org.manage", "hr-core"),
  ]),
  group(
    "payroll",
    "/payroll/overview",
    ["/payroll/runs", "/payroll/statutory", "/payroll/reports"].map((path) => item(path, "admin.payroll.view", "payroll")),
  ),
  group("finance", "/finance/overview", [
    item("/accounting", "admin.accounting.view", "accounting", {
      children: accountingChildren,
      clusters: ["books", "subledgers", "cash", "tax", "setup"].map((key) => ({ key, labelKey: `admin:accountingClusters.${key}` })),
    }),
    item("/commissions", "admin.commission.view", "commissions", {
      children: [
        child("/commissions/rules", "setup"),
        child("/commissions/eligibility", "setup"),
        child("/commissions/records", "register"),
        child("/commissions/payouts", "register"),
        child("/commissions/reports", "report"),
      ],
    }),
  ]),
  group(
    "settings",
    "/settings/overview",
    [
      item("/settings/users", "pos.user.view"),
      item("/settings/roles", "pos.role.view"),
      item("/settings/modules", "admin.modules.view"),
      item("/settings/rates", "admin.currency.view"),
      ...["order-types", "payment-methods", "scale-labels", "quick-add", "shared-barcodes", "in-store-barcodes", "employee-sales"].map(
        (name) => item(`/settings/${name}`, CONFIG),
      ),
      item("/settings/kitchen", CONFIG, "restaurant"),
      item("/settings/ai", "admin.ai.policy.manage", "ai-assistant"),
      item("/settings/connected-apps", "admin.ai.mcp.connect", "ai-mcp"),
      item("/settings/general", "admin.settings.view"),
    ],
    { settingsSurface: true },
  ),
];

/** The workspace outside the groups; "/delivery" belongs to it only exactly. */
export const deliveryWorkspace = {
  key: "delivery",
  labelKey: "navGroup.delivery",
  path: "/delivery/overview",
  exactPath: "/delivery",
  permission: "admin.delivery.zone.view",
  module: "delivery",
} as const;

/** A child without its own permission or module takes its item's. */
export function childGate(parent: NavItem, entry: NavChild): { permission?: string; module?: string } {
  const permission = entry.permission ?? parent.permission;
  const module = entry.module ?? parent.module;
  return { ...(permission ? { permission } : {}), ...(module ? { module } : {}) };
}

const DISTRIBUTION_FIRST = ["sales", "customers", "replenishment", "stock", "finance", "settings"];

export function groupsInOrder(businessType: string | null | undefined): NavGroup[] {
  if (businessType !== "petroleum-b2b") return [...navigationCatalogue];
  const first = DISTRIBUTION_FIRST.map((key) => navigationCatalogue.find((candidate) => candidate.key === key)!);
  return [...first, ...navigationCatalogue.filter((candidate) => !DISTRIBUTION_FIRST.includes(candidate.key))];
}

export const backOfficeGroups = (businessType?: string | null) =>
  groupsInOrder(businessType).filter((candidate) => !candidate.settingsSurface);
