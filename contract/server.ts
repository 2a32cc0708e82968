// The server's procedures as the product promises them: each name with its
// kind, what it takes and what it answers, and the records they carry. The
// page types its server client from this file and the server stand-in is
// checked against it. Types only, with no imports, so that both can
// `import type` it without pulling any server code into the page's bundle.

export type SessionKind = "terminal" | "web";
export type RegisterStatus = "active" | "inactive" | "maintenance";
export type BusinessMode = "test" | "live";
export type Locale = "en" | "ar" | "fr";

export interface AuthUser {
  id: string;
  email: string;
  name: string;
  role: string;
  roleName: string;
  permissions: string[];
  vertical: string | null;
  hasPin?: boolean;
}

export interface SignedIn {
  accessToken: string;
  refreshToken: string;
  user: AuthUser;
  permissions: string[];
  /** Only in the answers of PIN sign-ins. */
  pinVersion?: number;
}

export interface NewPasswordRequired {
  status: "new_password_required";
  challengeSession: string;
}

export interface SelectBusiness {
  status: "select_business";
  businesses: { id: string; name: string; roleSlug: string }[];
}

export interface Tile {
  id: string;
  name: string;
  pinLength?: number;
  removable: boolean;
}

export interface Register {
  id: string;
  name: string;
  status: RegisterStatus;
  locationId?: string;
  locationName: string;
}

export interface Shift {
  id: string;
  registerId: string;
  openedBy: string;
  /** The person whose drawer it is (the one who opened it). */
  cashierId: string;
  openedByName: string;
  openedAt: Date;
  openingCash: Money;
}

export interface PairedTerminal {
  terminalId: string;
  terminalSecret: string;
  businessId: string;
  businessName: string;
  registerId: string | null;
}

export interface RenewedTokens {
  accessToken: string;
  refreshToken: string;
}

/** One order on the waiting-room board; its number is `ticketNumber`, else drawn from the ids. */
export interface BoardOrder {
  id: string;
  isReady: boolean;
  ticketNumber?: string | number | null;
  cartId?: string | null;
  transactionId?: string | null;
}

export interface CustomerBoard {
  businessName: string;
  kitchenDisplayEnabled: boolean;
  orders: BoardOrder[];
}

/** A remote print job as the print station claims it. */
export interface ClaimedPrintJob {
  id: string;
  copies: number;
  /** Claims so far, this one included; reports name it so a stale claim is refused. */
  attempts: number;
}

/** What the page sends to approve an outside AI app (the parsed "/connect" request). */
export interface AiAppApproval {
  clientId: string;
  redirectUri: string;
  codeChallenge: string;
  state?: string;
}

/** The kinds of refusal the page tells apart by `code` (the text one of `data`). */
export type ServerErrorCode =
  | "UNAUTHORIZED"
  | "FORBIDDEN"
  | "NOT_FOUND"
  | "BAD_REQUEST"
  | "CONFLICT"
  | "PRECONDITION_FAILED"
  | "UNPROCESSABLE_CONTENT"
  | "PAYLOAD_TOO_LARGE"
  | "TOO_MANY_REQUESTS";

/**
 * The refusals of the business's rules that carry a `domainCode`: the page
 * tells them apart by it, never by their words.
 */
export type ServerDomainCode =
  | "LIRA_AMOUNT_TOO_LARGE"
  | "CUSTOMER_ON_CREDIT_HOLD"
  | "CREDIT_LIMIT_EXCEEDED"
  | "SUPERVISOR_APPROVAL_REQUIRED"
  | "DISCOUNT_OVER_LIMIT"
  | "DISCOUNT_NEEDS_APPROVAL"
  | "SHIFT_NOT_YOURS"
  | "EMPLOYEE_OWN_SALE"
  | "UNSENT_SALES_ELSEWHERE"
  | "SUPERVISOR_OVERRIDE_REJECTED"
  /** A void larger than the person may void alone. */
  | "VOID_OVER_LIMIT"
  /** Only a completed sale, nothing of it refunded, can be voided. */
  | "VOID_NOT_ALLOWED"
  /** A void's reason is shorter than three characters. */
  | "VOID_REASON_TOO_SHORT"
  /** A new customer's phone number is another customer's already. */
  | "CUSTOMER_PHONE_TAKEN"
  /** A scale's price label scanned in a shop that prices in lira. */
  | "cart.priceLabelInLiraShop"
  /** A refund above what the cashier may give alone; a supervisor may approve it. */
  | "RETURN_OVER_LIMIT";

/** `data` of a failed call, as the page reads it. */
export interface ServerErrorData {
  code: ServerErrorCode | (string & {});
  httpStatus: number;
  path?: string;
  domainCode?: ServerDomainCode | (string & {});
  domainParams?: Record<string, unknown>;
}

/** Money as decimal text: dollars to the cent ("12.50"), lira whole ("1118750"). */
export type Money = string;
export type Currency = "USD" | "LBP";
export type OrderType = "dine_in" | "takeaway" | "delivery" | "drive_thru" | "pickup" | "online_order";
export type ProductType = "simple" | "weighted";
export type StockTracking = "tracked" | "not_tracked";
export type DrawerPolicy = "shared" | "per_person";

export interface ProductImage {
  url: string;
  name: string;
}

export interface CatalogueVariant {
  id: string;
  sku: string;
  barcode: string | null;
  pluCode: string | null;
  /** Further codes that scan as this variant (an older packaging's barcode). */
  extraBarcodes: string[];
  priceUsd: Money;
  priceLbp: Money | null;
  attributes: Record<string, string>;
  nameAr: string | null;
  nameFr: string | null;
  /** Null when the product does not track stock. */
  availableStock: number | null;
  uomAbbreviation: string;
}

/** A product of the catalogue's lists (`catalog.list`, `catalog.changesSince`). */
export interface CatalogueProduct {
  id: string;
  name: string;
  nameAr: string | null;
  nameFr: string | null;
  slug: string;
  category: string | null;
  images: ProductImage[];
  basePriceUsd: Money;
  basePriceLbp: Money | null;
  variants: CatalogueVariant[];
  productType: ProductType;
  stockTracking: StockTracking;
  sellsFromRecipe: boolean;
  availableServings: number | null;
  hasModifiers: boolean;
  uomAbbreviation: string;
  uomDecimalPrecision: number;
  status: "active" | "archived";
  classification: "sellable" | "finished_good";
}

/** `catalog.get`: a product with what its details sheet shows. */
export interface ProductDetails extends CatalogueProduct {
  description: string | null;
}

/** One ingredient of a product made to a recipe, in the quantity one serving takes. */
export interface CompositionIngredient {
  variantId: string;
  name: string;
  quantity: number;
  /** Null when the ingredient is counted in pieces. */
  uom: string | null;
}

/** `production.bom.getProductComposition`: what a product is made with, and the servings its ingredients still give. */
export interface ProductComposition {
  ingredients: CompositionIngredient[];
  availableServings: number | null;
}

export interface CataloguePage {
  items: CatalogueProduct[];
  /** Where the next page starts; null on the last page. */
  nextCursor: string | null;
  total: number;
}

export interface CatalogueListInput {
  paging?: "keyset";
  limit?: number;
  cursor?: string | null;
  /** Page number (from 1) for the lists that page by number, such as the pinned band. */
  page?: number;
  ids?: string[];
  search?: string;
  category?: string | null;
  includeStock?: boolean;
  onlyInStock?: boolean;
  status?: "active" | "archived";
  registerId?: string;
  classifications?: ("sellable" | "finished_good")[];
}

export interface CatalogueCategory {
  name: string;
  nameAr: string | null;
  nameFr: string | null;
  icon: string | null;
  color: string | null;
}

export interface CatalogueChanges {
  items: CatalogueProduct[];
  removedIds: string[];
  /** The watermark to ask from next time. */
  serverTime: string;
  /** More changed than one answer holds: crawl the whole catalogue again. */
  truncated: boolean;
}

export interface ModifierOption {
  id: string;
  name: string;
  nameAr: string | null;
  nameFr: string | null;
  priceAdjustmentUsd: Money;
  priceAdjustmentLbp: Money | null;
  isDefault: boolean;
  sortOrder: number;
}

export interface ModifierGroup {
  modifierGroupId: string;
  groupName: string;
  groupNameAr: string | null;
  groupNameFr: string | null;
  selectionType: "single" | "multiple";
  minSelections: number;
  /** 0: no limit. */
  maxSelections: number;
  isRequired: boolean;
  options: ModifierOption[];
}

export interface DealOption {
  variantId: string;
  productId: string;
  productName: string;
  variantLabel: string | null;
  sku: string;
  images: ProductImage[];
}

export interface Deal {
  id: string;
  name: string;
  priceUsd: Money;
  imageKey: string | null;
  items: { quantity: number; productName: string }[];
  slots: { id: string; name: string; pickQuantity: number; options: DealOption[] }[];
}

export interface ScaleLabelFormat {
  prefixes: string[];
  itemCodeDigits: number;
  kind: "weight" | "price";
  valueCheckDigit: boolean;
}

/** A place stock is kept (`advancedInventory.location.get`). */
export interface InventoryLocation {
  id: string;
  name: string;
}

export type CycleCountStatus = "planned" | "in_progress" | "pending_review" | "completed" | "cancelled";

/** One product of a stock count; quantities are decimal text. */
export interface CycleCountItem {
  variantId: string;
  sku: string;
  systemQuantity: string;
  countedQuantity: string;
  /** Counted less the books. */
  variance: string;
}

/** A stock count with its products (`advancedInventory.cycleCount.listWithItems`). */
export interface CycleCountWithItems {
  id: string;
  countNumber: string;
  status: CycleCountStatus;
  /** A user id. */
  createdBy: string;
  createdAt: Date;
  items: CycleCountItem[];
}

export type WasteReasonCode = "expired" | "damaged" | "production_loss" | "quality_reject" | "spillage" | "other";

/** `pos.lookupBarcode`: what a scanned or typed code is. */
export interface LookupResult {
  /** Null for a deal. */
  variantId: string | null;
  sku: string | null;
  attributes: Record<string, string>;
  priceUsd: Money;
  productId: string | null;
  productName: string;
  productStatus: "active" | "archived" | null;
  productType: ProductType | null;
  uomAbbreviation: string | null;
  packConfigId: string | null;
  packName: string | null;
  packUnitsPerPack: number | null;
  bundleId: string | null;
  bundleName: string | null;
  hasModifiers: boolean;
  /** A label of the shop's scales: the weight (kilograms) or price (dollars) it carries, and the quantity to sell. */
  scaleLabel: { kind: "weight" | "price"; value: string; quantity: string } | null;
  gs1: { gtin: string; expiry: string | null; lot: string | null; serial: string | null; expired: boolean; blocked: boolean } | null;
}

