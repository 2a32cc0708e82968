// Taking payment while the server is out of reach: the local basket becomes
// a provisional sale with a number from the register's own band, its receipt
// is built from the cached receipt context, and the sale is queued in the
// outbox. The number, the outbox row and the end of the basket are written in
// one transaction: a crash leaves all of them or none.
import type { PaymentEntry } from "../../../../../contract/server";
import { normalisePhone } from "../../lib/phone";
import {
  receiptRecordFromSnapshot,
  receiptSnapshotFor,
  type OfflineReceiptContext,
  type OfflineSaleItem,
  type ReceiptSnapshot,
} from "../../receipt/offline-receipt";
import type { ReceiptRecord } from "../../receipt/receipt-record";
import { fixedText } from "../../../../../contract/rules/decimal";
import { saleOutboxEntry, SALE_NOT_DURABLE } from "../outbox/enqueue";
import { readQueuedSale, type QueuedSale, type QueuedSaleLine } from "../outbox/queued";
import { nextOfflineNumber, numberStateKey, withNumberingLock } from "../numbering";
import type { LocalCart, NumberState } from "../records";
import type { SaleContext } from "../sale-context";
import { getPrinterConfigCached, getReceiptContextCached, getTenderSettingsCached } from "../settings-caches";
import { offlineStore, storeIsDurable } from "../store";
import { basketModulePort, type BasketPort } from "./basket-port";
import { tillPorts } from "../till-ports";
import { storedBusinessMode } from "../../lib/kept-business-mode";
import { fireForSale, type KitchenFireAnswer } from "./kitchen";
import { receiptTender, saleMoney, saleTax, type SaleMoney, type SaleTax } from "./sale-money";
import {
  DELIVERY_CONTACT,
  DELIVERY_PHONE,
  EMPTY_BASKET,
  EXCHANGE_CREDIT,
  LOYALTY_REDEMPTION,
  NO_PRINTER_CONFIG,
  NO_RECEIPT_CONTEXT,
  SALE_ON_ACCOUNT,
} from "./sentences";
import { refuseTooLargeForTheServer, refuseWhatTheServerWouldNot } from "./server-bounds";
import { lowerCachedStock } from "./stock";

/** The `pos.processPayment` input, as the caller sent it. */
export interface OfflinePaymentInput {
  paymentMethod?: string;
  payments?: PaymentEntry[];
  amountTendered?: number | string;
  shiftId?: string;
  customerId?: string | null;
  orderType?: string | null;
  deliveryInfo?: { customerName?: string; customerPhone?: string; deliveryAddress?: string; zoneId?: string } | null;
  deliveryApp?: { appId: string; orderNumber?: string | null } | null;
  serials?: { variantId: string; serials: string[] }[];
  priceCurrency?: string;
  kitchen?: { kitchenLanguage?: string | null } | null;
  loyaltyPointsToRedeem?: number | null;
  loyaltyCreditUsd?: number | string | null;
  exchangeCreditUsd?: number | string | null;
  clientRequestId?: string;
  [field: string]: unknown;
}

export interface OfflineSaleOptions {
  now: number;
  cashierName: string | null;
  /** The number state's register key; the paired terminal's by default. */
  registerKey?: string;
  basketPort?: BasketPort;
}

/** The payment's answer: the receipt number is the sale's id until the server books it. */
export interface OfflineSaleAnswer {
  id: string;
  transactionNumber: string;
  receipt: ReceiptRecord;
  kitchenTicket?: KitchenFireAnswer;
}

const NAME_MAX = 200;
const ADDRESS_MAX = 500;

const positive = (value: unknown) => Number(value) > 0;

function refuseWhatNeedsTheServer(basket: LocalCart, input: OfflinePaymentInput): void {
  const onAccount = (input.payments ?? []).some((leg) => leg.method === "cod") || input.paymentMethod === "cod";
  if (onAccount && input.orderType !== "delivery" && !input.deliveryApp) throw new Error(SALE_ON_ACCOUNT);
  if (positive(input.loyaltyPointsToRedeem) || positive(input.loyaltyCreditUsd)) throw new Error(LOYALTY_REDEMPTION);
  if (positive(input.exchangeCreditUsd)) throw new Error(EXCHANGE_CREDIT);
  if (basket.lines.length === 0) throw new Error(EMPTY_BASKET);
}

