// The demo business: what the fake server knows at start and after a reset.
// The PINs, passwords and terminal secret here are demo values; the store
// keeps only their salted hashes.
import { generatedCustomers } from "./customer-fixtures.js";
import type { DrawerPolicy, OrderType, RegisterStatus } from "../../../contract/server.js";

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
  /** Whether the waiting-room board shows order updates. */
  kitchenDisplayEnabled: boolean;
  /** Whether the business has a kitchen station, whose screen a fired order reaches. */
  kitchenStation: boolean;
  /** Whether the owner lets outside AI apps be connected. */
  aiAppsAllowed: boolean;
  till: TillSettingsFixture;
  /** The loyalty programme's redemption terms, when the business runs one. */
  loyaltyProgram?: { pointsPerDollarRedemption: string; minRedeemPoints: number };
  /** The delivery apps whose riders bring orders, each rung on its company customer's account. */
  deliveryApps?: DeliveryAppFixture[];
}

export interface DeliveryAppFixture {
  id: string;
  name: string;
  customerId: string;
  orderNumberRequired: boolean;
  /** Offered at the till. */
  isActive: boolean;
}

/** How the business sells at its tills. */
export interface TillSettingsFixture {
  drawerPolicy: DrawerPolicy;
  orderTypes: { enabled: OrderType[]; default: OrderType | null };
  /** Quick notes for the kitchen; null: the till's own list. */
  noteChips: string[] | null;
  /** A closing difference above this many dollars needs a supervisor; null: never. */
  shiftVarianceUsd: string | null;
  /** Lira per dollar. */
  exchangeRateUsdToLbp: number;
  /** Whether lira is offered beside dollars (counted apart at the shift's close). */
  offersLira: boolean;
  employeeSalesEnabled: boolean;
  /** Expired packs: sold with a warning, or refused. */
  expiredStock: "warn" | "block";
  /** The catalogue's departments this business sells (all when null). */
  departments: string[] | null;
}

export interface RegisterFixture {
  id: string;
  businessId: string;
  name: string;
  status: RegisterStatus;
  locationId: string;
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
  openingCash: string;
}

/** A register's cash drawer as the books know it, and the branch's safe it is topped up from. */
export interface CashBoxFixture {
  registerId: string;
  boxName: string;
  boxNameAr: string | null;
  /** The float the books say the drawer holds between shifts, in dollars and lira. */
  booksUsd: string;
  booksLbp: string;
  vault: { name: string; nameAr: string | null } | null;
}

export interface CustomerFixture {
  id: string;
  businessId: string;
  name: string;
  phone: string | null;
  email: string | null;
  taxId: string | null;
  customerType: "individual" | "company";
  addresses: {
    id: string;
    label: string | null;
    addressLine1: string;
    addressLine2: string | null;
    city: string;
    region: string | null;
    deliveryInstructions: string | null;
    isDefault: boolean;
  }[];
  locations: { id: string; label: string; addressLine1: string; city: string; isDefault: boolean }[];
  /** The customer's account: what they owe, the most they may owe (null: no limit) and a hold that stops account sales. */
  credit?: { balanceUsd: string; limitUsd: string | null; hold: string | null };
  loyaltyCard?: { cardNumber: string; pointsBalance: number; tier: string | null };
}

export interface EmployeeFixture {
  id: string;
  businessId: string;
  name: string;
  employeeNumber: string;
  /** The person's sign-in, when the employee has one (selling to oneself needs a supervisor). */
  personId: string | null;
}

export interface DeliveryZoneFixture {
  id: string;
  businessId: string;
  name: string;
  deliveryFeeUsd: string;
  freeShippingThresholdUsd: string | null;
  minOrderUsd: string;
  estimatedMinutes: number | null;
}

export interface TableFixture {
  id: string;
  businessId: string;
  areaId: string;
  areaName: string;
  name: string;
}

export interface BoardOrderFixture {
  id: string;
  businessId: string;
  isReady: boolean;
  ticketNumber?: string | number;
  cartId?: string;
  transactionId?: string;
}

export interface PrintJobFixture {
  id: string;
  businessId: string;
  documentType: string;
  documentId: string;
  role: string;
  copies: number;
  /** The printable document the station is given, already rendered. */
  html: string;
}