export interface CartModifier {
  optionId: string;
  groupName: string;
  optionName: string;
  priceAdjustmentUsd: Money;
  priceAdjustmentLbp: Money | null;
  kind: "no" | "less" | "extra" | "add" | null;
}

export interface CartPack {
  packConfigId: string;
  name: string;
  unitsPerPack: number;
}

export interface CartItem {
  itemId: string;
  variantId: string;
  productId: string;
  productName: string;
  variantSku: string;
  variantAttributes: Record<string, string>;
  quantity: number;
  unitPriceUsd: Money;
  unitPriceLbp: Money | null;
  discountAmount: Money;
  discountAmountLbp: Money | null;
  discountType: string | null;
  packConfigId: string | null;
  packName: string | null;
  packUnitsPerPack: number | null;
  availablePacks: CartPack[];
  productType: ProductType;
  uomAbbreviation: string;
  uomDecimalPrecision: number;
  availableStock: number | null;
  barcode: string | null;
  pluCode: string | null;
  modifiers: CartModifier[];
  hasModifiers: boolean;
  note: string | null;
  firedQuantity: number;
  bundleGroupId: string | null;
  bundleName: string | null;
  employeeQuantity: number | null;
  employeeUnitPriceUsd: Money | null;
  employeeLimitReached: boolean;
  serialTracked: boolean;
}

/** The order on a register's screen, as the server keeps it. */
export interface Cart {
  cartId: string;
  items: CartItem[];
  priceCurrency: Currency;
  exchangeRateUsdToLbp: number;
  /** The rate the order was quoted at, when the server re-rated a held order. */
  exchangeRateWas?: number;
  subtotalUsd: Money;
  subtotalLbp: Money;
  discountTotalUsd: Money;
  discountTotalLbp: Money;
  deliveryFeeUsd: Money;
  deliveryFeeLbp: Money;
  deliveryFeeWaivedUsd: Money;
  deliveryFeeWaivedLbp: Money;
  deliveryFreeOverUsd: Money | null;
  deliveryFreeOverLbp: Money | null;
  totalUsd: Money;
  totalLbp: Money;
  orderType: OrderType | null;
  tableId: string | null;
  tableName: string | null;
  guestCount: number | null;
  label: string | null;
  customerId: string | null;
  employeeId: string | null;
  employeeName: string | null;
  deliveryAppId: string | null;
  appOrderNumber: string | null;
  firedAt: Date | null;
}

/** Fired lines a change took back from the kitchen; null when none had been fired. */
export interface KitchenCancellation {
  items: { productName: string; quantity: number }[];
  reference: { tableName: string | null; label: string | null; ticketNumber: string | number | null };
  notOnBoard: boolean;
  resend: boolean;
}

export interface CartChange extends Cart {
  kitchenCancellation: KitchenCancellation | null;
}

// ---- the kitchen step of a sale ----

/** `restaurant.kds.displayEnabled`: whether the kitchen screen is in use, and how the kitchen is told. */
export interface KitchenDisplaySettings {
  /** False: the kitchen screen is turned off. */
  enabled: boolean;
  /** False: no station exists, so nothing shows on any kitchen screen. */
  hasStation: boolean;
  /** Absent counts as true. */
  sendBeforePayment?: boolean;
  /** The language of the main names on tickets and screens. */
  kitchenLanguage: Locale | null;
}

export type KitchenModifierKind = "no" | "less" | "extra" | "add";

export interface KitchenFiredItem {
  productId?: string;
  productName: string;
  /** The quantity fired now, not the line's total. */
  quantity: number;
  modifiers?: { groupName: string; optionName: string; priceAdjustmentUsd: Money; kind: KitchenModifierKind | null }[];
  specialInstructions?: string;
  category: string | null;
  categorySortOrder: number | null;
  /** A deal line's components, which the kitchen makes. */
  dealItems?: { name: string; category: string | null; categorySortOrder: number | null }[];
}

/** What a sale (or a fire) handed the kitchen. */
export interface KitchenTicketAnswer {
  linesFired: number;
  firedItems: KitchenFiredItem[];
  /** The server's kitchen number. */
  ticketNumber: number | null;
  /** The order reached a station's screen. */
  sentToKitchenDisplay: boolean;
  ticketLanguage: Locale | null;
  reference?: { tableName: string | null; label: string | null };
  orderType?: string | null;
  deliveryApp?: { appId: string; orderNumber: string | null } | null;
  /** Only on a ticket the till answered itself. */
  localTicketNumber?: number | null;
  firedOffline?: true;
  kdsOrderIds?: string[];
}

/** Sent again on a call the server refused for a supervisor's approval. */
export interface SupervisorOverride {
  supervisorPin: string;
  reason: string;
}

/** A discount the business set up for the till to offer (the module "discounts"). */
export interface DiscountRule {
  id: string;
  name: string;
  type: "percentage" | "fixed" | "bogo" | "unit_price";
  value: Money;
  maxDiscountUsd: Money | null;
}

/**
 * `catalog.variantCost`: the lowest unit cost of the variant's stock on hand,
 * and how much of that stock has a recorded cost at all.
 */
export interface VariantCost {
  floorUnitCostUsd: number | null;
  fullyCosted: boolean;
  unitsCosted: number;
  unitsOnHand: number;
}

/** Why a discount was given, as the business names it. */
export interface ReasonCode {
  id: string;
  code: string;
  description: string | null;
}

/** A line's discount as sent: `value` in dollars, with the lira typed beside it on a lira-priced cart. */
export interface LineDiscountInput {
  type: DiscountRule["type"];
  value: number;
  valueLbp?: number;
  ruleId?: string;
  reasonCodeId?: string;
  override?: SupervisorOverride;
}

export interface OpenOrderSummary {
  cartId: string;
  isCurrent: boolean;
  label: string | null;
  tableName: string | null;
  customerName: string | null;
  orderType: OrderType | null;
  itemCount: number;
  totalUsd: Money;
  totalLbp: Money;
  priceCurrency: Currency;
  heldAt: Date | null;
  cashierId: string;
  cashierName: string;
  heldOnServer: "here" | "elsewhere" | "needsConnection";
  /** Of the order's lines, as a till works it out: tells a till whether its copy of a held order is still current. */
  fingerprint?: string;
  guestCount?: number | null;
  openedAt?: Date | null;
  exchangeRateUsdToLbp?: number;
  /** The order's lines as its card lists them. */
  items?: OpenOrderItem[];
}

export interface OpenOrderItem {
  itemId: string;
  productName: string;
  quantity: number;
  lineTotalUsd: Money;
  discountUsd: Money;
  lineTotalLbp: Money;
  discountLbp: Money;
}

/** `pos.cart.discardHeld`: the held order is gone; the lines the kitchen had are taken back. */
export interface DiscardedHeldOrder {
  success: true;
  kitchenCancellation: KitchenCancellation | null;
}

// ---- looking back: the till shifts and a salesperson's own commissions ----

export type ShiftStatus = "open" | "closed" | "suspended";

/** An entry of `pos.shifts.list`; money in dollars, null where nothing was counted. */
export interface ShiftRow {
  id: string;
  registerId: string;
  cashierId: string;
  registerName: string;
  cashierName: string;
  openedAt: Date;
  closedAt: Date | null;
  status: ShiftStatus;
  openingCash: Money;
  closingCash: Money | null;
  /** The count less the expected cash. */
  discrepancy: Money | null;
}

export interface ShiftListInput {
  registerId?: string;
  cashierId?: string;
  status?: ShiftStatus;
  /** Calendar days, "YYYY-MM-DD", of the opening. */
  fromDate?: string;
  toDate?: string;
  limit: number;
  offset: number;
}

/** `pos.shifts.get`: one shift's counts. */
export interface ShiftDetails {
  id: string;
  status: ShiftStatus;
  openedAt: Date;
  closedAt: Date | null;
  openingCash: Money;
  expectedCash: Money | null;
  closingCash: Money | null;
  discrepancy: Money | null;
}

export interface CommissionSummary {
  totalSalesUsd: Money;
  totalCommissionUsd: Money;
  recordCount: number;
}

export interface CommissionRecord {
  id: string;
  transactionId: string;
  saleAmountUsd: Money;
  commissionAmountUsd: Money;
  status: "accrued" | "approved" | "paid" | "reversed";
  /** Calendar day. */
  periodStart: string;
}

export interface CommissionPayout {
  id: string;
  periodStart: string;
  periodEnd: string;
  totalAmountUsd: Money;
  recordCount: number;
  status: "draft" | "approved" | "paid";
  paidAt: Date | null;
}

export interface FloatCheck {
  boxName: string;
  boxNameAr: string | null;
  vaultName: string | null;
  vaultNameAr: string | null;
  /** The counted float less the books. */
  difference: Money;
  books: Money;
  float: Money;
}

export interface RecordedFloat {
  /** In the check's currency (whole lira for "LBP"). */
  amount: Money;
  amountUsd: Money;
  transferNumber: string;
}

export interface ShiftSummary {
  shiftId: string;
  registerName: string;
  cashierName: string;
  openedAt: Date;
  /** Whether lira is counted apart or as dollars at today's rate. */
  countMode: "per_currency" | "converted";
  exchangeRateUsdToLbp: number;
  transactionCount: number;
  returnCount: number;
  totalSalesUsd: Money;
  totalReturnsUsd: Money;
  roundingUsd: Money;
  priceConversionUsd: Money;
  cashPaymentsUsd: Money;
  cardPaymentsUsd: Money;
  openingCash: Money;
  drawerCashSalesUsd: Money;
  cashRefundsUsd: Money;
  cashDropsUsd: Money;
  cashPayoutsUsd: Money;
  cashPayInsUsd: Money;
  expectedCash: Money;
  openingLbp: Money;
  expectedLbp: Money;
  /** Present when the business counts lira at the day's rate inside the dollar figures. */
  liraAtRateUsd?: Money;
  /** The lira drawer's movements, whole lira; a negative cash figure is change given in lira. */
  cashSalesLbp?: Money;
  cashPayInsLbp?: Money;
  cashRefundsLbp?: Money;
  cashDropsLbp?: Money;
  cashPayoutsLbp?: Money;
  deliveryFeesUsd?: Money;
  /** How the shift's sales were settled, by kind of tender. */
  salesSettlement?: {
    cashUsd: Money;
    cardUsd: Money;
    codCollectedUsd: Money;
    codPendingUsd: Money;
    codCancelledUsd: Money;
    onAccountUsd: Money;
    creditsUsd: Money;
    returnsUsd: Money;
    salesUsd: Money;
  };
  /** The count and its difference, once the shift is closed. */
  closedAt?: Date | null;
  closingCash?: Money | null;
  closingLbp?: Money | null;
  discrepancy?: Money | null;
  discrepancyLbp?: Money | null;
  /** Cash on delivery and the drivers' hand-ins, where the business delivers; hand-ins absent where it has none. */
  codCollectedUsd?: Money;
  codPendingUsd?: Money;
  handInsCodUsd?: Money | null;
  handInsFeesUsd?: Money | null;
  voidedHandInsUsd?: Money | null;
  driverFeesKeptUsd?: Money;
  employeeSales?: { count: number; chargedUsd: Money; givenUsd: Money } | null;
}

