// Completed sales and what the till does around them: turning a register's
// cart into a sale with its receipt record (for the payment, and for the
// control route that rings a sale without one), the receipt and its
// template, the receipt language, the business details, the shift's last
// sale and the bill printed for an open order.
import { z } from "zod";
import type {
  BusinessInfo,
  Cart,
  PrinterAssignments,
  ReceiptTemplate,
  SaleReceipt,
  SaleReceiptItem,
  ShiftSale,
} from "../../../contract/server.js";
import { cartRecord, type CartWorld } from "./cart-view.js";
import { toCents } from "./money.js";
import { fail, signedIn } from "./procedure.js";
import { saleFacts } from "./sale-facts.js";
import { saleVat } from "./sale-vat.js";
import { cashRoundingOf, saleTender } from "./sale-tender.js";
import { randomToken } from "./secrets.js";
import type { Store } from "./store.js";
import { cashRoundedLira } from "../../../contract/rules/cash-rounding.js";
import { registerOf } from "./till-context.js";
import { returnReceiptOf } from "./returns-router.js";
import type { CompletedSaleRecord } from "./till-state.js";
import { saleById } from "./transactions-router.js";

export interface SalePayment {
  method: "cash" | "card" | "cod";
  /** Dollars handed over; null: the exact amount due. */
  tenderedUsd: number | null;
  /** Exchange and loyalty credit taken off the total before the tender, in dollars. */
  creditUsd?: number;
  /** The legs as the receipt prints them, with what was handed over and the change. */
  splits?: NonNullable<SaleReceipt["paymentSplits"]>;
  /** The customer the sale is for, when not the cart's. */
  customerId?: string | null;
  /** What the shop's cash rounding of the legs added, in cents. */
  roundingCents?: number;
}

function receiptItems(cart: Cart): SaleReceiptItem[] {
  return cart.items.map((item) => {
    const gross = Math.round(toCents(item.unitPriceUsd) * item.quantity);
    return {
      productName: item.productName,
      sku: item.variantSku,
      quantity: item.quantity,
      isWeighted: item.productType === "weighted",
      uomAbbreviation: item.uomAbbreviation,
      unitPriceUsd: Number(item.unitPriceUsd),
      unitPriceLbp: item.unitPriceLbp === null ? null : Number(item.unitPriceLbp),
      lineTotalUsd: (gross - toCents(item.discountAmount)) / 100,
      lineTotalLbp: null,
      discountAmount: Number(item.discountAmount),
      discountAmountLbp: item.discountAmountLbp === null ? null : Number(item.discountAmountLbp),
      discountType: item.discountType,
      variantAttributes: { ...item.variantAttributes },
      variantId: item.variantId,
      modifiers: item.modifiers.map((m) => ({
        optionName: m.optionName,
        kind: m.kind,
        priceAdjustmentUsd: Number(m.priceAdjustmentUsd),
        priceAdjustmentLbp: m.priceAdjustmentLbp === null ? null : Number(m.priceAdjustmentLbp),
      })),
      note: item.note,
      serials: [],
      warrantyUntil: null,
      bundleGroupId: item.bundleGroupId,
      bundleName: item.bundleName,
    };
  });
}

/** A receipt's tender when the payment came in legs: each leg, and the whole handed over and given back. */
function tenderOfSplits(splits: SalePayment["splits"]): Partial<SaleReceipt> {
  if (!splits?.length) return {};
  const changeUsd = splits.reduce((sum, leg) => sum + toCents(leg.changeGiven ?? 0), 0);
  const keptUsd = splits.reduce((sum, leg) => sum + toCents(leg.amountUsd), 0);
  return { paymentSplits: splits, amountTendered: (keptUsd + changeUsd) / 100, changeGiven: changeUsd / 100 };
}

/** The app an order was rung for, as its receipt names it. */
function deliveryAppOf(store: Store, businessId: string, cart: Cart): SaleReceipt["deliveryApp"] {
  const app = store.business(businessId)?.deliveryApps?.find((a) => a.id === cart.deliveryAppId);
  return app ? { name: app.name, orderNumber: cart.appOrderNumber } : null;
}

/**
 * Ends the register's cart on screen as a completed sale: the receipt
 * record is made from the cart as it stands, and the register gets a new,
 * empty cart. Refused when the cart is empty.
 */
