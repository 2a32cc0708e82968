// Each module's name, as the modules page and a refusal show it. Apart from
// the registry (modules.ts): a refusal can name a module on any screen, the
// first one included, which needs none of the registry's permission keys.
export const MODULE_NAMES = {
  "pos-core": "POS Core",
  "user-mgmt": "User Management",
  "basic-inv": "Basic Inventory",
  "cash-mgmt": "Cash Management",
  "advanced-inventory": "Advanced Inventory",
  "multi-location": "Multi-Location",
  discounts: "Discounts & Promotions",
  loyalty: "Loyalty Program",
  "customer-mgmt": "Customer Management",
  reporting: "Reporting & Analytics",
  "supplier-mgmt": "Supplier Management",
  purchasing: "Purchasing & Procurement",
  sales: "Sales & Invoicing",
  uom: "Units of Measure",
  production: "Production & Recipes",
  restaurant: "Restaurant & Table Management",
  delivery: "Delivery Management",
  ecommerce: "E-Commerce Integration",
  accounting: "Accounting",
  commissions: "Sales Commissions",
  consignment: "Consignment Stock",
  "hr-core": "HR Core",
  payroll: "Payroll",
  pharmacy: "Pharmacy",
  menus: "Online Menus",
  "ai-assistant": "AI Assistant",
  "ai-mcp": "AI Connected Apps",
  "delivery-apps": "Delivery apps",
} as const;

export type ModuleId = keyof typeof MODULE_NAMES;

export function registeredModuleName(id: string): string | undefined {
  return Object.hasOwn(MODULE_NAMES, id) ? MODULE_NAMES[id as ModuleId] : undefined;
}