/** A shift's figures as the shift report reads them (`pos.reports.shiftClose`); money in dollars unless named. */
export interface ShiftCloseReport {
  status: "closed" | "open";
  businessName: string;
  registerName: string;
  openedBy: string;
  openedAt: Date | string;
  closedBy: string | null;
  closedAt: Date | string | null;
  /** Lira per dollar. */
  rates: { atClose: number | null; usedMin: number | null; usedMax: number | null };
  references: { firstSale: string | null; lastSale: string | null; firstReturn: string | null; lastReturn: string | null };
  drawer: {
    openingUsd: Money;
    cashSalesUsd: Money;
    codCollectedUsd: Money;
    cashRefundsUsd: Money;
    dropsUsd: Money;
    payoutsUsd: Money;
    payInsUsd: Money;
    liraAtRateUsd?: Money | null;
    handInsCodUsd?: Money | null;
    handInsFeesUsd?: Money | null;
    voidedHandInsUsd?: Money | null;
    deliveryHandInsUsd?: Money | null;
    expectedUsd: Money;
    countedUsd: Money | null;
    discrepancyUsd: Money | null;
    openingLbp: Money;
    expectedLbp: Money;
    countedLbp: Money | null;
    discrepancyLbp: Money | null;
    noSaleOpens: number;
  };
  varianceReason: string | null;
  varianceApprovedBy: string | null;
  sales: {
    totalUsd: Money;
    count: number;
    discountUsd: Money;
    vatUsd: Money;
    exciseUsd: Money;
    deliveryFeesUsd: Money;
    itemsSold: number | string;
    roundingUsd: Money;
    priceConversionUsd: Money;
  };
  vatRegistered: boolean;
  netSalesUsd: Money;
  returns: { totalUsd: Money; count: number; vatUsd: Money };
  exchanges: { totalUsd: Money; count: number };
  voids: { totalUsd: Money; count: number };
  waste: { costUsd: Money; count: number } | null;
  employeeSales: {
    count: number;
    chargedUsd: Money;
    givenUsd: Money;
    byEmployee: { employeeName: string; count: number; chargedUsd: Money; givenUsd: Money }[];
  };
  byOrderType: { orderType: string; count: number; totalUsd: Money }[];
  payments: { method: string; currency: string; count: number; amountUsd: Money; amountNative: Money | null }[];
  creditsAppliedUsd: Money;
  change: { amount: Money; currency: string }[];
  refunds: { method: string; count: number; amountUsd: Money }[];
  onAccount: { customerName: string; count: number; amountUsd: Money }[];
  codPendingUsd: Money;
  byDeliveryApp: { name: string; count: number; totalUsd: Money }[];
  discountsByReason: { reason: string; count: number; amountUsd: Money }[];
  cashMovements: {
    at: Date | string;
    type: "drop" | "payout" | "pay_in";
    by: string | null;
    notes: string | null;
    currency: string;
    amountNative: Money | null;
    amountUsd: Money;
  }[];
  cashiers: { name: string; saleCount: number; totalUsd: Money }[];
  topItems: { name: string; quantity: number | string; totalUsd: Money }[];
  delivery: {
    byStatus: { status: string; count: number }[];
    handIns: {
      driverName: string;
      deliveries: number;
      codUsd: Money;
      feesKeptUsd: Money;
      handedInUsd: Money;
      voidedUsd: Money;
      voidedDeliveries: number;
    }[];
  };
  commissions: { employeeName: string; records: number; commissionUsd: Money; saleUsd: Money; reversedUsd: Money }[];
  carriedOver: {
    count: number;
    totalUsd: Money;
    orders: { label: string; tableName: string | null; orderType: string; itemCount: number; totalUsd: Money }[];
  };
  arrivedAfterClose: {
    count: number;
    totalUsd: Money;
    sales: { transactionNumber: string; reason: string; approvedBy: string | null; totalUsd: Money }[];
  };
  offlineConflicts: { count: number; sales: { transactionNumber: string; alsoSoldAs: string | null; totalUsd: Money }[] };
  unpaidBills: { count: number; totalUsd: Money };
  loyalty: { pointsEarned: number };
}

/** One payment method and currency of a day, as the Z report lists it. */
export interface TenderTotal {
  method: string;
  currency: string;
  count: number;
  amountUsd: Money;
  amountNative: Money | null;
}

/** The day's summary for a till, a location or the whole business (`pos.reports.dailySummary`). */
export interface DailySummary {
  date: string;
  scope: { registerName: string | null; locationName: string | null };
  transactionCount: number;
  returnCount: number;
  totalSalesUsd: Money;
  totalReturnsUsd: Money;
  netSalesUsd: Money;
  averageTransactionUsd: Money;
  roundingUsd: Money;
  priceConversionUsd: Money;
  deliveryFeesUsd: Money;
  driverFeesKeptUsd: Money;
  tenders: TenderTotal[];
  change: { amount: Money; currency: string }[];
  employeeSales: { count: number; chargedUsd: Money; givenUsd: Money } | null;
  categories: {
    rows: { name: string | null; nameAr: string | null; quantity: Money; netUsd: Money }[];
    notOnLinesUsd: Money;
    netUsd: Money;
  };
  topItems: { productName: string; variantSku: string | null; totalQuantity: Money; totalUsd: Money }[];
}

export interface CashierPerformance {
  cashierName: string;
  totalSalesUsd: Money;
  transactionCount: number;
  averageTransactionUsd: Money;
  returnCount: number;
}

/** A person of the business as the people list gives them (`pos.users.page`, `pos.users.getById`). */
export interface PersonRecord {
  id: string;
  name: string;
  email: string;
  /** The role's slug. */
  role: string;
  roleName: string;
  hasPin: boolean;
  createdAt: Date | string;
  deletedAt: Date | string | null;
  /** The login also belongs to another business. */
  signsInElsewhere: boolean;
}

/** A page of people by status (and role and search), or the people of some ids. */
export type PeoplePageInput =
  { status: "active" | "deactivated"; role?: string; search?: string; limit: number; offset: number } | { ids: string[]; limit: number };

export interface PendingExchange {
  id: string;
  returnNumber: string;
  refundAmountUsd: Money;
  creditLbp: Money | null;
  originalTransactionId: string;
}

/** The sale a return starts from, as `pos.returns.lookupOrder` finds it. */
export interface ReturnLookup {
  transaction: {
    id: string;
    type: string;
    status: string;
    createdAt: Date;
    paymentMethod: string;
    orderType: OrderType | null;
    totalUsd: Money;
    totalLbp: Money;
    exchangeRateUsdToLbp: number;
    roundingUsd: Money | null;
  };
  items: ReturnLookupItem[];
  /** The serial numbers the sale recorded. */
  serials: { variantId: string; serial: string }[];
  /** The invoice number, when the sale has one. */
  legalNumber: string | null;
}

/** A line of that sale: what was bought, what came back already and what still may. */
export interface ReturnLookupItem {
  id: string;
  variantId: string;
  productName: string;
  variantSku: string | null;
  variantAttributes: Record<string, string>;
  quantity: number;
  unitPriceUsd: Money;
  discountAmount: Money | null;
  returnedQuantity: number;
  availableQuantity: number;
  packConfigId: string | null;
  packUnitsPerPack: number | null;
}

export type ReturnKind = "refund" | "exchange";

export interface ReturnRequestInput {
  originalTransactionId: string;
  lines: { itemId: string; quantity: number }[];
  type: ReturnKind;
  reason?: string;
  serials?: { variantId: string; serial: string }[];
  registerId?: string;
}

/** How a refund goes back: the way the sale was paid, leg by leg. */
export interface ReturnRefundLeg {
  method: "cash" | "card" | "cod";
  currency: Currency;
  amountUsd: Money;
  /** In the leg's own currency: lira whole. */
  amountNative: Money;
}

export interface ReturnRecorded {
  id: string;
  returnNumber: string;
  refundAmountUsd: Money;
  refundAmountLbp: Money;
  status: string;
  creditNoteNumber: string | null;
  /** None for an exchange: its credit waits for the next sale. */
  refundLegs: ReturnRefundLeg[];
}

export interface OrderTypeSettings {
  enabled: OrderType[];
  default: OrderType | null;
}

export interface CustomerRecord {
  id: string;
  name: string;
  phone: string | null;
  email: string | null;
  taxId: string | null;
  customerType: "individual" | "company";
}

/** `loyalty.card.getByCustomer`: the customer's card with the programme it belongs to. */
export interface LoyaltyCard {
  cardNumber: string;
  pointsBalance: number;
  currentTier: string | null;
  program: {
    /** Points that take one dollar off a sale, as decimal text. */
    pointsPerDollarRedemption: Money;
    minRedeemPoints: number;
  } | null;
}

export interface CustomerAddress {
  id: string;
  label: string | null;
  addressLine1: string;
  addressLine2: string | null;
  city: string;
  region: string | null;
  deliveryInstructions: string | null;
  isDefault: boolean;
}

export interface CustomerAddressFields {
  label?: string | null;
  addressLine1: string;
  addressLine2?: string | null;
  city: string;
  region?: string | null;
  deliveryInstructions?: string | null;
  isDefault?: boolean;
}

/** A customer as the till caches it for selling offline (`customer.offline.*`). */
export interface OfflineCustomer {
  id: string;
  name: string;
  phone: string | null;
  customerType: "individual" | "company";
  creditHold: boolean;
  /** null: no limit. */
  creditLimitUsd: Money | null;
  balanceUsd: Money;
  balanceAsOf: string | null;
  addresses: CustomerAddress[];
  updatedAt: string;
}

export interface OfflineCustomerChanges {
  items: OfflineCustomer[];
  removedIds: string[];
  /** The watermark to ask from next time. */
  serverTime: string;
  /** More changed than one answer holds: crawl the customers again. */
  truncated: boolean;
}

export interface OfflineCustomerPage {
  items: OfflineCustomer[];
  /** Where the next page starts; null on the last page. */
  nextCursor: string | null;
}

export interface ShipToLocation {
  id: string;
  label: string;
  addressLine1: string;
  city: string;
  isDefault: boolean;
}

export interface SaleEmployee {
  id: string;
  name: string;
  employeeNumber: string;
}

export interface DeliveryZone {
  id: string;
  name: string;
  deliveryFeeUsd: Money;
  deliveryFeeLbp: Money | null;
  freeShippingThresholdUsd: Money | null;
  freeShippingThresholdLbp: Money | null;
  minOrderUsd: Money;
  minOrderLbp: Money | null;
  estimatedMinutes: number | null;
}

