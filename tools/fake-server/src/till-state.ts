// What the tills change while the server runs: the registers' carts and open
// orders, the shifts, the customers and their addresses, the pinned
// products, and the size of the demo catalogue. A reset brings it back to
// the fixtures.
import type { Currency, DrawerEventType, Locale, OrderType, RecordedFloat, SaleReceipt, ShiftSale } from "../../../contract/server.js";
import type { KitchenTicketAnswer } from "../../../contract/server.js";
import { StockBook } from "./stock-book.js";
import { demoCatalogue, demoCatalogueSize, type DemoCatalogue } from "./catalogue.js";
import type { CustomerFixture, Fixtures } from "./fixtures.js";
import { randomToken } from "./secrets.js";
import { OutboxLedger } from "./outbox-ledger.js";
import { ReturnsLedger } from "./returns-ledger.js";
import type { SaleFacts } from "./sale-facts.js";

export interface CartLine {
  itemId: string;
  variantId: string;
  quantity: number;
  packConfigId: string | null;
  modifierOptionIds: string[];
  note: string | null;
  lotNumber: string | null;
  /** Lines of one deal or one split item share a group. */
  bundleGroupId: string | null;
  bundleName: string | null;
  /** The deal's saving on this line, in cents. */
  discountCents: number;
  /** The discount a cashier gave the line, worked out again as the line changes. */
  lineDiscount?: GivenDiscount | null;
  /** How much of the line the kitchen already has: a till fires lines while the server is out of reach. */
  firedQuantity?: number;
}

export interface GivenDiscount {
  type: "percentage" | "fixed" | "bogo" | "unit_price";
  /** Dollars, or a percentage, or the units bought per free one. */
  value: number;
  capCents: number | null;
  ruleId: string | null;
  reasonCodeId: string | null;
}

export interface ServerCart {
  id: string;
  businessId: string;
  registerId: string;
  cashierId: string;
  lines: CartLine[];
  /** "current": on the register's screen; "open": set aside or held, waiting. */
  status: "current" | "open";
  heldAt: Date | null;
  orderType: OrderType | null;
  tableId: string | null;
  guestCount: number | null;
  label: string | null;
  customerId: string | null;
  employeeId: string | null;
  deliveryAppId: string | null;
  appOrderNumber: string | null;
  deliveryZoneId: string | null;
  /** A fee typed over the zone's, in cents, with why. */
  deliveryFeeOverride: { cents: number; reason: string } | null;
  /** When the kitchen was first sent lines of this order. */
  firedAt: Date | null;
}

export interface ShiftRecord {
  id: string;
  businessId: string;
  registerId: string;
  cashierId: string;
  openedAt: Date;
  openingCash: string;
  openingLbp: string;
  status: "open" | "closed";
  closedAt: Date | null;
  closingCash: string | null;
  closingLbp: string | null;
  varianceReason: string | null;
  closedBy: string | null;
  /** The supervisor who approved the closing difference. */
  varianceApprovedBy: string | null;
  /** The opening float's difference recorded as a transfer with the safe, per currency. */
  floatTransfers: Map<Currency, RecordedFloat>;
}

/** A completed sale: its place in the shift and the receipt record it prints. */
export interface CompletedSaleRecord {
  id: string;
  businessId: string;
  registerId: string;
  shiftId: string | null;
  status: ShiftSale["status"];
  createdAt: Date;
  receipt: SaleReceipt;
  facts: SaleFacts;
  /** What the sale handed the kitchen, for a reprint; null when nothing. */
  kitchenTicket?: KitchenTicketAnswer | null;
}

/** A void of a sale paid here: the voiding transaction, who voided it and why, and the supervisor who approved it. */
export interface VoidRecord {
  id: string;
  saleId: string;
  transactionNumber: string;
  at: Date;
  byId: string;
  reason: string;
  approvedById: string | null;
  overrideReason: string | null;
}

