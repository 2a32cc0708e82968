// The demo business: what the fake server knows at start and after a reset.
// The PINs, passwords and terminal secret here are demo values; the store
// keeps only their salted hashes.
import type { RegisterStatus } from "./contract.js";

export interface PersonFixture {
  id: string;
  name: string;
  email: string;
  role: string;
  roleName: string;
  pin: string | null;
  password: string;
  /** The password is a temporary one set by an administrator. */
  mustChangePassword?: boolean;
  permissions: string[];
  /** Businesses besides the demo business where this person has back-office access. */
  alsoIn?: { businessId: string; roleSlug: string }[];
  /** Shown on the till's sign-in tiles ("remember me on this till" was used). */
  tile: "fixed" | "remembered" | "none";
}

export interface BusinessFixture {
  id: string;
  name: string;
  vertical: string | null;
  mode: "test" | "live";
  modules: string[];
}

export interface RegisterFixture {
  id: string;
  businessId: string;
  name: string;
  status: RegisterStatus;
  locationName: string;
}

export interface PairingCodeFixture {
  code: string;
  businessId: string;
  registerId: string | null;
  /** null: the code can be redeemed any number of times (demo convenience). */
  uses: number | null;
}

export interface TerminalFixture {
  id: string;
  secret: string;
  businessId: string;
  registerId: string | null;
}

export interface OpenShiftFixture {
  id: string;
  registerId: string;
  openedBy: string;
  openedAt: string;
}

export interface Fixtures {
  businesses: BusinessFixture[];
  registers: RegisterFixture[];
  people: PersonFixture[];
  pairingCodes: PairingCodeFixture[];
  terminals: TerminalFixture[];
  openShifts: OpenShiftFixture[];
}

const cashierKeys = [
  "pos.sale.create", "pos.return.create", "pos.shift.open", "pos.shift.view_own",
  "pos.discount.apply", "pos.customer.view", "pos.customer.create", "pos.cash.drop",
];

const managerKeys = [
  ...cashierKeys,
  "pos.sale.void", "pos.shift.close", "pos.shift.view_all", "pos.shift.close_any",
  "pos.override.provide", "pos.discount.override_max", "pos.price.override",
  "pos.report.shift_summary", "pos.report.daily_summary", "pos.transaction.view_all",
  "pos.cash.payout", "pos.register.view", "admin.dashboard.view", "admin.catalog.view",
];

const ownerKeys = [
  ...managerKeys,
  "pos.register.create", "pos.register.update", "pos.user.view", "pos.user.create",
  "pos.user.update", "pos.user.delete", "pos.role.view", "pos.role.create", "pos.role.update",
  "pos.terminals.view", "pos.terminals.manage", "pos.eod.run", "pos.eod.view_reports",
  "admin.analytics.view", "admin.catalog.create", "admin.catalog.update", "admin.catalog.delete",
  "admin.catalog.cost.view", "admin.settings.view", "admin.settings.update_store",
  "admin.settings.update_preferences", "admin.settings.update_system", "admin.modules.view",
  "admin.modules.manage", "admin.business.view", "admin.business.update", "admin.currency.view",
  "admin.currency.set_rate", "admin.orders.view", "admin.inventory.view", "admin.suppliers.view",
  "admin.discount.view", "admin.discount.manage", "admin.restaurant.table.view",
  "pos.restaurant.table.view", "pos.delivery.view", "hr.self.view",
];

export const demoFixtures: Fixtures = {
  businesses: [
    {
      id: "biz_demo",
      name: "Demo Market",
      vertical: "retail",
      mode: "test",
      modules: [
        "pos-core", "user-mgmt", "basic-inv", "cash-mgmt", "discounts", "customer-mgmt",
        "reporting", "restaurant", "delivery",
      ],
    },
    {
      id: "biz_cafe",
      name: "Demo Café",
      vertical: "restaurant",
      mode: "live",
      modules: ["pos-core", "user-mgmt", "basic-inv", "cash-mgmt", "restaurant"],
    },
  ],
  registers: [
    { id: "reg_front", businessId: "biz_demo", name: "Front Till", status: "active", locationName: "Main Store" },
    { id: "reg_second", businessId: "biz_demo", name: "Second Till", status: "active", locationName: "Main Store" },
    { id: "reg_back", businessId: "biz_demo", name: "Back Till", status: "maintenance", locationName: "Warehouse" },
    { id: "reg_cafe", businessId: "biz_cafe", name: "Café Counter", status: "active", locationName: "Café" },
  ],
  people: [
    {
      id: "usr_owner", name: "Maya Haddad", email: "maya@demo.tivra.test", role: "owner",
      roleName: "Owner", pin: "4826", password: "Demo-Owner-2026!", permissions: ownerKeys,
      alsoIn: [{ businessId: "biz_cafe", roleSlug: "owner" }], tile: "fixed",
    },
    {
      id: "usr_manager", name: "Karim Nassar", email: "karim@demo.tivra.test", role: "manager",
      roleName: "Store Manager", pin: "582914", password: "Demo-Manager-2026!",
      permissions: managerKeys, tile: "fixed",
    },
    {
      id: "usr_cashier", name: "Lina Saad", email: "lina@demo.tivra.test", role: "cashier",
      roleName: "Cashier", pin: "3917", password: "Demo-Cashier-2026!", permissions: cashierKeys,
      tile: "fixed",
    },
    {
      id: "usr_seller", name: "Rana Khoury", email: "rana@demo.tivra.test", role: "seller",
      roleName: "Sale Only", pin: "6048", password: "Demo-Seller-2026!",
      permissions: ["pos.menu.sell", "pos.sale.create"], tile: "remembered",
    },
    {
      id: "usr_driver", name: "Omar Farah", email: "omar@demo.tivra.test", role: "driver",
      roleName: "Driver", pin: "7395", password: "Demo-Driver-2026!",
      permissions: ["pos.delivery.view", "pos.delivery.take", "pos.delivery.update_status"],
      tile: "fixed",
    },
    {
      id: "usr_reset", name: "Sami Aoun", email: "sami@demo.tivra.test", role: "cashier",
      roleName: "Cashier", pin: null, password: "Temp-Reset-2026", mustChangePassword: true,
      permissions: cashierKeys, tile: "none",
    },
  ],
  pairingCodes: [
    { code: "DEMAXK7Q", businessId: "biz_demo", registerId: "reg_front", uses: null },
    { code: "DEMBRX4W", businessId: "biz_demo", registerId: null, uses: null },
  ],
  terminals: [
    { id: "term_front", secret: "demo-terminal-secret-front", businessId: "biz_demo", registerId: "reg_front" },
  ],
  openShifts: [
    { id: "shf_second", registerId: "reg_second", openedBy: "usr_manager", openedAt: "2026-01-05T07:30:00.000Z" },
  ],
};