/** A delivery's customer, checked and with the phone in international form. */
function deliveryInfoOf(input: OfflinePaymentInput): QueuedSale["deliveryInfo"] {
  if (input.orderType !== "delivery") return undefined;
  const info = input.deliveryInfo ?? {};
  const name = info.customerName?.trim() ?? "";
  const phone = info.customerPhone?.trim() ?? "";
  const address = info.deliveryAddress?.trim() ?? "";
  if (!name || !phone || !address || name.length > NAME_MAX || address.length > ADDRESS_MAX) throw new Error(DELIVERY_CONTACT);
  const international = normalisePhone(phone);
  if (!international) throw new Error(DELIVERY_PHONE);
  return { customerName: name, customerPhone: international, deliveryAddress: address, ...(info.zoneId ? { zoneId: info.zoneId } : {}) };
}

async function cachedSettings(context: SaleContext) {
  const [receiptContext, printerConfig, tender] = await Promise.all([
    getReceiptContextCached(context.businessId, context.registerId),
    getPrinterConfigCached(context.businessId),
    getTenderSettingsCached(context.businessId).catch(() => null),
  ]);
  if (!receiptContext?.context) throw new Error(NO_RECEIPT_CONTEXT);
  if (!printerConfig) throw new Error(NO_PRINTER_CONFIG);
  return { receiptContext: receiptContext.context as OfflineReceiptContext, tender: tender?.settings ?? null };
}

function saleItems(basket: LocalCart): OfflineSaleItem[] {
  return basket.lines.map((line) => ({
    variantId: line.variantId,
    productName: line.productName,
    variantSku: line.variantSku || null,
    variantAttributes: line.variantAttributes,
    quantity: line.quantity,
    unitPriceUsd: line.unitPriceUsd,
    unitPriceLbp: line.unitPriceLbp,
    specialInstructions: line.note,
    modifiers: line.modifiers.map((m) => ({
      groupName: m.groupName,
      optionName: m.optionName,
      priceAdjustmentUsd: Number(m.priceAdjustmentUsd),
      priceAdjustmentLbp: m.priceAdjustmentLbp == null ? null : Number(m.priceAdjustmentLbp),
      kind: m.kind ?? null,
    })),
  }));
}

function queuedLines(basket: LocalCart): QueuedSaleLine[] {
  return basket.lines.map((line) => {
    const queued: QueuedSaleLine = {
      variantId: line.variantId,
      quantity: line.quantity,
      packConfigId: line.packConfigId,
      note: line.note,
      quotedUnitPriceUsd: line.unitPriceUsd,
    };
    if (line.modifiers.length > 0) queued.modifierOptionIds = line.modifiers.map((m) => m.optionId);
    if (line.lotNumber) queued.lotNumber = line.lotNumber;
    if ((line.firedQuantity ?? 0) > 0) Object.assign(queued, { firedQuantity: line.firedQuantity, itemId: line.itemId });
    return queued;
  });
}

interface Rung {
  context: SaleContext;
  basket: LocalCart;
  input: OfflinePaymentInput;
  options: OfflineSaleOptions;
  receiptContext: OfflineReceiptContext;
  deliveryApp: { appId: string; orderNumber: string | null; name: string | null } | null;
  deliveryInfo: QueuedSale["deliveryInfo"];
  money: SaleMoney;
  tax: SaleTax;
  kitchenTicket: KitchenFireAnswer | undefined;
  cashRounding: Parameters<typeof receiptRecordFromSnapshot>[0]["live"]["cashRounding"];
}

function receiptSnapshotOf(rung: Rung): ReceiptSnapshot {
  const { basket, money, tax } = rung;
  const itemUnits = Object.fromEntries(
    basket.lines.map((line) => [
      line.variantId,
      { isWeighted: line.uomDecimalPrecision > 0, uomAbbreviation: line.uomAbbreviation || null },
    ]),
  );
  const delivery = rung.deliveryInfo;
  const snapshot = receiptSnapshotFor(rung.receiptContext, {
    cashierName: rung.options.cashierName,
    taxRate: tax.rate,
    taxInclusive: tax.determination?.pricesIncludeTax ?? null,
    vatRegistered: tax.determination?.sellerVatRegistered ?? null,
    itemUnits,
    deliveryAddress: delivery?.deliveryAddress ?? null,
    deliveryFeeUsd: money.totals.deliveryFeeUsd > 0 ? fixedText(money.totals.deliveryFeeUsd, 2, "amount") : null,
    customer: delivery ? { name: delivery.customerName, phone: delivery.customerPhone, address: delivery.deliveryAddress } : null,
  });
  if (money.totals.deliveryFeeWaivedUsd > 0 && money.totals.deliveryFreeOverUsd !== null) {
    snapshot.deliveryFreeOverUsd = fixedText(money.totals.deliveryFreeOverUsd, 2, "amount");
  }
  if (money.totals.deliveryFeeWaivedLbp > 0 && money.totals.deliveryFreeOverLbp !== null) {
    snapshot.deliveryFreeOverLbp = String(money.totals.deliveryFreeOverLbp);
  }
  return snapshot;
}