/** Money that came back from a sale: a refund, or the credit of an exchange (pending until it is spent). */
export interface SaleRefundRecord {
  returnId: string;
  returnNumber: string;
  kind: "refund" | "exchange";
  amountCents: number;
  pending: boolean;
  at: Date;
  byId: string;
  reason: string | null;
}

export interface DrawerEventRecord {
  id: string;
  shiftId: string;
  registerId: string;
  userId: string;
  type: DrawerEventType;
  /** Dollars, or the dollar worth of a lira movement. */
  amount: number;
  /** A movement of the lira drawer, in whole lira; absent for dollars. */
  amountLbp?: number;
  notes: string;
  at: Date;
}

export interface CancelledOrder {
  cartId: string;
  registerId: string;
  cancelledBy: string;
  reason: string | null;
  /** The supervisor who approved it, when the kitchen had its lines. */
  approvedBy: string | null;
  at: Date;
}

/** A payment the server took, kept under the till's request id. */
export interface PaymentRecord {
  id: string;
  transactionNumber: string;
  businessId: string;
  registerId: string;
  shiftId: string;
  cartId: string;
  clientRequestId: string;
  totalUsd: string;
  customerId: string | null;
  paymentMethod: string;
  amountTendered: string | null;
  payments: Record<string, unknown>[];
  loyaltyPointsRedeemed: number;
  /** The supervisor who let an account sale past the customer's credit hold or limit. */
  creditApprovedBy: string | null;
  takenAt: Date;
  /** What the sale handed the kitchen; absent when the till did not ask. */
  kitchenTicket?: KitchenTicketAnswer | null;
}

export type CustomerRecordState = Omit<CustomerFixture, "addresses" | "locations"> & {
  addresses: CustomerFixture["addresses"];
  locations: CustomerFixture["locations"];
  /** When the customer or one of its addresses last changed; the till's customer cache asks by it. */
  updatedAt: Date;
};

export class TillState {
  catalogueSize: number;
  carts = new Map<string, ServerCart>();
  shifts = new Map<string, ShiftRecord>();
  customers = new Map<string, CustomerRecordState>();
  /** Pinned product ids per business, in pinning order. */
  pinned = new Map<string, string[]>();
  floatTransfers = 0;
  /** Wrong supervisor PINs per session. */
  failedOverrides = new Map<string, number>();
  /** Unknown codes already recorded, by business and code. */
  unknownCodes = new Set<string>();
  /** Codes linked at the till to a variant, by business and code. */
  linkedCodes = new Map<string, string>();
  /** Completed sales by transaction id, in the order they were made. */
  completedSales = new Map<string, CompletedSaleRecord>();
  /** Voids, by the sale they void. */
  voids = new Map<string, VoidRecord>();
  /** What came back from each sale, by sale. */
  saleRefunds = new Map<string, SaleRefundRecord[]>();
  drawerEvents: DrawerEventRecord[] = [];
  /** Bills printed for an open order, by register and cart. */
  billPrints: { registerId: string; cartId: string }[] = [];
  /** Held orders cancelled, with who cancelled them and why. */
  cancelledOrders: CancelledOrder[] = [];
  /** The language this till's receipts print in; null: the page's own. */
  receiptLanguage: Locale | null = null;
  /** Payments taken, by business and the till's request id. */
  payments = new Map<string, PaymentRecord>();
  /** What the tills' outboxes sent. */
  outbox = new OutboxLedger();
  /** The returns recorded, and the exchanges waiting for a sale. */
  returns = new ReturnsLedger();
  paymentsTaken = 0;
  /** The last kitchen ticket number handed out, by business. */
  kitchenNumbers = new Map<string, number>();
  /** The quick counts and waste of the till's stock screens. */
  stock = new StockBook();

  constructor(readonly defaultCatalogueSize = demoCatalogueSize) {
    this.catalogueSize = defaultCatalogueSize;
  }

