// The visible paths of the signed-in areas. Pages that are not built yet are
// still routes, so links, guards and redirects already hold.
export const TILL_PATHS = [
  "/sale", "/returns", "/cash", "/transactions", "/reports", "/open-orders", "/quick-count", "/quick-waste",
  "/tables", "/kitchen", "/deliveries", "/delivery/$deliveryId", "/my-commissions", "/profile",
];

export const SELF_SERVICE_PATHS = ["/my", "/my/payslips", "/my/leave"];

const under = (base: string, ...rest: string[]) => [base, ...rest.map((tail) => `${base}/${tail}`)];
const records = (base: string, id: string) => under(base, "new", id);

export const BACK_OFFICE_PATHS = [
  "/home", "/dashboard", "/analytics", "/activity", "/commerce", "/stock", "/replenishment", "/store", "/operations",
  "/registers", "/tills", "/shift-history", "/transaction-history", "/price-lists", "/bundles", "/discounts",
  "/menus", "/menus/$menuId", "/delivery", "/delivery/overview", "/delivery-apps", "/delivery-apps/statements",
  "/delivery-apps/report", "/users", "/roles", "/modules", "/exchange-rates", "/account", "/loyalty",
  ...under("/products", "new", "new-ingredient", "$productId", "packs", "categories", "unknown-scans", "serials", "moph-prices"),
  "/reports/margin", "/reports/modifiers", "/reports/categories", "/reports/invoice-register",
  "/orders", "/orders/$orderId",
  ...under("/customers", "overview", "tiers", "rfm", "merge", "loyalty", "$customerId"),
  ...records("/suppliers", "$supplierId"),
  ...under("/inventory", "new", "$locationId", "locations", "batches", "valuation", "shortfalls", "uom", "reorder"),
  ...records("/inventory/counts", "$countId"),
  ...records("/inventory/transfers", "$transferId"),
  ...records("/inventory/transfer-requests", "$requestId"),
  "/purchasing",
  ...records("/purchasing/orders", "$poId"),
  ...records("/purchasing/receiving", "$grnId"),
  ...records("/purchasing/invoices", "$invoiceId"),
  ...records("/purchasing/returns", "$returnId"),
  ...records("/purchasing/landed-cost", "$voucherId"),
  "/consignment", ...records("/consignment/agreements", "$agreementId"), "/consignment/sales", "/consignment/settlements",
  "/channels", ...records("/channels/connections", "$connectionId"), "/channels/conflicts",
  "/sales/overview", ...records("/sales/invoices", "$invoiceId"), ...records("/sales/credit-notes", "$creditNoteId"),
  "/sales/deliveries", "/sales/deliveries/$deliveryId", "/sales/drivers",
  ...under("/production", "overview", "costing", "demand", "waste", "uom"),
  ...records("/production/orders", "$orderId"),
  ...records("/production/recipes", "$recipeId"),
  ...under("/restaurant", "overview", "tables", "kds-config", "modifiers", "order-types", "delivery-config"),
  "/hr/overview", "/hr/employees", "/hr/attendance", "/hr/leave", "/hr/org",
  "/payroll/overview", "/payroll/runs", "/payroll/runs/$runId", "/payroll/statutory", "/payroll/reports",
  "/finance/overview",
  ...under(
    "/accounting", "dashboard", "journal-entries", "journal-entries/new", "reports", "fiscal-periods", "journal-reconciliation",
    "receivables", "collections", "payables", "treasury", "treasury-transfers", "card-payouts", "day-close", "reconciliation",
    "calendar", "returns", "wht", "cit", "salary-tax", "chart-of-accounts", "dimensions", "tax",
  ),
  ...under("/commissions", "rules", "eligibility", "records", "payouts", "reports"),
];

export const SETTINGS_PATHS = [
  "/settings/overview", "/settings/account", "/settings/users", "/settings/roles", "/settings/modules", "/settings/rates",
  "/settings/order-types", "/settings/payment-methods", "/settings/scale-labels", "/settings/quick-add",
  "/settings/shared-barcodes", "/settings/in-store-barcodes", "/settings/employee-sales", "/settings/kitchen",
  "/settings/ai", "/settings/connected-apps", "/settings/general",
];