export interface TableArea {
  id: string;
  name: string;
}

export interface DiningTable {
  id: string;
  name: string;
  hasOpenOrder: boolean;
}

export interface TaxRuleset {
  jurisdiction: string;
  rates: { taxKind: string; taxClassCode: string; rate: string; rateId: string; effectiveFrom: string }[];
  outOfScopeClasses: string[];
  exemptClasses: string[];
  zeroRatedClasses: string[];
  pricesIncludeTax?: boolean;
  sellerVatRegistered?: boolean;
  asOfMs: number;
}

/** What prices and prints a sale while the server is out of reach (`pos.offline.snapshot`). */
export interface SaleSnapshot {
  businessId: string;
  /** The till uses a snapshot only of this version. */
  version: 3;
  takenAt: number;
  /** Opaque; sent back as `ifNoneMatch`. */
  fingerprint: string;
  sellingUnits: { variantId: string; abbreviation: string; decimalPrecision: number }[];
  packs: { packConfigId: string; variantId: string; name: string; unitsPerPack: number; sellPriceUsd: Money; barcode: string | null }[];
  modifierGroups: (ModifierGroup & { productId: string; name: string; sortOrder: number })[];
  pricing: { entries: { variantId?: string | null; productId?: string | null; priceUsd: Money; minQuantity: number }[] };
  /** Tax class code by variant id. */
  taxClasses: Record<string, string>;
  /** The last day an in-stock pack of the variant is in date, by variant id. */
  inDateUntil?: Record<string, string>;
  taxRuleset: TaxRuleset;
  categories: { name: string; nameAr: string | null; nameFr: string | null; sortOrder: number }[];
  exchangeRateUsdToLbp: number;
  priceCurrency: Currency;
  expiredStock: "warn" | "block";
  kitchenSendBeforePayment: boolean;
  kitchenLanguage: Locale | null;
  scaleLabels: ScaleLabelFormat[];
  drawerPolicy: DrawerPolicy;
}

/** `pos.unknownScans.quickAddAvailable`: whether a cashier may add a product from a scan here, and within what. */
export interface QuickAddStanding {
  available: boolean;
  /** The dearest price a product added at the till may have; null: no ceiling. */
  maxPriceUsd: Money | null;
  requireManagerPin: boolean;
}

/** One field of a shared-catalogue suggestion, with where it came from. */
export interface SharedSuggestionField {
  value: string;
  /** "reference" when it comes from a public product database whose attribution must show. */
  basis?: string | null;
  attribution?: string | null;
  /** "merchants" (other shops), "platform" (Tivra's own), or a named source. */
  sourceId?: string | null;
  sourceName?: string | null;
  /** How many shops gave this value. */
  support?: number | null;
}

/** What the shared catalogue suggests for one code. */
export interface SharedCodeSuggestion {
  code: string;
  fields: {
    name?: SharedSuggestionField | null;
    brand?: { value: string } | null;
    quantity?: { value: string } | null;
  };
  candidates: { name: string }[];
}

/** `catalog.sharedCatalogue.suggest`: the service's answer; `unchecked` are the codes it could not look up. */
export interface SharedCatalogueSuggestions {
  enabled: boolean;
  unchecked: string[];
  suggestions: SharedCodeSuggestion[];
}

/**
 * What a till prints on receipts offline: the business, the register and the
 * parties, and the tax facts. The till keeps it whole; it reads only the
 * register's name.
 */
export interface ReceiptContext {
  parties: { registerName: string; [field: string]: unknown };
  [field: string]: unknown;
}

/** The register's offline receipt numbers: today's band and where it stands. */
export interface OfflineNumbering {
  /** The business day, YYYY-MM-DD in `timeZone`. */
  day: string;
  band: number;
  nextSequence: number;
  timeZone: string;
  /** Whether the business lets its tills sell while the server is out of reach. */
  offlineSelling: boolean;
}

/** The business's printers and which terminal prints what. */
export interface PrinterAssignments {
  printers: { id: string; name: string; role: string; terminalId: string | null; [field: string]: unknown }[];
  [field: string]: unknown;
}

/** `deliveryApps.forTill`: a delivery app the till rings orders for, on the account of its company customer. */
export interface DeliveryApp {
  id: string;
  name: string;
  customerId: string;
  /** The cashier is asked the app's order number. */
  orderNumberRequired: boolean;
}

/** How the business takes money at its tills, as a till caches it for selling offline. */
export interface TillTenderSettings {
  cashRounding: {
    rules: {
      USD?: { step: string; mode: "nearest" | "down" | "up"; enabled?: boolean } | null;
      LBP?: { step: string; mode: "nearest" | "down" | "up"; enabled?: boolean } | null;
    };
    tenders: "cash" | "cash_and_card";
  };
  currencyConfig: {
    primary: string;
    secondary: string | null;
    primaryLocale: string;
    secondaryLocale: string;
    primaryDecimals: number;
    secondaryDecimals: number;
  };
  paymentMethods: { method: string; label?: string; enabled: boolean }[];
  denominations: number[] | null;
  orderTypes: OrderTypeSettings;
  drawerPolicy: DrawerPolicy;
  deliveryApps: { id: string; name: string; customerId: string; orderNumberRequired: boolean }[];
}

/** `pos.warmup`: everything a till caches to sell and print while the server is out of reach. */
export interface TillWarmup {
  receiptContext: ReceiptContext;
  numbering: OfflineNumbering;
  printerConfig: PrinterAssignments;
  tenderSettings?: TillTenderSettings;
  deliveryZones?: DeliveryZone[];
}
/** One payment method as the business offers it at its tills. */
export type TenderPaymentMethod = TillTenderSettings["paymentMethods"][number];

export type PaymentMethod = "cash" | "card" | "cod";

/** One tender of a payment: a currency leg (`currency`, `amountNative`) or a plain dollar one (`amountTendered`). */
export interface PaymentEntry {
  method: PaymentMethod;
  amountUsd: number | Money;
  currency?: Currency;
  amountNative?: Money;
  amountTendered?: number | Money;
  changeCurrency?: Currency;
}

/** A basket line as the till hands it to the server (an adopted basket, a payment made from it). */
export interface HandedBackLine {
  /** Only for a line the server already knows (adoption, or a fired line of a payment). */
  itemId?: string;
  variantId: string;
  quantity: number;
  packConfigId: string | null;
  modifierOptionIds?: string[];
  note: string | null;
  lotNumber?: string;
  firedQuantity?: number;
}

/** A server cart the till's basket copied, named by its id and the fingerprint of its lines. */
export interface SupersededCart {
  cartId: string;
  fingerprint: string;
}

/** `pos.cart.adoptBasket`: the till's basket becomes the register's cart, or a held order with `status` "held". */
export interface AdoptBasketInput {
  registerId: string;
  status?: "held";
  cartId: string;
  sourceCart?: SupersededCart;
  deliveryFeeUsd: number;
  deliveryFeeLbp?: number;
  customerId: string | null;
  orderType: OrderType | null;
  guestCount: number | null;
  label: string | null;
  deliveryAppId?: string;
  appOrderNumber?: string | null;
  /** ISO text. */
  kitchenFiredAt?: string;
  lines: HandedBackLine[];
}

/** The basket a payment is made from, when the till rang it while the server's cart was out of date. */
export interface PaymentBasket {
  deliveryFeeUsd: number;
  priceCurrency?: "LBP";
  deliveryFeeLbp?: number;
  lines: HandedBackLine[];
  /** ISO text. */
  kitchenFiredAt?: string;
}

/** `pos.cart.retireSuperseded`: why the till no longer needs a server cart. */
export type SupersededReason = "sold" | "parked" | "cleared";

export interface RetireSupersededAnswer {
  cartId: string;
  /** The server's copy was retired. */
  retired: boolean;
  /** Not retired because it was changed on the server after the till copied it. */
  changedOnServer: boolean;
}

/** `pos.processPayment`: the register's cart paid, once per `clientRequestId` however often it is sent. */
export interface ProcessPaymentInput {
  registerId: string;
  shiftId: string;
  clientRequestId: string;
  paymentMethod: PaymentMethod;
  amountTendered?: number | Money;
  payments?: PaymentEntry[];
  expectedCartTotalUsd: Money;
  expectedCartTotalLbp?: Money;
  priceCurrency?: Currency;
  cashRounding?: TillTenderSettings["cashRounding"];
  customerId?: string;
  orderType?: OrderType;
  exchangeCreditUsd?: number;
  exchangeReturnId?: string;
  serials?: { variantId: string; serials: string[] }[];
  /** Points of the customer's loyalty card taken off this sale, and the dollars they are worth. */
  loyaltyPointsToRedeem?: number;
  loyaltyCreditUsd?: number;
  /** A supervisor's approval of an account sale refused for the customer's credit hold or limit. */
  creditOverride?: SupervisorOverride;
  /** The sale is made from this basket instead of the server's cart. */
  basket?: PaymentBasket;
  /** The server cart that basket copied; retired once the sale is made. */
  sourceCart?: SupersededCart;
  /** Asks the server to hand the sale's unfired lines to the kitchen; "business": the business's kitchen language. */
  kitchen?: { kitchenLanguage: Locale | "business" };
  /** The delivery app an order ("online_order") was rung for, with the app's order number. */
  deliveryApp?: { appId: string; orderNumber: string | null };
}

/**
 * `pos.paymentTaken`: whether a payment sent under this `clientRequestId` was
 * taken (paid online, or booked from a queued sale), so that a till stopped
 * before it heard the answer knows whether the basket it sent is sold.
 */
export interface PaymentTakenAnswer {
  taken: boolean;
}

export interface PaymentAnswer {
  /** The transaction. */
  id: string;
  transactionNumber?: string;
  /** A receipt already built (the offline path). */
  receipt?: unknown;
  /** What the kitchen was handed; null when nothing was fired; absent when the server did not handle the kitchen. */
  kitchenTicket?: KitchenTicketAnswer | null;
}

/** An order as the palette's quick search lists it (`orders.getAll`). */
export interface OrderSummary {
  id: string;
  orderNumber: string;
  customerName: string | null;
  createdAt: Date;
}

export type DeliveryDocumentType =
  "sales_invoice" | "sales_credit_note" | "delivery_ticket" | "ar_receipt" | "supplier_invoice" | "supplier_debit_note";
export type DeliveryChannel = "thermal_print" | "browser_print" | "remote_print" | "whatsapp" | "hand_delivery" | "email" | "other";
export type DeliveryVerification = "confirmed" | "attempted" | "asserted";

export interface DocumentRef {
  documentType: DeliveryDocumentType;
  documentId: string;
}