export interface AiAppFixture {
  clientId: string;
  name: string;
  /** The return addresses the app registered; any other is refused. */
  redirectUris: string[];
}

export interface Fixtures {
  businesses: BusinessFixture[];
  registers: RegisterFixture[];
  people: PersonFixture[];
  pairingCodes: PairingCodeFixture[];
  terminals: TerminalFixture[];
  openShifts: OpenShiftFixture[];
  boardOrders: BoardOrderFixture[];
  printJobs: PrintJobFixture[];
  aiApps: AiAppFixture[];
  cashBoxes: CashBoxFixture[];
  customers: CustomerFixture[];
  employees: EmployeeFixture[];
  deliveryZones: DeliveryZoneFixture[];
  tables: TableFixture[];
}

const cashierKeys = [
  "pos.sale.create",
  "pos.return.create",
  "pos.shift.open",
  "pos.shift.view_own",
  "pos.discount.apply",
  "pos.customer.view",
  "pos.customer.create",
  "pos.cash.drop",
  "pos.loyalty.view",
  "pos.loyalty.redeem",
  "pos.commission.view_own",
];

const managerKeys = [
  ...cashierKeys,
  "pos.sale.employee",
  "pos.customer.update",
  "pos.customer.address.add",
  "pos.delivery.override_fee",
  "pos.loyalty.adjust",
  "pos.sale.void",
  "pos.shift.close",
  "pos.shift.view_all",
  "pos.shift.close_any",
  "pos.override.provide",
  "pos.discount.override_max",
  "pos.price.override",
  "pos.report.shift_summary",
  "pos.report.daily_summary",
  "pos.report.cashier_performance",
  "pos.transaction.view_all",
  "pos.cash.payout",
  "pos.inventory.cycle_count",
  "admin.production.waste.create",
  "pos.register.view",
  "admin.dashboard.view",
  "admin.catalog.view",
];

const ownerKeys = [
  ...managerKeys,
  "pos.register.create",
  "pos.register.update",
  "pos.user.view",
  "pos.user.create",
  "pos.user.update",
  "pos.user.delete",
  "pos.role.view",
  "pos.role.create",
  "pos.role.update",
  "pos.terminals.view",
  "pos.terminals.manage",
  "pos.eod.run",
  "pos.eod.view_reports",
  "admin.analytics.view",
  "admin.catalog.create",
  "admin.catalog.update",
  "admin.catalog.delete",
  "admin.catalog.cost.view",
  "admin.settings.view",
  "admin.settings.update_store",
  "admin.document.delivery.record",
  "admin.settings.update_preferences",
  "admin.settings.update_system",
  "admin.modules.view",
  "admin.modules.manage",
  "admin.business.view",
  "admin.business.update",
  "admin.business.update_config",
  "admin.currency.view",
  "admin.currency.set_rate",
  "admin.orders.view",
  "admin.inventory.view",
  "admin.suppliers.view",
  "admin.discount.view",
  "admin.discount.manage",
  "admin.restaurant.table.view",
  "pos.restaurant.table.view",
  "pos.delivery.view",
  "hr.self.view",
  "admin.ai.mcp.connect",
  "admin.accounting.view",
  "admin.accounting.post",
];