  reset(fixtures: Fixtures): void {
    this.catalogueSize = this.defaultCatalogueSize;
    this.carts.clear();
    this.shifts = new Map(
      fixtures.openShifts.map((s) => {
        const register = fixtures.registers.find((r) => r.id === s.registerId);
        return [
          s.id,
          {
            id: s.id,
            businessId: register?.businessId ?? "",
            registerId: s.registerId,
            cashierId: s.openedBy,
            openedAt: new Date(s.openedAt),
            openingCash: s.openingCash,
            openingLbp: "0",
            status: "open",
            closedAt: null,
            closingCash: null,
            closingLbp: null,
            varianceReason: null,
            closedBy: null,
            varianceApprovedBy: null,
            floatTransfers: new Map(),
          },
        ];
      }),
    );
    const loadedAt = new Date();
    this.customers = new Map(
      fixtures.customers.map((c) => [
        c.id,
        {
          ...c,
          addresses: c.addresses.map((a) => ({ ...a })),
          locations: c.locations.map((l) => ({ ...l })),
          credit: c.credit ? { ...c.credit } : undefined,
          loyaltyCard: c.loyaltyCard ? { ...c.loyaltyCard } : undefined,
          updatedAt: loadedAt,
        },
      ]),
    );
    this.pinned = new Map([["biz_demo", ["prd_00003", "prd_00001", "prd_00016"]]]);
    this.floatTransfers = 0;
    this.failedOverrides.clear();
    this.unknownCodes.clear();
    this.linkedCodes.clear();
    this.completedSales.clear();
    this.voids.clear();
    this.saleRefunds.clear();
    this.drawerEvents = [];
    this.billPrints = [];
    this.cancelledOrders = [];
    this.receiptLanguage = null;
    this.payments.clear();
    this.outbox.clear();
    this.returns.clear();
    this.paymentsTaken = 0;
    this.kitchenNumbers.clear();
    this.stock.reset();
  }

  catalogue(): DemoCatalogue {
    return demoCatalogue(this.catalogueSize);
  }

  /** Grows or shrinks the catalogue; carts holding a product it no longer has are dropped with it. */
  resizeCatalogue(size: number): void {
    const catalogue = demoCatalogue(size);
    this.catalogueSize = size;
    for (const [id, cart] of this.carts) {
      if (cart.lines.some((l) => !catalogue.byVariantId.has(l.variantId))) this.carts.delete(id);
    }
    const pins = [...this.pinned].map(([business, ids]) => [business, ids.filter((p) => catalogue.byId.has(p))] as const);
    this.pinned = new Map(pins.map(([b, ids]) => [b, [...ids]]));
  }

  openShiftOn(registerId: string): ShiftRecord | null {
    for (const shift of this.shifts.values()) if (shift.registerId === registerId && shift.status === "open") return shift;
    return null;
  }

  /** The register's cart on screen, made empty for this cashier when it has none. */
  currentCart(businessId: string, registerId: string, cashierId: string): ServerCart {
    for (const cart of this.carts.values()) {
      if (cart.registerId === registerId && cart.status === "current") return cart;
    }
    return this.newCart(businessId, registerId, cashierId);
  }

  newCart(businessId: string, registerId: string, cashierId: string): ServerCart {
    const cart: ServerCart = {
      id: `cart_${randomToken(9)}`,
      businessId,
      registerId,
      cashierId,
      lines: [],
      status: "current",
      heldAt: null,
      orderType: null,
      tableId: null,
      guestCount: null,
      label: null,
      customerId: null,
      employeeId: null,
      deliveryAppId: null,
      appOrderNumber: null,
      deliveryZoneId: null,
      deliveryFeeOverride: null,
      firedAt: null,
    };
    this.carts.set(cart.id, cart);
    return cart;
  }

  openOrders(registerId: string): ServerCart[] {
    return [...this.carts.values()].filter((c) => c.registerId === registerId);
  }
}