/** One time a business document was printed, sent or handed over. */
export interface DeliveryRecord {
  id: string;
  channel: DeliveryChannel;
  verification: DeliveryVerification;
  occurredAt: Date;
  recordedAt: Date;
  recipient: string | null;
  note: string | null;
  /** A later record retracted this one. */
  reversed: boolean;
  /** The record this one retracts. */
  reversesId: string | null;
  reversalReason: string | null;
}

export interface DeliverySummary {
  documentId: string;
  verification: DeliveryVerification | "none";
  count: number;
}

export type DocumentPrintJobStatus = "queued" | "printing" | "printed" | "failed" | "cancelled" | "expired";

export interface DocumentPrintJob {
  id: string;
  status: DocumentPrintJobStatus;
  lastError: string | null;
}

export type PrintTarget = { ok: false } | { ok: true; terminalLabel: string; lastSeenAt: Date | null };

type CartOf<I> = { registerId: string } & I;

/** One entry of every procedure: its kind, what it takes and what it answers. */
/** One line of a completed sale's receipt record; lines of one deal share a `bundleGroupId`. */
export interface SaleReceiptItem {
  productName: string;
  sku: string | null;
  quantity: number;
  isWeighted: boolean;
  uomAbbreviation: string | null;
  unitPriceUsd: number;
  unitPriceLbp: number | null;
  lineTotalUsd: number;
  lineTotalLbp: number | null;
  discountAmount: number;
  discountAmountLbp: number | null;
  discountType: string | null;
  variantAttributes: Record<string, string>;
  variantId: string;
  modifiers: { optionName: string; kind: string | null; priceAdjustmentUsd: number; priceAdjustmentLbp: number | null }[];
  note: string | null;
  serials: string[];
  warrantyUntil: string | null;
  bundleGroupId: string | null;
  bundleName: string | null;
}

/**
 * `pos.receipt`: the record of a completed sale that the till prints. Money
 * is in plain numbers of the currency named; the till formats it. Members
 * the till does not read may follow.
 */
export interface SaleReceipt {
  transactionNumber: string;
  provisional?: boolean;
  cartId: string | null;
  ticketNumber: string | number | null;
  /** The instant of the sale, as ISO 8601 text. */
  date: string;
  cashierName: string;
  registerName: string;
  items: SaleReceiptItem[];
  subtotalUsd: number;
  discountTotalUsd: number;
  discountTotalLbp: number;
  taxUsd: number;
  taxLbp: number;
  totalUsd: number;
  totalLbp: number;
  deliveryFeeUsd: number;
  deliveryFeeLbp: number;
  roundingUsd: number;
  exchangeRate: number;
  priceCurrency: Currency;
  taxInclusive?: boolean;
  taxLabel?: string | null;
  taxRatePercent?: string | null;
  paymentMethod: string;
  amountTendered: number | null;
  changeGiven: number | null;
  paymentSplits?: {
    method: string;
    currency: Currency;
    amountUsd: number;
    amountNative: number | null;
    tenderedNative: number | null;
    amountTendered: number | null;
    changeNative: number | null;
    changeCurrency: Currency | null;
    changeGiven: number | null;
  }[];
  isReturn?: boolean;
  orderType: OrderType | null;
  /** The delivery app the order was rung for, and its order number. */
  deliveryApp?: { name: string; orderNumber: string | null } | null;
  customerName: string | null;
  businessName: string | null;
  logoUrl: string | null;
  /** The business was in test mode: the receipt is no tax invoice. */
  testDocument?: boolean;
  language: Locale | null;
  templateSnapshot?: ReceiptTemplate | null;
  [member: string]: unknown;
}

/** The business's receipt template: layout switches and sections, read whole by the receipt builder. */
export interface ReceiptTemplate {
  paperWidth?: "58mm" | "80mm" | null;
  headerLines?: string[];
  footerLines?: string[];
  sections?: { key: string; enabled: boolean; zone?: string }[];
  [field: string]: unknown;
}

export interface BusinessInfo {
  name: string | null;
  logoUrl: string | null;
}

/** A sale of a shift as `pos.transactions.lastCompletedSale` lists it, newest first. */
export interface ShiftSale {
  id: string;
  status: "completed" | "voided" | "returned" | "pending";
  createdAt: Date;
}

/** The movements of cash a till records on a shift outside a sale. */
export type DrawerEventType = "no_sale" | "drop" | "pay_in" | "payout";

/**
 * `pos.shifts.recordDrawerEvent`: dollars in `amount`, or a lira movement as
 * `amount` 0 with `currency` "LBP" and the lira in `amountNative`.
 */
export interface DrawerEventInput {
  shiftId: string;
  registerId: string;
  /** The person signed in. */
  userId: string;
  type: DrawerEventType;
  amount: number;
  currency?: "LBP";
  amountNative?: number;
  /** Trimmed; left out when empty. */
  notes?: string;
  /** Only on the repeat of a movement the box check refused. */
  allowNegativeBox?: boolean;
}

/** An entry of a shift's drawer log: its movements, and its opening and sales' cash. */
export interface DrawerEvent {
  id: string;
  /** A `DrawerEventType`, or "sale", "refund", "opening"; the log shows any other as it came. */
  type: string;
  /** Dollars; 0 for a lira movement. */
  amount: Money;
  /** Absent or "USD" for dollars. */
  currency?: Currency | null;
  /** The amount in its own currency, or null. */
  amountNative: Money | null;
  notes: string | null;
  createdAt: Date;
}

// ---- the transaction lists, the transaction detail and voids ----

export type TransactionType = "sale" | "return" | "exchange" | "void";
export type TransactionStatus = "completed" | "voided" | "suspended" | "pending";
export type TransactionBuyer = "walk_in" | "customer" | "employee";
/** What a supervisor approved on a transaction. */
export type ApprovalKind = "void" | "return" | "self_sale" | "discount_over_cap" | "credit_limit" | "kitchen_cut";

/** The line of small marks under a transaction's number. */
export interface TransactionGlance {
  refund: "none" | "partial" | "full";
  buyer: TransactionBuyer;
  orderType: OrderType | null;
  tableName: string | null;
  guestCount: number | null;
  deliveryApp: { name: string; orderNumber: string | null } | null;
  /** The methods of a payment made in legs; empty for one method. */
  paymentLegs: string[];
  /** Some of it was paid in lira. */
  lira: boolean;
  discountKinds: ("manual" | "promo" | "employee")[];
  loyalty: { earned: number; redeemed: number };
  delivery: { status: string; driverName: string | null; feeKeptByDriver: boolean; handedInAt: Date | null } | null;
  approvals: ApprovalKind[];
  hasNotes: boolean;
  /** The transaction a return, exchange or void reverses. */
  originalTransactionNumber: string | null;
}

/** A row of `pos.transactions.listByShift` and `pos.transactions.list`. */
export interface TransactionRow {
  id: string;
  transactionNumber: string;
  /** The invoice or credit note number. */
  legalNumber: string | null;
  type: TransactionType;
  status: TransactionStatus;
  createdAt: Date;
  totalUsd: Money;
  paymentMethod: string;
  discountTotalUsd: Money;
  customerName: string | null;
  employeeName: string | null;
  registerName: string;
  cashierName: string;
  outstandingUsd: Money;
  /** Only for a person who may see costs. */
  profit?: { profitUsd: Money; marginPercent: string | null } | null;
  glance: TransactionGlance;
}

/** The filters both lists and the statistics take; a filter not in use is left out. */
export interface TransactionFilterInput {
  status?: TransactionStatus;
  refund?: TransactionGlance["refund"];
  buyer?: TransactionBuyer;
  orderType?: string;
  payment?: "cash" | "card" | "on_account" | "cod" | "split" | "lira";
  hasDiscount?: true;
  discountKind?: "manual" | "promo" | "employee";
  delivery?: "in_progress" | "delivered" | "cancelled" | "awaiting_hand_in";
  approved?: true;
}

/** The back-office history's choice of transactions: the filters, who and where, and the business's calendar days. */
export interface TransactionHistoryInput extends TransactionFilterInput {
  type?: TransactionType;
  registerId?: string;
  cashierId?: string;
  /** Business calendar days, "YYYY-MM-DD", both included. */
  fromDate?: string;
  toDate?: string;
  /** Narrows to the purchases of one employee. */
  employeeId?: string;
  search?: string;
}

export interface TransactionStats {
  totalTransactions: number;
  /** Including VAT, less refunds and exchanges; voided sales left out. */
  totalSalesUsd: Money;
  grossSalesUsd: Money;
  refundedUsd: Money;
  returnsCount: number;
  voidedCount: number;
  profit: { grossProfitUsd: Money; marginPercent: string; salesWithoutCost: number } | null;
}

export interface TransactionItem {
  id: string;
  productName: string;
  sku: string;
  attributes: Record<string, string>;
  /** Up to four decimals. */
  quantity: string;
  packName: string | null;
  unitPriceUsd: Money;
  discountUsd: Money;
  discountKind: "manual" | "promo" | "employee" | null;
  lineTotalUsd: Money;
  /** Only for a person who may see costs. */
  cost?: { unitCostUsd: Money; totalCostUsd: Money; givenToEmployeeUsd: Money } | null;
}

/** A transaction that reverses, refunds or voids another, as the trail lists it. */
export interface TransactionLink {
  id: string;
  transactionNumber: string;
  at: Date;
  byName: string;
  reason: string | null;
}

export interface TransactionRecordTrail {
  reverses: (TransactionLink & { type: TransactionType }) | null;
  refunds: (TransactionLink & { kind: "refund" | "exchange"; amountUsd: Money; pending: boolean })[];
  void: TransactionLink | null;
  approvals: { kind: ApprovalKind; supervisorName: string; at: Date; reason: string | null }[];
}

/** `pos.transactions.getWithItems`: one transaction whole. */
export interface TransactionWithItems {
  transaction: TransactionRow & {
    invoiceDate: Date | null;
    /** The invoice a credit note credits. */
    creditedInvoiceNumber: string | null;
    /** The reference a sale rung offline carried until the server numbered it. */
    provisionalReference: string | null;
    customerPhone: string | null;
    pointsEarned: number;
    shift: { openedAt: Date; openedByName: string } | null;
    amountTendered: Money | null;
    changeGiven: Money | null;
    exchangeRate: number;
    totalLbp: Money;
    /** What was handed to the kitchen, when anything was fired. */
    kitchenTicket: KitchenTicketAnswer | null;
  };
  items: TransactionItem[];
  paymentSplits: { method: string; currency: Currency; amountUsd: Money; amountNative: Money | null }[];
  record: TransactionRecordTrail;
  delivery: TransactionGlance["delivery"];
}

export interface VoidInput {
  originalTransactionId: string;
  reason: string;
}