function receiptOf(rung: Rung, snapshot: ReceiptSnapshot, transactionNumber: string, rungAt: number): ReceiptRecord {
  const { money, tax, input } = rung;
  const tender = receiptTender(input, money);
  return receiptRecordFromSnapshot({
    snapshot,
    live: { cashRounding: rung.cashRounding },
    sale: {
      transactionNumber,
      provisional: true,
      testMode: storedBusinessMode(rung.context.businessId) === "test",
      date: new Date(rungAt).toISOString(),
      cartId: null,
      ticketNumber: null,
      type: "sale",
      status: "completed",
      isReturn: false,
      orderType: input.orderType ?? rung.basket.orderType ?? null,
      deliveryApp: rung.deliveryApp?.name ? { name: rung.deliveryApp.name, orderNumber: rung.deliveryApp.orderNumber } : null,
      subtotalUsd: money.totals.subtotalUsd,
      taxUsd: tax.taxUsd,
      totalUsd: money.totalUsd,
      totalLbp: money.totalLbp,
      exchangeRate: money.rate,
      discountTotalUsd: money.totals.discountTotalUsd,
      roundingUsd: money.roundingUsd,
      lira: money.lira
        ? { taxLbp: tax.taxLbp, discountTotalLbp: money.totals.discountTotalLbp, deliveryFeeLbp: money.totals.deliveryFeeLbp }
        : null,
      ...tender,
      items: saleItems(rung.basket),
      serials: input.serials ?? null,
    },
  });
}

function queuedSale(
  rung: Rung,
  ids: { clientRequestId: string; transactionNumber: string; rungAt: number },
  snapshot: ReceiptSnapshot,
  receipt: ReceiptRecord,
): QueuedSale {
  const { basket, input, money, context } = rung;
  const text = (value: number) => fixedText(value, 2, "amount");
  const tender = Object.fromEntries(
    Object.entries({
      paymentMethod: input.paymentMethod,
      amountTenderedUsd: input.amountTendered,
      payments: input.payments?.map((leg) => {
        const { amountTendered, ...rest } = leg;
        return amountTendered === undefined ? rest : { ...rest, amountTenderedUsd: amountTendered };
      }),
    }).filter(([, value]) => value !== undefined),
  );
  const sale: QueuedSale = {
    ...ids,
    businessId: context.businessId,
    registerId: context.registerId,
    cashierId: context.cashierId,
    shiftId: input.shiftId ?? "",
    customerId: input.customerId ?? basket.customerId ?? null,
    deliveryFeeUsd: basket.deliveryFeeUsd,
    transactionNumber: ids.transactionNumber,
    receiptSnapshot: snapshot,
    lines: queuedLines(basket),
    tender,
    quoted: {
      subtotalUsd: text(money.totals.subtotalUsd),
      discountTotalUsd: text(money.totals.discountTotalUsd),
      deliveryFeeUsd: text(money.totals.deliveryFeeUsd),
      totalUsd: text(money.totals.totalUsd),
      totalLbp: String(money.totals.totalLbp),
      exchangeRateUsdToLbp: money.rate,
    },
    printedReceipt: receipt,
  };
  if (money.lira) Object.assign(sale, { priceCurrency: "LBP", deliveryFeeLbp: basket.deliveryFeeLbp ?? 0 });
  const orderType = input.orderType ?? basket.orderType;
  if (orderType) sale.orderType = orderType;
  if (rung.deliveryApp) sale.deliveryApp = { appId: rung.deliveryApp.appId, orderNumber: rung.deliveryApp.orderNumber };
  if (rung.deliveryInfo) sale.deliveryInfo = rung.deliveryInfo;
  if (input.serials?.length) sale.serials = input.serials;
  if (basket.mirroredFrom) sale.sourceCart = basket.mirroredFrom;
  if (typeof basket.kitchenFiredAt === "number") sale.kitchenFiredAt = basket.kitchenFiredAt;
  if (rung.kitchenTicket) sale.kitchenTicket = rung.kitchenTicket;
  return sale;
}

/**
 * The request id of this basket's payment, kept on the basket before anything
 * is queued. A basket without one takes the payment's own id: a payment that
 * timed out on its way to the server may have been booked there, and only
 * the same id lets the server see the queued sale as that one again.
 */