export const demoFixtures: Fixtures = {
  businesses: [
    {
      id: "biz_demo",
      name: "Demo Market",
      vertical: "retail",
      mode: "test",
      modules: [
        "pos-core",
        "user-mgmt",
        "basic-inv",
        "cash-mgmt",
        "discounts",
        "customer-mgmt",
        "loyalty",
        "reporting",
        "restaurant",
        "delivery",
        "delivery-apps",
      ],
      kitchenDisplayEnabled: true,
      // A shop: its board is on, but it has no kitchen for an order to reach.
      kitchenStation: false,
      aiAppsAllowed: true,
      till: {
        drawerPolicy: "shared",
        orderTypes: { enabled: ["takeaway", "dine_in", "delivery", "pickup"], default: "takeaway" },
        noteChips: null,
        shiftVarianceUsd: "20.00",
        exchangeRateUsdToLbp: 89500,
        offersLira: true,
        employeeSalesEnabled: true,
        expiredStock: "warn",
        departments: null,
      },
      loyaltyProgram: { pointsPerDollarRedemption: "100", minRedeemPoints: 200 },
      deliveryApps: [
        { id: "dap_wasel", name: "Wasel", customerId: "cus_app_wasel", orderNumberRequired: true, isActive: true },
        { id: "dap_sahtein", name: "Sahtein Go", customerId: "cus_app_sahtein", orderNumberRequired: false, isActive: true },
        { id: "dap_old", name: "Tawsil", customerId: "cus_app_tawsil", orderNumberRequired: true, isActive: false },
      ],
    },
    {
      id: "biz_cafe",
      name: "Demo Café",
      vertical: "restaurant",
      mode: "live",
      modules: ["pos-core", "user-mgmt", "basic-inv", "cash-mgmt", "restaurant"],
      kitchenDisplayEnabled: false,
      kitchenStation: true,
      aiAppsAllowed: false,
      till: {
        drawerPolicy: "per_person",
        orderTypes: { enabled: ["dine_in", "takeaway"], default: "dine_in" },
        noteChips: ["No sugar", "Extra hot", "Oat milk", "To go"],
        shiftVarianceUsd: null,
        exchangeRateUsdToLbp: 89500,
        offersLira: false,
        employeeSalesEnabled: false,
        expiredStock: "block",
        departments: ["cafe", "bakery"],
      },
    },
  ],
  registers: [
    { id: "reg_front", businessId: "biz_demo", name: "Front Till", status: "active", locationId: "loc_main", locationName: "Main Store" },
    { id: "reg_second", businessId: "biz_demo", name: "Second Till", status: "active", locationId: "loc_main", locationName: "Main Store" },
    {
      id: "reg_back",
      businessId: "biz_demo",
      name: "Back Till",
      status: "maintenance",
      locationId: "loc_warehouse",
      locationName: "Warehouse",
    },
    { id: "reg_cafe", businessId: "biz_cafe", name: "Café Counter", status: "active", locationId: "loc_cafe", locationName: "Café" },
  ],
  people: [
    {
      id: "usr_owner",
      name: "Maya Haddad",
      email: "maya@demo.tivra.test",
      role: "owner",
      roleName: "Owner",
      pin: "4826",
      password: "Demo-Owner-2026!",
      permissions: ownerKeys,
      alsoIn: [{ businessId: "biz_cafe", roleSlug: "owner" }],
      tile: "fixed",
    },
    {
      id: "usr_manager",
      name: "Karim Nassar",
      email: "karim@demo.tivra.test",
      role: "manager",
      roleName: "Store Manager",
      pin: "582914",
      password: "Demo-Manager-2026!",
      permissions: managerKeys,
      tile: "fixed",
    },
    {
      id: "usr_cashier",
      name: "Lina Saad",
      email: "lina@demo.tivra.test",
      role: "cashier",
      roleName: "Cashier",
      pin: "3917",
      password: "Demo-Cashier-2026!",
      permissions: cashierKeys,
      tile: "fixed",
    },
    {
      id: "usr_seller",
      name: "Rana Khoury",
      email: "rana@demo.tivra.test",
      role: "seller",
      roleName: "Sale Only",
      pin: "6048",
      password: "Demo-Seller-2026!",
      permissions: ["pos.menu.sell", "pos.sale.create"],
      tile: "remembered",
    },
    {
      id: "usr_driver",
      name: "Omar Farah",
      email: "omar@demo.tivra.test",
      role: "driver",
      roleName: "Driver",
      pin: "7395",
      password: "Demo-Driver-2026!",
      permissions: ["pos.delivery.view", "pos.delivery.take", "pos.delivery.update_status"],
      tile: "fixed",
    },
    {
      id: "usr_reset",
      name: "Sami Aoun",
      email: "sami@demo.tivra.test",
      role: "cashier",
      roleName: "Cashier",
      pin: null,
      password: "Temp-Reset-2026",
      mustChangePassword: true,
      permissions: cashierKeys,
      tile: "none",
    },
    {
      // A shift supervisor: the shift history is all the back office shows them.
      id: "usr_shifts",
      name: "Nadim Karam",
      email: "nadim@demo.tivra.test",
      role: "supervisor",
      roleName: "Shift Supervisor",
      pin: "8153",
      password: "Demo-Shifts-2026!",
      permissions: ["pos.shift.view_all"],
      tile: "fixed",
    },
    {
      // Sells and takes returns at the till; nothing of the back office.
      id: "usr_counter",
      name: "Joelle Azar",
      email: "joelle@demo.tivra.test",
      role: "counter",
      roleName: "Counter Staff",
      pin: "2674",
      password: "Demo-Counter-2026!",
      permissions: ["pos.menu.sell", "pos.sale.create", "pos.menu.returns", "pos.return.create"],
      tile: "fixed",
    },
  ],
  pairingCodes: [
    { code: "DEMAXK7Q", businessId: "biz_demo", registerId: "reg_front", uses: null },
    { code: "DEMBRX4W", businessId: "biz_demo", registerId: null, uses: null },
  ],
  terminals: [{ id: "term_front", secret: "demo-terminal-secret-front", businessId: "biz_demo", registerId: "reg_front" }],
  openShifts: [
    {
      id: "shf_second",
      registerId: "reg_second",
      openedBy: "usr_manager",
      openedAt: "2026-01-05T07:30:00.000Z",
      openingCash: "150.00",
    },
  ],
  // Three being prepared and two ready; one has no ticket number, so the board draws it from the cart.
  boardOrders: [
    { id: "ord_1041", businessId: "biz_demo", isReady: false, ticketNumber: 41, cartId: "cart_7Q2M1041" },
    { id: "ord_1042", businessId: "biz_demo", isReady: false, ticketNumber: 42, cartId: "cart_8R3N1042" },
    { id: "ord_1043", businessId: "biz_demo", isReady: false, cartId: "cart_9S4P5307" },
    { id: "ord_1038", businessId: "biz_demo", isReady: true, ticketNumber: 38, transactionId: "txn_0000001038" },
    { id: "ord_1039", businessId: "biz_demo", isReady: true, ticketNumber: 39, transactionId: "txn_0000001039" },
  ],
  printJobs: [
    {
      id: "pjob_demo_1",
      businessId: "biz_demo",
      documentType: "sales_invoice",
      documentId: "inv_demo_1",
      role: "invoice",
      copies: 1,
      html:
        '<!doctype html><html><head><meta charset="utf-8"><title>INV-0001</title></head>' +
        "<body><h1>Demo Market</h1><p>Invoice INV-0001</p><p>Total 12.50 USD</p></body></html>",
    },
  ],
  aiApps: [
    {
      clientId: "demo-ai-app",
      name: "Demo Assistant",
      redirectUris: ["https://assistant.demo.test/oauth/callback", "http://127.0.0.1:33418/callback"],
    },
  ],
  cashBoxes: [
    {
      registerId: "reg_front",
      boxName: "Front Till drawer",
      boxNameAr: "درج الصندوق الأمامي",
      booksUsd: "100.00",
      booksLbp: "4475000",
      vault: { name: "Main safe", nameAr: "الخزنة الرئيسية" },
    },
    { registerId: "reg_second", boxName: "Second Till drawer", boxNameAr: null, booksUsd: "150.00", booksLbp: "0", vault: null },
  ],
  customers: [
    {
      id: "cus_nour",
      businessId: "biz_demo",
      name: "Nour Khalil",
      phone: "+96171234567",
      email: "nour@example.test",
      taxId: null,
      customerType: "individual",
      loyaltyCard: { cardNumber: "LOY-000117", pointsBalance: 1250, tier: "Silver" },
      addresses: [
        {
          id: "adr_nour_home",
          label: "Home",
          addressLine1: "Rue Hamra, Bldg 12, 3rd floor",
          addressLine2: null,
          city: "Beirut",
          region: "Ras Beirut",
          deliveryInstructions: "Ring twice",
          isDefault: true,
        },
        {
          id: "adr_nour_work",
          label: "Work",
          addressLine1: "Charles Malek Ave, Tower B",
          addressLine2: "Office 804",
          city: "Beirut",
          region: "Achrafieh",
          deliveryInstructions: null,
          isDefault: false,
        },
      ],
      locations: [],
    },
    {
      id: "cus_georges",
      businessId: "biz_demo",
      name: "Georges Mansour",
      phone: "+9613456789",
      email: null,
      taxId: null,
      customerType: "individual",
      addresses: [],
      locations: [],
    },
    {
      id: "cus_cedar",
      businessId: "biz_demo",
      name: "Cedar Catering SARL",
      phone: "+9611987654",
      email: "orders@cedarcatering.test",
      taxId: "LB-3344556",
      customerType: "company",
      addresses: [],
      locations: [
        { id: "loc_cedar_kitchen", label: "Central kitchen", addressLine1: "Industrial Zone, Street 4", city: "Dekwaneh", isDefault: true },
        { id: "loc_cedar_jounieh", label: "Jounieh branch", addressLine1: "Seaside Road 88", city: "Jounieh", isDefault: false },
      ],
    },
    {
      id: "cus_byblos",
      businessId: "biz_demo",
      name: "Byblos Guesthouse",
      phone: "+9619540321",
      email: null,
      taxId: "LB-7788990",
      customerType: "company",
      addresses: [],
      locations: [{ id: "loc_byblos", label: "Guesthouse", addressLine1: "Old Souk 3", city: "Byblos", isDefault: true }],
    },
    // Account sales to these two need a supervisor: one is on hold, the other close to its limit.
    {
      id: "cus_fouad",
      businessId: "biz_demo",
      name: "Fouad Rizk",
      phone: "+96176543210",
      email: null,
      taxId: null,
      customerType: "individual",
      addresses: [],
      locations: [],
      credit: { balanceUsd: "180.00", limitUsd: "500.00", hold: "Two invoices overdue" },
    },
    {
      id: "cus_hala",
      businessId: "biz_demo",
      name: "Hala Mrad",
      phone: "+96170998877",
      email: null,
      taxId: null,
      customerType: "individual",
      addresses: [],
      locations: [],
      credit: { balanceUsd: "20.00", limitUsd: "25.00", hold: null },
    },
    // The company accounts the delivery apps' orders are rung on.
    ...[
      ["cus_app_wasel", "Wasel"],
      ["cus_app_sahtein", "Sahtein Go"],
      ["cus_app_tawsil", "Tawsil"],
    ].map(([id, name]): CustomerFixture => ({
      id: id!,
      businessId: "biz_demo",
      name: name!,
      phone: null,
      email: null,
      taxId: null,
      customerType: "company",
      addresses: [],
      locations: [],
    })),
    ...generatedCustomers("biz_demo"),
  ],
  employees: [
    { id: "emp_lina", businessId: "biz_demo", name: "Lina Saad", employeeNumber: "E-003", personId: "usr_cashier" },
    { id: "emp_karim", businessId: "biz_demo", name: "Karim Nassar", employeeNumber: "E-002", personId: "usr_manager" },
    { id: "emp_hadi", businessId: "biz_demo", name: "Hadi Salameh", employeeNumber: "E-014", personId: null },
  ],
  deliveryZones: [
    {
      id: "zon_hamra",
      businessId: "biz_demo",
      name: "Hamra",
      deliveryFeeUsd: "2.00",
      freeShippingThresholdUsd: "40.00",
      minOrderUsd: "10.00",
      estimatedMinutes: 30,
    },
    {
      id: "zon_achrafieh",
      businessId: "biz_demo",
      name: "Achrafieh",
      deliveryFeeUsd: "3.00",
      freeShippingThresholdUsd: null,
      minOrderUsd: "15.00",
      estimatedMinutes: 45,
    },
  ],
  tables: [
    { id: "tbl_1", businessId: "biz_demo", areaId: "area_inside", areaName: "Inside", name: "1" },
    { id: "tbl_2", businessId: "biz_demo", areaId: "area_inside", areaName: "Inside", name: "2" },
    { id: "tbl_3", businessId: "biz_demo", areaId: "area_inside", areaName: "Inside", name: "3" },
    { id: "tbl_t1", businessId: "biz_demo", areaId: "area_terrace", areaName: "Terrace", name: "T1" },
    { id: "tbl_t2", businessId: "biz_demo", areaId: "area_terrace", areaName: "Terrace", name: "T2" },
  ],
};