/** A tender of a sale rung offline, as the till replays it. */
export interface ReplayPayment {
  method: string;
  amountUsd: number | Money;
  amountTendered?: number | Money;
  currency?: Currency;
  amountNative?: number | Money;
  changeCurrency?: Currency;
}

/** One line of a sale rung offline; the server prices it again. */
export interface ReplayLine {
  variantId: string;
  quantity: number;
  packConfigId?: string;
  modifierOptionIds?: string[];
  note?: string;
  lotNumber?: string;
  firedQuantity?: number;
  itemId?: string;
}

/** `pos.replayQueuedSale`: a sale the till rang while the server was out of reach, booked once per `clientRequestId`. */
export interface ReplayQueuedSaleInput {
  clientRequestId: string;
  /** When the till rang it, ISO text. */
  rungAt: string;
  transactionNumber: string;
  receiptSnapshot: unknown;
  exchangeRateUsdToLbp?: number | Money;
  priceCurrency?: "LBP";
  shiftId: string;
  paymentMethod: string;
  amountTendered?: number | Money;
  payments?: ReplayPayment[];
  customerId?: string;
  orderType?: OrderType;
  deliveryInfo?: { customerName: string; customerPhone: string; deliveryAddress: string; zoneId?: string };
  deliveryApp?: { appId: string; orderNumber: string };
  serials?: { variantId: string; serials: string[] }[];
  sourceCart?: { cartId: string; fingerprint: string };
  kitchenTicket?: unknown;
  basket: {
    deliveryFeeUsd: number | Money;
    priceCurrency?: "LBP";
    deliveryFeeLbp?: number | Money;
    lines: ReplayLine[];
    kitchenFiredAt?: string;
  };
}

/** An item the server booked with less in stock than was sold. */
export interface StockShortfall {
  variantId?: string;
  productName: string | null;
  sku: string | null;
  quantityRequested: string;
  quantityShort: string;
}

/** What the server booked for a replayed sale; the till compares it with what it rang. */
export interface ReplayedSale {
  id: string;
  transactionNumber: string;
  createdAt: Date | string;
  totalUsd: Money;
  totalLbp: Money;
  roundingUsd?: Money;
  exchangeRateUsdToLbp: number | Money;
  stockShortfalls: StockShortfall[];
  sourceCartStillOpen?: boolean;
  sourceCartSoldAs?: string | null;
  sourceCartCancelled?: boolean;
  invoiceNumber?: string | null;
  invoiceDate?: Date | string | null;
}

/** The drawer movements a till queues while offline. */
export type QueuedDrawerEventType = DrawerEventType;

/** `pos.shifts.replayDrawerEvent`: a drawer movement made offline, booked once per `clientRequestId`. */
export interface ReplayDrawerEventInput {
  clientRequestId: string;
  /** ISO text. */
  rungAt: string;
  shiftId: string;
  userId: string;
  type: QueuedDrawerEventType;
  /** Dollars with two places; "0.00" for a lira movement. */
  amount: Money;
  currency?: "LBP";
  amountNative?: Money;
  notes?: string;
}

/** `pos.terminals.reportOutbox`: what this till still holds for the server. */
export interface OutboxReportInput {
  unsentSales: number;
  shiftIds: string[];
}

// ---- the account page and the business profile ----

/** The signed-in person as the account page shows them. */
export interface MyProfile {
  id: string;
  name: string;
  email: string;
  phone: string | null;
  role: string;
  roleName: string;
  hasPin: boolean;
  memberSince: Date;
}

export interface BackOfficeBusiness {
  id: string;
  name: string;
  roleSlug: string;
  current: boolean;
}

export interface SwitchedBusiness {
  accessToken: string;
  refreshToken: string;
  user: AuthUser;
}

/** Whether a till's sign-in list offers the person, and who decided it. */
export interface MyTillTile {
  terminalId: string;
  label: string;
  registerName: string | null;
  shown: boolean;
  setting: "shown" | "hidden" | "default";
  source: "self" | "admin";
  standing: "no_pin" | "refused" | "allowed";
}

/** `signInAgain`: the session ended with the change; else the rotated refresh token. */
export interface PasswordChanged {
  signInAgain?: true;
  refreshToken?: string;
  otherSessionsEnded: boolean;
}

export type SocialLinks = Partial<Record<"instagram" | "facebook" | "tiktok" | "x" | "youtube" | "whatsapp", string>>;

export interface BusinessAddress {
  street: string;
  city: string;
  state?: string;
  country: string;
  postalCode?: string;
}

export interface BusinessProfile {
  name: string;
  vertical: string | null;
  timezone: string;
  locale: string;
  phone: string | null;
  email: string | null;
  taxId: string | null;
  address: BusinessAddress | null;
  logoUrl: string | null;
  socialLinks: SocialLinks;
  currency: string;
}

export interface BusinessProfileUpdate {
  name: string;
  vertical?: string;
  timezone: string;
  locale: string;
  phone: string | null;
  email: string | null;
  taxId: string | null;
  address: BusinessAddress | null;
  logoUrl: string | null;
  socialLinks: SocialLinks;
}

export interface UploadTicket {
  uploadUrl: string;
  key: string;
}

// ---- the settings area: the person's own settings ----

/** The emails a person would like to receive (none is sent yet). */
export interface EmailPreferences {
  orderUpdates: boolean;
  promotions: boolean;
  newsletter: boolean;
  systemAlerts: boolean;
}

export interface UserSettings {
  userId: string;
  preferences: EmailPreferences;
}

// ---- the back office's money entry: boxes, payment terms, parties, products ----

export type TreasuryKind = "cash" | "vault" | "bank";

/** A treasury account ("box"): the cash box, vault or bank account one ledger account is the counterpart of. */
export interface TreasuryAccount {
  id: string;
  name: string;
  nameAr: string | null;
  code: string | null;
  kind: TreasuryKind;
  /** "USD" or "LBP". */
  currency: string;
  glAccountId: string;
  /** The branch; null for head office. */
  locationId: string | null;
  isDefault: boolean;
  allowReceipts: boolean;
  allowPayments: boolean;
  isActive: boolean;
  deletedAt: Date | null;
}

/** A payment term of the business (`accounting.paymentTerms.list`). */
export interface PaymentTerm {
  id: string;
  name: string;
  nameAr: string | null;
  days: number;
  isDefault: boolean;
}

/** `customer.search` and `suppliers.search` take a status; the back office's entry screens also find retired parties. */
export type PartyStatus = "active" | "inactive" | "all";

/** A supplier as the supplier searches answer it. */
export interface SupplierHit {
  id: string;
  name: string;
  contactName: string | null;
  phone: string | null;
  email: string | null;
  /** "USD" or "LBP". */
  defaultCurrency: string;
  paymentTermsDays: number | null;
  isActive: boolean;
}

/** `catalog.entrySearch`: a sellable variant found by name, SKU or barcode for an entry line. */
export interface EntrySearchHit {
  variantId: string;
  productId: string;
  productName: string;
  /** The variant's options ("500 g · Red"), or null for a product of one variant. */
  variantName: string | null;
  sku: string;
  barcode: string | null;
  priceUsd: Money;
  basePriceUsd: Money;
}

export interface Procedures {
  "auth.me": { kind: "query"; input: void; output: AuthUser };
  "auth.logout": { kind: "mutation"; input: { registerId?: string } | void; output: { success: true } };
  "auth.refreshPosToken": { kind: "mutation"; input: { refreshToken: string }; output: RenewedTokens };
  "auth.refreshWebToken": {
    kind: "mutation";
    input: { refreshToken: string; businessId: string };
    output: RenewedTokens;
  };
  "auth.posTerminalUsers": { kind: "query"; input: void; output: Tile[] };
  "auth.posTerminalForgetTile": { kind: "mutation"; input: { accountId: string }; output: { success: true } };
  "auth.posTerminalPinLogin": { kind: "mutation"; input: { accountId: string; pin: string }; output: SignedIn };
  "auth.posTerminalPinLoginByEmail": {
    kind: "mutation";
    input: { email: string; pin: string; remember?: boolean };
    output: SignedIn;
  };
  "auth.posTerminalLogin": {
    kind: "mutation";
    input: { email: string; password: string };
    output: SignedIn | NewPasswordRequired;
  };
  "auth.webLogin": {
    kind: "mutation";
    input: { email: string; password: string; businessId?: string };
    output: SignedIn | NewPasswordRequired | SelectBusiness;
  };
  "auth.completeNewPassword": {
    kind: "mutation";
    input: { email: string; newPassword: string; challengeSession: string };
    output: { success: true };
  };
  "auth.posTerminalVerifierStanding": {
    kind: "query";
    input: { accountId: string };
    output: { active: boolean; pinVersion: number | null };
  };
  "auth.myLocale": { kind: "query"; input: void; output: { locale: Locale | null } };
  "auth.setMyLocale": { kind: "mutation"; input: { locale: Locale }; output: { locale: Locale } };
  "pos.register.list": { kind: "query"; input: void; output: Register[] };
  "pos.shifts.getCurrent": { kind: "query"; input: { registerId: string }; output: Shift | null };
  "pos.terminals.redeemPairingCode": {
    kind: "mutation";
    input: { code: string; platform: string };
    output: PairedTerminal;
  };
  "pos.terminals.unpairSelf": { kind: "mutation"; input: void; output: { success: true } };
  "business.mode": { kind: "query"; input: void; output: { mode: BusinessMode } };
  "module.enabled": { kind: "query"; input: void; output: string[] };
  "restaurant.kds.customerBoard": { kind: "query"; input: void; output: CustomerBoard };
  "restaurant.kds.displayEnabled": { kind: "query"; input: void; output: KitchenDisplaySettings };
  "pos.printJobs.claimNext": { kind: "mutation"; input: { claimedBy: string }; output: ClaimedPrintJob | null };
  "pos.printJobs.renderClaimed": { kind: "query"; input: { jobId: string }; output: { html: string } };
  "pos.printJobs.reportPrinted": {
    kind: "mutation";
    input: { jobId: string; attempts: number };
    output: { success: true };
  };
  "pos.printJobs.reportFailed": {
    kind: "mutation";
    input: { jobId: string; attempts: number; error: string };
    output: { success: true };
  };
  "ai.mcp.client": {
    kind: "query";
    input: { clientId: string; redirectUri: string };
    output: { name: string; redirectHost: string };
  };
  "ai.mcp.approve": { kind: "mutation"; input: AiAppApproval; output: { redirectTo: string } };