async function tenderRequestId(basket: LocalCart, asked: unknown, port: BasketPort): Promise<{ basket: LocalCart; id: string }> {
  if (basket.tenderClientRequestId) return { basket, id: basket.tenderClientRequestId };
  const id = typeof asked === "string" && asked.trim() ? asked : crypto.randomUUID();
  const marked = { ...basket, tenderClientRequestId: id };
  await port.saveEdited(marked);
  return { basket: marked, id };
}

export async function ringOfflineSale(
  context: SaleContext,
  basket: LocalCart,
  input: OfflinePaymentInput,
  options: OfflineSaleOptions,
): Promise<OfflineSaleAnswer> {
  const port = options.basketPort ?? basketModulePort;
  const { now } = options;
  refuseWhatNeedsTheServer(basket, input);
  refuseWhatTheServerWouldNot(basket);
  const deliveryInfo = deliveryInfoOf(input);
  const { receiptContext, tender } = await cachedSettings(context);
  const money = saleMoney(basket, context.snapshot, input, tender?.cashRounding ?? null);
  if (!(await storeIsDurable())) throw new Error(SALE_NOT_DURABLE);
  // The id is written onto the basket as it stands: a sale that is not queued leaves nothing fired.
  const marked = await tenderRequestId(basket, input.clientRequestId, port);
  const app = input.deliveryApp ?? null;
  const deliveryApp = app
    ? { appId: app.appId, orderNumber: app.orderNumber ?? null, name: tender?.deliveryApps.find((a) => a.id === app.appId)?.name ?? null }
    : null;
  let sold = marked.basket;
  let kitchenTicket: KitchenFireAnswer | undefined;
  if (input.kitchen) {
    const fired = fireForSale(context, sold, now, {
      kitchenLanguage: input.kitchen.kitchenLanguage,
      orderType: input.orderType ?? basket.orderType ?? null,
      deliveryApp: deliveryApp && { appId: deliveryApp.appId, orderNumber: deliveryApp.orderNumber },
    });
    if (fired) ({ basket: sold, ticket: kitchenTicket } = fired);
  }
  const tax = saleTax(sold, context.snapshot, money, now);
  const rung: Rung = {
    context,
    basket: sold,
    input,
    options,
    receiptContext,
    deliveryApp,
    deliveryInfo,
    money,
    tax,
    kitchenTicket,
    cashRounding: tender?.cashRounding ?? null,
  };
  const registerKey = options.registerKey ?? numberStateKey(tillPorts().terminal()) ?? basket.registerId;
  const answer = await withNumberingLock(() => queueOnce(rung, marked.id, registerKey));
  // The sale is queued: what follows only tidies up, and must not make it look untaken.
  const key = { businessId: context.businessId, registerId: context.registerId, cashierId: context.cashierId };
  await port.forget(key).catch(() => undefined);
  if (basket.mirroredFrom) port.noteSuperseded(basket.mirroredFrom.cartId);
  void lowerCachedStock(context, rung.basket.lines);
  return answer;
}

/** Numbers and queues the sale, or answers the one already queued under its request id. */
async function queueOnce(rung: Rung, clientRequestId: string, registerKey: string): Promise<OfflineSaleAnswer> {
  const store = await offlineStore();
  const earlier = readQueuedSale((await store.readOutboxEntry(clientRequestId))?.payload);
  let numberState: NumberState | null = null;
  let ids: { clientRequestId: string; transactionNumber: string; rungAt: number };
  if (earlier) {
    ids = { clientRequestId, transactionNumber: earlier.transactionNumber, rungAt: earlier.rungAt };
  } else {
    const minted = await nextOfflineNumber(rung.context.businessId, registerKey, rung.options.now);
    numberState = minted.state;
    ids = { clientRequestId, transactionNumber: minted.transactionNumber, rungAt: rung.options.now };
  }
  const snapshot = receiptSnapshotOf(rung);
  const receipt = receiptOf(rung, snapshot, ids.transactionNumber, ids.rungAt);
  const answer: OfflineSaleAnswer = { id: ids.transactionNumber, transactionNumber: ids.transactionNumber, receipt };
  if (rung.kitchenTicket) answer.kitchenTicket = rung.kitchenTicket;
  if (numberState) {
    const { businessId, registerId, cashierId } = rung.context;
    const sale = queuedSale(rung, ids, snapshot, receipt);
    refuseTooLargeForTheServer(sale);
    const entry = saleOutboxEntry(sale);
    const committed = await store.commitOfflineSale({
      numberState,
      entry,
      basket: { businessId, registerId, cashierId, cartId: rung.basket.cartId },
    });
    if (committed === "alreadyQueued") return queueOnce(rung, clientRequestId, registerKey);
  }
  return answer;
}