export function completeCart(store: Store, businessId: string, registerId: string, payment: SalePayment): CompletedSaleRecord {
  const business = store.business(businessId);
  const register = store.fixtures.registers.find((r) => r.id === registerId && r.businessId === businessId);
  if (!business || !register) fail("NOT_FOUND", "That register does not exist in this business.");
  const cart = [...store.till.carts.values()].find((c) => c.registerId === registerId && c.status === "current");
  if (!cart || cart.lines.length === 0) fail("BAD_REQUEST", "There is nothing in this order to pay for.");
  const world: CartWorld = { catalogue: store.till.catalogue(), settings: business.till, fixtures: store.fixtures, till: store.till };
  const record = cartRecord(cart, world);
  const dueCents = Math.max(0, toCents(record.totalUsd) - toCents(payment.creditUsd ?? 0));
  const tenderedCents = payment.tenderedUsd === null ? dueCents : Math.round(payment.tenderedUsd * 100);
  if (tenderedCents < dueCents) fail("BAD_REQUEST", "The amount tendered is less than the total.");
  // The shop's cash rounding of the legs is part of the sale: its total is what the legs are worth.
  const roundingCents = payment.roundingCents ?? 0;
  const saleCents = toCents(record.totalUsd) + roundingCents;
  const sequence = store.till.completedSales.size + 1;
  const id = `txn_${sequence}_${randomToken(6)}`;
  const createdAt = new Date();
  const vat = saleVat(record, world.catalogue, createdAt);
  const receipt: SaleReceipt = {
    transactionNumber: `TX-${String(sequence).padStart(6, "0")}`,
    cartId: cart.id,
    ticketNumber: null,
    date: createdAt.toISOString(),
    cashierName: store.people.get(cart.cashierId)?.name ?? "",
    registerName: register.name,
    items: receiptItems(record),
    subtotalUsd: Number(record.subtotalUsd),
    discountTotalUsd: Number(record.discountTotalUsd),
    discountTotalLbp: Number(record.discountTotalLbp),
    taxUsd: vat.taxCents / 100,
    taxLbp: vat.taxLbp,
    totalUsd: saleCents / 100,
    // In lira the receipt says what the sale comes to in cash, as the till's own receipts do.
    totalLbp: cashRoundedLira(saleCents / 100, Number(record.totalLbp), record.exchangeRateUsdToLbp, cashRoundingOf()),
    deliveryFeeUsd: Number(record.deliveryFeeUsd),
    deliveryFeeLbp: Number(record.deliveryFeeLbp),
    roundingUsd: roundingCents / 100,
    exchangeRate: record.exchangeRateUsdToLbp,
    priceCurrency: record.priceCurrency,
    taxInclusive: true,
    taxLabel: "VAT",
    taxRatePercent: vat.ratePercent,
    paymentMethod: payment.method,
    // Only cash is handed over: a card or an account pays what is due, with nothing back.
    amountTendered: payment.method === "cash" ? tenderedCents / 100 : null,
    changeGiven: payment.method === "cash" ? (tenderedCents - dueCents) / 100 : 0,
    ...tenderOfSplits(payment.splits),
    orderType: record.orderType,
    deliveryApp: deliveryAppOf(store, businessId, record),
    customerName: cart.customerId ? (store.till.customers.get(cart.customerId)?.name ?? null) : null,
    businessName: business.name,
    logoUrl: null,
    testDocument: business.mode === "test",
    language: null,
  };
  const identity = {
    transactionNumber: receipt.transactionNumber,
    at: createdAt,
    cashierId: cart.cashierId,
    customerId: payment.customerId ?? cart.customerId,
    creditCents: toCents(payment.creditUsd ?? 0),
    roundingCents,
  };
  const sale: CompletedSaleRecord = {
    id,
    businessId,
    registerId,
    shiftId: store.till.openShiftOn(registerId)?.id ?? null,
    status: "completed",
    createdAt,
    receipt,
    facts: saleFacts(record, identity, saleTender(receipt, payment.method, dueCents), vat.taxCents),
  };
  store.till.completedSales.set(id, sale);
  store.till.carts.delete(cart.id);
  return sale;
}

const receiptTemplate: ReceiptTemplate = {
  paperWidth: "80mm",
  headerLines: [],
  footerLines: [],
  sections: [],
};

export const receiptRouter = {
  receipt: signedIn.input(z.object({ transactionId: z.string().max(100) })).query(({ ctx, input }): SaleReceipt => {
    const sale = saleById(ctx.store, input.transactionId);
    if (sale && sale.businessId === ctx.session.businessId) return sale.receipt;
    return returnReceiptOf(ctx, input.transactionId) ?? fail("NOT_FOUND", "That sale does not exist.");
  }),
  receiptTemplate: {
    get: signedIn.query((): ReceiptTemplate | null => receiptTemplate),
    language: signedIn.query(({ ctx }) => ({ forThisTill: ctx.store.till.receiptLanguage })),
  },
  businessInfo: signedIn.query(({ ctx }): BusinessInfo => ({
    name: ctx.store.business(ctx.session.businessId)?.name ?? null,
    logoUrl: null,
  })),
  transactions: {
    lastCompletedSale: signedIn.input(z.object({ shiftId: z.string().max(100) })).query(({ ctx, input }): ShiftSale[] => {
      const shift = ctx.store.till.shifts.get(input.shiftId);
      if (!shift || shift.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That shift does not exist.");
      // A sale replayed from a till's outbox is one of the shift's sales like one paid online, at the time it was rung.
      const paid = [...ctx.store.till.completedSales.values()]
        .filter((s) => s.shiftId === shift.id)
        .map((s) => ({ id: s.id, status: s.status, createdAt: s.createdAt }));
      const replayed = [...ctx.store.till.outbox.sales.values()]
        .filter((s) => s.shiftId === shift.id)
        .map((s) => ({
          id: s.answer.id,
          status: ctx.store.till.voids.has(s.answer.id) ? ("voided" as const) : ("completed" as const),
          createdAt: new Date(s.answer.createdAt),
        }));
      return [...paid, ...replayed].reverse().sort((a, b) => b.createdAt.getTime() - a.createdAt.getTime());
    }),
  },
};

/** The demo business's one receipt printer, shared by every terminal, prints a receipt after each sale. */
export function demoPrinterConfig(): PrinterAssignments & { autoPrintReceipt: boolean } {
  return { printers: [{ id: "prn_receipt", name: "Receipt printer", role: "receipt", terminalId: null }], autoPrintReceipt: true };
}

export const printerConfigRouter = {
  get: signedIn.query(demoPrinterConfig),
};

export const billRouter = {
  recordBillPrint: signedIn.input(z.object({ registerId: z.string() })).mutation(({ ctx, input }) => {
    registerOf(ctx, input.registerId);
    const cart = ctx.store.till.currentCart(ctx.session.businessId, input.registerId, ctx.session.personId);
    ctx.store.till.billPrints.push({ registerId: input.registerId, cartId: cart.id });
    return { success: true as const };
  }),
};