  "catalog.list": { kind: "query"; input: CatalogueListInput; output: CataloguePage };
  "catalog.categories": { kind: "query"; input: void; output: string[] };
  "catalog.categoryList": { kind: "query"; input: void; output: CatalogueCategory[] };
  "catalog.pinnedIds": { kind: "query"; input: void; output: string[] };
  "catalog.setPinned": { kind: "mutation"; input: { productId: string; pinned: boolean }; output: { success: true } };
  "catalog.get": { kind: "query"; input: { idOrSlug: string; registerId?: string }; output: ProductDetails };
  "catalog.changesSince": {
    kind: "query";
    input: { since: string; registerId?: string; watermarkOnly?: boolean };
    output: CatalogueChanges;
  };
  "catalog.bundles.sellable": { kind: "query"; input: void; output: Deal[] };
  "catalog.variantCost": { kind: "query"; input: { variantId: string }; output: VariantCost };
  "restaurant.modifiers.getProductModifiers": { kind: "query"; input: { productId: string }; output: ModifierGroup[] };
  "production.bom.getProductComposition": { kind: "query"; input: { productId: string }; output: ProductComposition };
  "pos.lookupBarcode": { kind: "query"; input: { sku: string; scaleLabels?: boolean }; output: LookupResult | null };
  "pos.unknownScans.record": { kind: "mutation"; input: { code: string; registerId: string }; output: { recorded: boolean } };
  "pos.unknownScans.quickAddAvailable": { kind: "query"; input: { registerId: string }; output: QuickAddStanding };
  "pos.unknownScans.quickAdd": {
    kind: "mutation";
    input: { registerId: string; code: string; name: string; priceUsd: Money; override?: SupervisorOverride };
    output: { success: true };
  };
  "pos.unknownScans.link": { kind: "mutation"; input: { code: string; variantId: string }; output: { success: true } };
  "catalog.sharedCatalogue.suggest": {
    kind: "query";
    input: { codes: string[]; live?: boolean };
    output: SharedCatalogueSuggestions;
  };
  /** Without input when the terminal has a register of its own. */
  "pos.warmup": { kind: "query"; input: { registerId: string } | void; output: TillWarmup };
  "pos.offline.snapshot": {
    kind: "query";
    input: { ifNoneMatch?: string } | void;
    output: SaleSnapshot | { notModified: true };
  };

  "pos.cart.get": { kind: "query"; input: CartOf<{}>; output: Cart };
  "pos.cart.addItem": {
    kind: "mutation";
    input: CartOf<{
      variantId: string;
      quantity?: number;
      packConfigId?: string | null;
      modifierOptionIds?: string[];
      note?: string | null;
      lotNumber?: string | null;
    }>;
    output: Cart;
  };
  "pos.cart.updateItem": {
    kind: "mutation";
    input: CartOf<{ variantId: string; itemId: string; quantity: number; override?: SupervisorOverride }>;
    output: CartChange;
  };
  "pos.cart.removeItem": {
    kind: "mutation";
    input: CartOf<{ variantId: string; itemId: string; override?: SupervisorOverride }>;
    output: CartChange;
  };
  "pos.cart.removeItems": { kind: "mutation"; input: CartOf<{ itemIds: string[]; override?: SupervisorOverride }>; output: CartChange };
  "pos.cart.clear": { kind: "mutation"; input: CartOf<{ override?: SupervisorOverride }>; output: CartChange };
  "pos.cart.changePack": {
    kind: "mutation";
    input: CartOf<{ itemId: string; packConfigId: string | null }>;
    output: { success: true };
  };
  "pos.cart.setItemNote": { kind: "mutation"; input: CartOf<{ itemId: string; note: string | null }>; output: { success: true } };
  "pos.cart.setIdentity": {
    kind: "mutation";
    input: CartOf<{ orderType?: OrderType; tableId?: string | null; guestCount?: number | null; label?: string | null }>;
    output: Cart;
  };
  "pos.cart.updateItemModifiers": {
    kind: "mutation";
    input: CartOf<{ itemId: string; modifierOptionIds: string[] }>;
    output: Cart;
  };
  "pos.cart.addBundle": {
    kind: "mutation";
    input: CartOf<{ bundleId: string; selections?: { slotId: string; variantId: string; quantity: number }[] }>;
    output: Cart;
  };
  "pos.cart.addSplit": { kind: "mutation"; input: CartOf<{ parts: { variantId: string; fraction: number }[] }>; output: Cart };
  "pos.cart.setCustomer": { kind: "mutation"; input: CartOf<{ customerId: string | null }>; output: { success: true } };
  "pos.cart.setEmployee": {
    kind: "mutation";
    input: CartOf<{ employeeId: string | null; override?: SupervisorOverride }>;
    output: { success: true };
  };
  "pos.cart.setDeliveryApp": {
    kind: "mutation";
    input: CartOf<{ appId: string | null; orderNumber?: string | null }>;
    output: Cart;
  };
  "pos.cart.setDeliveryFee": {
    kind: "mutation";
    input: CartOf<{ zoneId: string; feeUsd?: string; feeLbp?: string; reason?: string }>;
    output: { cartId: string };
  };
  "pos.cart.listOpen": { kind: "query"; input: CartOf<{}>; output: OpenOrderSummary[] };
  "pos.cart.switchTo": { kind: "mutation"; input: CartOf<{ cartId: string }>; output: Cart };
  /** Cancels a held order; a supervisor approves when the kitchen has its lines. */
  "pos.cart.discardHeld": {
    kind: "mutation";
    input: CartOf<{ cartId: string; reason?: string; override?: SupervisorOverride }>;
    output: DiscardedHeldOrder;
  };
  "pos.cart.setAside": { kind: "mutation"; input: CartOf<{}>; output: { setAside: boolean } };
  "pos.cart.hold": { kind: "mutation"; input: CartOf<{}>; output: { success: true } };
  "pos.cart.adoptBasket": { kind: "mutation"; input: AdoptBasketInput; output: Cart };
  "pos.cart.retireSuperseded": {
    kind: "mutation";
    input: CartOf<{ cartId: string; fingerprint: string; reason: SupersededReason }>;
    output: RetireSupersededAnswer;
  };

  "pos.shifts.open": {
    kind: "mutation";
    input: { registerId: string; cashierId: string; openingCash: number; openingCashLbp?: number };
    output: { id: string };
  };
  "pos.shifts.floatCheck": { kind: "query"; input: { shiftId: string; currency: Currency }; output: FloatCheck | null };
  "pos.shifts.recordFloat": { kind: "mutation"; input: { shiftId: string; currency: Currency }; output: RecordedFloat };
  "pos.shifts.close": {
    kind: "mutation";
    input: {
      shiftId: string;
      closingCash: number;
      closingCashLbp?: number;
      varianceReason?: string;
      supervisorPin?: string;
      override?: SupervisorOverride;
    };
    output: { success: true };
  };
  // Shift history and a salesperson's own commissions.
  "pos.shifts.list": { kind: "query"; input: ShiftListInput; output: { shifts: ShiftRow[]; total: number } };
  "pos.shifts.get": { kind: "query"; input: { shiftId: string }; output: ShiftDetails | null };
  "commission.mine.summary": { kind: "query"; input: { periodStart: string; periodEnd: string }; output: CommissionSummary };
  "commission.mine.records": { kind: "query"; input: { limit: number }; output: { items: CommissionRecord[]; total: number } };
  "commission.mine.payouts": { kind: "query"; input: { limit: number }; output: { items: CommissionPayout[]; total: number } };
  "pos.reports.shiftSummary": { kind: "query"; input: { shiftId: string }; output: ShiftSummary };
  "pos.reports.shiftClose": { kind: "query"; input: { shiftId: string }; output: ShiftCloseReport };
  /** `registerId` for one till, `locationId` for one location, neither for the whole business. */
  "pos.reports.dailySummary": {
    kind: "query";
    input: { date: string; registerId?: string; locationId?: string };
    output: DailySummary;
  };
  "pos.reports.cashierPerformance": {
    kind: "query";
    input: { cashierId: string; fromDate?: string; toDate?: string };
    output: CashierPerformance;
  };
  /** Never cached: what a sale still has to return changes with every return. */
  "pos.returns.lookupOrder": { kind: "query"; input: { transactionNumber: string }; output: ReturnLookup | null };
  "pos.returns.create": { kind: "mutation"; input: ReturnRequestInput; output: ReturnRecorded };
  "pos.returns.createWithOverride": {
    kind: "mutation";
    input: ReturnRequestInput & { supervisorPin: string; overrideReason: string };
    output: ReturnRecorded;
  };
  // The till's quick count and quick waste, at the register's own location.
  "pos.register.get": { kind: "query"; input: { id: string }; output: Register };
  "advancedInventory.location.get": { kind: "query"; input: { id: string }; output: InventoryLocation };
  "inventory.getVariantStockAtLocation": {
    kind: "query";
    input: { variantId: string; locationId: string };
    output: { quantity: string };
  };
  /** A partial count, submitted for review. */
  "advancedInventory.cycleCount.createQuickCount": {
    kind: "mutation";
    input: { locationId: string; registerId: string; items: { variantId: string; countedQuantity: string }[] };
    output: { success: true; id: string };
  };
  /** The newest first. */
  "advancedInventory.cycleCount.listWithItems": {
    kind: "query";
    input: { scope: "partial" | "full"; locationId: string; limit: number };
    output: CycleCountWithItems[];
  };
  "production.waste.record": {
    kind: "mutation";
    input: { variantId: string; quantity: string; reason: WasteReasonCode; notes?: string; locationId: string };
    output: { success: true; id: string };
  };
  "pos.returns.getPending": { kind: "query"; input: { registerId: string }; output: PendingExchange | null };
  /** The exchange becomes a refund, handed back the way the sale was paid. */
  "pos.returns.cancelExchange": {
    kind: "mutation";
    input: { returnId: string };
    output: { success: true; refundLegs: ReturnRefundLeg[] };
  };

  "business.drawerPolicy.get": { kind: "query"; input: void; output: { policy: DrawerPolicy } };
  "business.orderTypes.get": { kind: "query"; input: void; output: OrderTypeSettings };
  /** `chips` null: the till's own list. */
  "business.noteChips.get": { kind: "query"; input: void; output: { chips: string[] | null } };
  /** `usd` null: no difference needs a supervisor. */
  "business.shiftVarianceApproval.get": { kind: "query"; input: void; output: { usd: Money | null } };

  "customer.search": {
    kind: "query";
    input: { query: string; limit?: number; status?: PartyStatus };
    output: CustomerRecord[];
  };
  "customer.get": { kind: "query"; input: { id: string }; output: CustomerRecord };
  "customer.create": { kind: "mutation"; input: { name: string; phone: string; email?: string | null }; output: CustomerRecord };
  "customer.addresses.list": { kind: "query"; input: { customerId: string }; output: CustomerAddress[] };
  "customer.addresses.add": { kind: "mutation"; input: { customerId: string } & CustomerAddressFields; output: CustomerAddress };
  "customer.addresses.update": {
    kind: "mutation";
    input: { customerId: string; id: string } & CustomerAddressFields;
    output: CustomerAddress;
  };
  "customer.addresses.setDefault": { kind: "mutation"; input: { customerId: string; id: string }; output: CustomerAddress[] };
  "customer.addresses.delete": { kind: "mutation"; input: { customerId: string; id: string }; output: CustomerAddress[] };
  "customer.locations.list": { kind: "query"; input: { customerId: string }; output: ShipToLocation[] };
  /** With `watermarkOnly`: only `serverTime` is meaningful (the lists are empty). */
  "customer.offline.changesSince": {
    kind: "query";
    input: { since: string; watermarkOnly?: boolean };
    output: OfflineCustomerChanges;
  };
  "customer.offline.page": { kind: "query"; input: { limit?: number; cursor?: string }; output: OfflineCustomerPage };
  /** null: the customer has no card. */
  "loyalty.card.getByCustomer": { kind: "query"; input: { customerId: string }; output: LoyaltyCard | null };
  /** A new card for a customer who has none. */
  "loyalty.card.enroll": { kind: "mutation"; input: { customerId: string }; output: LoyaltyCard };
  /** The active apps of a business with the module "delivery-apps". */
  "deliveryApps.forTill": { kind: "query"; input: void; output: DeliveryApp[] };

  "pos.employeeSales.config": { kind: "query"; input: void; output: { enabled: boolean } };
  "pos.employeeSales.employees": { kind: "query"; input: { search?: string }; output: SaleEmployee[] };
  "delivery.zones.list": { kind: "query"; input: void; output: DeliveryZone[] };
  "restaurant.tables.areaList": { kind: "query"; input: void; output: TableArea[] };
  "restaurant.tables.tableList": { kind: "query"; input: { areaId?: string }; output: DiningTable[] };

  "orders.getAll": { kind: "query"; input: { search?: string; limit?: number }; output: { items: OrderSummary[] } };
  "pos.feedback.start": {
    kind: "mutation";
    input: { kind: "slowness" | "feedback"; lang: Locale; appVersion: string; platform: string; userAgent: string; path: string };
    output: { url: string };
  };
  "documents.recordDelivery": {
    kind: "mutation";
    input: DocumentRef & {
      channel: DeliveryChannel;
      verification: DeliveryVerification;
      occurredAt?: Date;
      recipient?: string;
      note?: string;
    };
    output: DeliveryRecord;
  };
  "documents.listDeliveries": { kind: "query"; input: DocumentRef; output: DeliveryRecord[] };
  "documents.reverseDelivery": { kind: "mutation"; input: { id: string; reason: string }; output: DeliveryRecord };
  "documents.deliverySummaries": {
    kind: "query";
    input: { documentType: DeliveryDocumentType; documentIds: string[] };
    output: DeliverySummary[];
  };
  "documents.deliveryContact": { kind: "query"; input: DocumentRef; output: { partyPhone: string | null; documentLabel: string } };
  "pos.printerConfig.resolveTarget": { kind: "query"; input: { role: string }; output: PrintTarget };
  "pos.printJobs.listForDocument": { kind: "query"; input: DocumentRef; output: DocumentPrintJob[] };
  "pos.printJobs.enqueue": {
    kind: "mutation";
    input: DocumentRef & { role: string; locale: Locale; idempotencyKey: string };
    output: DocumentPrintJob;
  };
  "pos.receipt": { kind: "query"; input: { transactionId: string }; output: SaleReceipt };
  "pos.receiptTemplate.get": { kind: "query"; input: void; output: ReceiptTemplate | null };
  "pos.receiptTemplate.language": { kind: "query"; input: void; output: { forThisTill: Locale | null } };
  "pos.businessInfo": { kind: "query"; input: void; output: BusinessInfo };
  "pos.printerConfig.get": { kind: "query"; input: void; output: PrinterAssignments & { autoPrintReceipt: boolean } };
  "pos.transactions.lastCompletedSale": { kind: "query"; input: { shiftId: string }; output: ShiftSale[] };
  // the transaction lists, the transaction detail and voids
  "pos.transactions.listByShift": {
    kind: "query";
    input: TransactionFilterInput & { shiftId: string; type?: TransactionType; search?: string };
    output: TransactionRow[];
  };
  "pos.transactions.list": {
    kind: "query";
    input: TransactionHistoryInput & { limit: number; offset: number };
    output: { transactions: TransactionRow[]; total: number };
  };
  "pos.transactions.stats": { kind: "query"; input: TransactionHistoryInput; output: TransactionStats };
  "pos.transactions.getWithItems": { kind: "query"; input: { transactionId: string }; output: TransactionWithItems };
  "pos.void.create": { kind: "mutation"; input: VoidInput; output: { success: true; voidTransactionId: string } };
  "pos.void.createWithOverride": {
    kind: "mutation";
    input: VoidInput & { supervisorPin: string; overrideReason: string };
    output: { success: true; voidTransactionId: string };
  };
  "pos.cart.recordBillPrint": { kind: "mutation"; input: CartOf<{}>; output: { success: true } };
  "pos.shifts.recordDrawerEvent": { kind: "mutation"; input: DrawerEventInput; output: DrawerEvent };
  "pos.shifts.drawerEvents": { kind: "query"; input: { shiftId: string }; output: DrawerEvent[] };
  "pos.processPayment": { kind: "mutation"; input: ProcessPaymentInput; output: PaymentAnswer };
  "pos.paymentTaken": { kind: "query"; input: { registerId: string; clientRequestId: string }; output: PaymentTakenAnswer };
  "business.cashRounding.get": { kind: "query"; input: void; output: TillTenderSettings["cashRounding"] };
  "business.currencyConfig.get": { kind: "query"; input: void; output: TillTenderSettings["currencyConfig"] };
  "business.paymentMethods.get": { kind: "query"; input: void; output: TenderPaymentMethod[] };
  "business.denominations.get": { kind: "query"; input: void; output: { value: number[] | null } };
  "discount.applyLineDiscount": {
    kind: "mutation";
    input: CartOf<LineDiscountInput & { variantId: string; itemId: string }>;
    output: { success: true };
  };
  "discount.applyBulkLineDiscount": {
    kind: "mutation";
    input: CartOf<Omit<LineDiscountInput, "valueLbp"> & { itemIds: string[] }>;
    output: { success: true };
  };
  "discount.removeLineDiscount": { kind: "mutation"; input: CartOf<{ variantId: string; itemId: string }>; output: { success: true } };
  "discount.rules.list": { kind: "query"; input: void; output: DiscountRule[] };
  "discount.reasonCodes.list": { kind: "query"; input: void; output: ReasonCode[] };
  "pos.replayQueuedSale": { kind: "mutation"; input: ReplayQueuedSaleInput; output: ReplayedSale };
  "pos.carryQueuedSale": {
    kind: "mutation";
    input: ReplayQueuedSaleInput & { override: SupervisorOverride };
    output: ReplayedSale;
  };
  "pos.shifts.replayDrawerEvent": { kind: "mutation"; input: ReplayDrawerEventInput; output: { success: true; id: string } };
  "pos.shifts.carryDrawerEvent": {
    kind: "mutation";
    input: ReplayDrawerEventInput & { override: SupervisorOverride };
    output: { success: true; id: string };
  };
  "pos.terminals.reportOutbox": { kind: "mutation"; input: OutboxReportInput; output: { success: true } };
  "pos.users.page": { kind: "query"; input: PeoplePageInput; output: { items: PersonRecord[]; total: number } };
  "pos.users.getById": { kind: "query"; input: { userId: string }; output: PersonRecord };
  // the account page and the business profile
  "auth.myProfile": { kind: "query"; input: void; output: MyProfile };
  "auth.myBackOfficeBusinesses": { kind: "query"; input: void; output: BackOfficeBusiness[] };
  "auth.switchWebBusiness": { kind: "mutation"; input: { businessId: string }; output: SwitchedBusiness };
  "auth.updateMyProfile": {
    kind: "mutation";
    input: { name?: string; phone?: string };
    output: { name: string; phone: string | null };
  };
  "auth.changePassword": {
    kind: "mutation";
    input: { previousPassword: string; proposedPassword: string; currentRefreshToken: string };
    output: PasswordChanged;
  };
  "auth.changeMyPin": { kind: "mutation"; input: { currentPin?: string; newPin: string }; output: { success: true } };
  "auth.removeMyPin": { kind: "mutation"; input: { currentPin: string }; output: { success: true } };
  "pos.terminals.myTiles": { kind: "query"; input: void; output: MyTillTile[] };
  "pos.terminals.setMyTile": {
    kind: "mutation";
    input: { terminalId: string; visibility: "shown" | "hidden" };
    output: MyTillTile;
  };
  "pos.terminals.revoke": { kind: "mutation"; input: { terminalId: string; reason: string }; output: { success: true } };
  "business.profile": { kind: "query"; input: void; output: BusinessProfile };
  "business.updateProfile": { kind: "mutation"; input: BusinessProfileUpdate; output: BusinessProfile };
  "business.defaultPhoneCountry.get": { kind: "query"; input: void; output: { iso: string } };
  "business.defaultPhoneCountry.set": { kind: "mutation"; input: { iso: string }; output: { iso: string } };
  "business.offlineSelling.get": { kind: "query"; input: void; output: { enabled: boolean } };
  "business.offlineSelling.set": { kind: "mutation"; input: { enabled: boolean }; output: { enabled: boolean } };
  "media.getUploadUrl": {
    kind: "mutation";
    input: { filename: string; contentType: string; prefix: string; contentLength: number };
    output: UploadTicket;
  };

  // the settings area: the person's own settings
  "settings.getUserSettings": { kind: "query"; input: void; output: UserSettings };
  "settings.updateUserPreferences": {
    kind: "mutation";
    input: { userId: string; preferences: EmailPreferences };
    output: UserSettings;
  };

  // The back-office frame: the counts its section tabs carry.
  "inventory.shortfalls.openCount": { kind: "query"; input: void; output: { count: number } };
  "accounting.postingFailures.count": { kind: "query"; input: void; output: { count: number } };

  // The back office's money entry pieces: the boxes money goes into or out of,
  // the payment terms, and the searches of parties and products.
  "treasury.list": { kind: "query"; input: { includeDeleted?: boolean; isActive?: boolean } | void; output: TreasuryAccount[] };
  "accounting.paymentTerms.list": { kind: "query"; input: void; output: PaymentTerm[] };
  "suppliers.search": {
    kind: "query";
    input: { query: string; limit?: number; status?: PartyStatus };
    output: SupplierHit[];
  };
  "catalog.entrySearch": { kind: "query"; input: { query: string; limit?: number }; output: EntrySearchHit[] };
}

export type ProcedureName = keyof Procedures;
export type ProcedureInput<P extends ProcedureName> = Procedures[P]["input"];
export type ProcedureOutput<P extends ProcedureName> = Procedures[P]["output"];
