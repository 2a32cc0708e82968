// The receipt record of a sale rung while the server is out of reach. The
// offline sale builds it from the register's cached receipt context and the
// sale's own facts, in the shape the receipt builder reads, prints it at
// once and keeps it with the queued sale for reprints.
import { formatPhoneForDisplay } from "../lib/phone";
import { dueInCurrency, type CashRoundingConfig } from "../../../../contract/rules/cash-rounding";
import {
  multiplyValues,
  roundToScale,
  subtractValues,
  toDecimal,
  trimZeros,
  unitsToText,
  valueToNumber,
  type Decimal,
} from "../../../../contract/rules/decimal";
import type { CurrencySnapshot, ModifierKind, ReceiptRecord, ReceiptRecordItem, ReceiptTemplate } from "./receipt-record";
import { normaliseSections, sectionOn } from "./receipt-sections";

export interface ReceiptContextTax {
  label?: string | null;
  rate?: number | null;
  inclusive?: boolean | null;
  vatRegistered?: boolean | null;
}

export interface ReceiptContextParties {
  registerName?: string | null;
  cashierName?: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  customerEmail?: string | null;
  customerTaxId?: string | null;
  customerAddress?: string | null;
}

/** The register's cached receipt context, as the warm-up sends it. */
export interface OfflineReceiptContext {
  language?: string | null;
  template?: ReceiptTemplate | null;
  business?: {
    name?: string | null;
    logoUrl?: string | null;
    addressLines?: string[] | null;
    phone?: string | null;
    email?: string | null;
    taxId?: string | null;
  } | null;
  tax?: ReceiptContextTax | null;
  parties?: ReceiptContextParties | null;
  paymentLabels?: Record<string, string> | null;
  currency?: CurrencySnapshot | null;
}

export interface ItemUnit {
  isWeighted: boolean;
  uomAbbreviation: string | null;
}

/** The context completed with what only the sale knows. */
export interface ReceiptSnapshot extends OfflineReceiptContext {
  deliveryAddress?: string | null;
  deliveryFeeUsd?: string | null;
  deliveryFreeOverUsd?: string | null;
  deliveryFreeOverLbp?: string | null;
  itemUnits?: Record<string, ItemUnit> | null;
}

export interface SnapshotFacts {
  cashierName?: string | null;
  taxRate?: number | null;
  taxInclusive?: boolean | null;
  vatRegistered?: boolean | null;
  itemUnits?: Record<string, ItemUnit> | null;
  deliveryAddress?: string | null;
  deliveryFeeUsd?: string | null;
  customer?: { name?: string | null; phone?: string | null; email?: string | null; taxId?: string | null; address?: string | null } | null;
}

export function receiptSnapshotFor(context: OfflineReceiptContext, facts: SnapshotFacts): ReceiptSnapshot {
  const tax: ReceiptContextTax = { ...(context.tax ?? {}) };
  if (typeof facts.taxRate === "number") tax.rate = facts.taxRate;
  if (typeof facts.taxInclusive === "boolean") tax.inclusive = facts.taxInclusive;
  if (facts.vatRegistered === false) tax.vatRegistered = false;
  const parties: ReceiptContextParties = { ...(context.parties ?? {}) };
  if (facts.cashierName) parties.cashierName = facts.cashierName;
  const customer = facts.customer;
  if (customer) {
    if (customer.name) parties.customerName = customer.name;
    if (customer.phone) parties.customerPhone = formatPhoneForDisplay(customer.phone);
    if (customer.email) parties.customerEmail = customer.email;
    if (customer.taxId) parties.customerTaxId = customer.taxId;
    if (customer.address) parties.customerAddress = customer.address;
  }
  const snapshot: ReceiptSnapshot = { ...context, tax, parties };
  if (facts.deliveryAddress) snapshot.deliveryAddress = facts.deliveryAddress;
  if (typeof facts.deliveryFeeUsd === "string" && /^\d+(\.\d+)?$/.test(facts.deliveryFeeUsd.trim()))
    snapshot.deliveryFeeUsd = facts.deliveryFeeUsd.trim();
  if (facts.itemUnits && Object.keys(facts.itemUnits).length > 0) snapshot.itemUnits = facts.itemUnits;
  return snapshot;
}

export interface OfflineSaleModifier {
  groupName: string;
  optionName: string;
  priceAdjustmentUsd: number;
  priceAdjustmentLbp?: number | null;
  kind?: ModifierKind | null;
}

export interface OfflineSaleItem {
  variantId: string;
  productName: string;
  variantSku?: string | null;
  variantAttributes?: Record<string, string> | null;
  quantity: number;
  unitPriceUsd: number;
  unitPriceLbp?: number | null;
  discountAmount?: number | null;
  discountAmountLbp?: number | null;
  discountType?: string | null;
  specialInstructions?: string | null;
  modifiers?: OfflineSaleModifier[] | null;
  bundleGroupId?: string | null;
  bundleName?: string | null;
}

/** The facts of a sale rung offline, as the offline sale hands them over. */
export interface OfflineSaleFacts {
  transactionNumber: string;
  provisional: true;
  testMode?: boolean;
  legalNumber?: ReceiptRecord["legalNumber"];
  date: string;
  cartId: null;
  ticketNumber: null;
  type: "sale";
  status: "completed";
  isReturn: false;
  orderType?: string | null;
  deliveryApp?: { name: string; orderNumber?: string | null } | null;
  subtotalUsd: number;
  taxUsd: number;
  totalUsd: number;
  totalLbp: number;
  exchangeRate: number;
  discountTotalUsd: number;
  roundingUsd?: number | null;
  lira: { taxLbp: number; discountTotalLbp: number; deliveryFeeLbp: number } | null;
  paymentMethod: string;
  amountTendered?: number | null;
  changeGiven?: number | null;
  paymentSplits?: ReceiptRecord["paymentSplits"];
  items: OfflineSaleItem[];
  /** The serial numbers typed at payment, by variant. */
  serials?: { variantId: string; serials: string[] }[] | null;
}

/** A rate as a percentage with at most four decimals ("11", "7.5"); none for a rate that is not a number. */
function ratePercent(rate: number | null | undefined): string | undefined {
  if (typeof rate !== "number" || !Number.isFinite(rate)) return undefined;
  return trimZeros(unitsToText(roundToScale(multiplyValues(toDecimal(rate, "taxRate"), { units: 100n, scale: 0 }), 4), 4));
}

const decimal = (value: number | null | undefined): Decimal =>
  toDecimal(typeof value === "number" && Number.isFinite(value) ? value : 0, "amount");

function liraLine(item: OfflineSaleItem): Pick<ReceiptRecordItem, "unitPriceLbp" | "lineTotalLbp" | "discountAmountLbp"> {
  const unit = roundToScale(decimal(item.unitPriceLbp), 0);
  const gross = multiplyValues({ units: unit, scale: 0 }, decimal(item.quantity));
  const discount = decimal(item.discountAmountLbp);
  const fields: Pick<ReceiptRecordItem, "unitPriceLbp" | "lineTotalLbp" | "discountAmountLbp"> = {
    unitPriceLbp: item.unitPriceLbp ?? 0,
    lineTotalLbp: valueToNumber(subtractValues(gross, discount)),
  };
  if (discount.units > 0n) fields.discountAmountLbp = valueToNumber(discount);
  return fields;
}

function recordItems(sale: OfflineSaleFacts, snapshot: ReceiptSnapshot, serialsOn: boolean): ReceiptRecordItem[] {
  const serialsByVariant = new Map((sale.serials ?? []).map((entry) => [entry.variantId, entry.serials]));
  const serialsGiven = new Set<string>();
  return sale.items.map((item) => {
    const unit = snapshot.itemUnits?.[item.variantId];
    const lineTotalUsd = valueToNumber(
      subtractValues(multiplyValues(decimal(item.unitPriceUsd), decimal(item.quantity)), decimal(item.discountAmount)),
    );
    const line: ReceiptRecordItem = {
      variantId: item.variantId,
      productName: item.productName,
      sku: item.variantSku ?? null,
      variantAttributes: item.variantAttributes ?? null,
      quantity: item.quantity,
      unitPriceUsd: item.unitPriceUsd,
      lineTotalUsd,
      discountAmount: item.discountAmount ?? null,
      discountType: item.discountType ?? null,
      isWeighted: unit?.isWeighted ?? false,
      uomAbbreviation: unit?.uomAbbreviation ?? null,
      note: item.specialInstructions ?? null,
    };
    if (item.modifiers?.length) line.modifiers = item.modifiers;
    if (item.bundleGroupId) Object.assign(line, { bundleGroupId: item.bundleGroupId, bundleName: item.bundleName ?? null });
    // Serials typed at payment belong to the variant; they print once, under its first line.
    const serials = serialsByVariant.get(item.variantId);
    if (serialsOn && serials?.length && !serialsGiven.has(item.variantId)) {
      serialsGiven.add(item.variantId);
      Object.assign(line, { serials, warrantyUntil: null });
    }
    if (sale.lira) Object.assign(line, liraLine(item));
    return line;
  });
}

function cashRoundedLira(sale: OfflineSaleFacts, cashRounding: CashRoundingConfig | null | undefined): number {
  if (sale.lira || !cashRounding || !(sale.exchangeRate > 0) || !(sale.totalUsd > 0)) return sale.totalLbp;
  const totalUsd = unitsToText(roundToScale(decimal(sale.totalUsd), 2), 2);
  return Number(dueInCurrency(totalUsd, "LBP", String(sale.exchangeRate), "cash", cashRounding));
}

export function receiptRecordFromSnapshot({
  snapshot,
  sale,
  live,
}: {
  snapshot: ReceiptSnapshot;
  sale: OfflineSaleFacts;
  live: { cashRounding?: CashRoundingConfig | null };
}): ReceiptRecord {
  const template = snapshot.template ?? null;
  const sections = normaliseSections(template);
  const on = (key: string) => sectionOn(sections, key);
  const business = snapshot.business ?? {};
  const parties = snapshot.parties ?? {};
  const tax = snapshot.tax ?? {};
  const record: ReceiptRecord = {
    transactionNumber: sale.transactionNumber,
    date: sale.date,
    cartId: null,
    ticketNumber: null,
    businessName: business.name ?? null,
    logoUrl: business.logoUrl ?? null,
    registerName: parties.registerName || "Unknown",
    cashierName: (template?.cashierDisplay ?? "hidden") === "hidden" ? "" : (parties.cashierName ?? ""),
    currencySnapshot: snapshot.currency ?? null,
    templateSnapshot: {
      ...pick(template, ["headerLines", "footerLines", "showLogo", "logoSize", "showBarcode", "showTaxBreakdown", "paperWidth"]),
      sections,
    },
    language: snapshot.language ?? null,
    items: recordItems(sale, snapshot, on("itemSerials")),
    subtotalUsd: sale.subtotalUsd,
    taxUsd: sale.taxUsd,
    totalUsd: sale.totalUsd,
    exchangeRate: sale.exchangeRate,
    discountTotalUsd: sale.discountTotalUsd,
    roundingUsd: sale.roundingUsd ?? 0,
    totalLbp: cashRoundedLira(sale, live.cashRounding),
    paymentMethod: sale.paymentMethod,
    amountTendered: sale.amountTendered ?? null,
    changeGiven: sale.changeGiven ?? null,
    paymentSplits: sale.paymentSplits ?? null,
    isReturn: sale.isReturn,
    type: sale.type,
    status: sale.status,
    customerId: null,
    orderType: sale.orderType ?? null,
    deliveryAddress: snapshot.deliveryAddress ?? null,
  };
  if (on("address") && business.addressLines?.length) record.businessAddressLines = business.addressLines;
  if (on("phone") && business.phone) record.businessPhone = business.phone;
  if (on("email") && business.email) record.businessEmail = business.email;
  if (on("taxId") && business.taxId) record.businessTaxId = business.taxId;
  if (tax.label) record.taxLabel = tax.label;
  const percent = ratePercent(tax.rate);
  if (percent !== undefined) record.taxRatePercent = percent;
  if (typeof tax.inclusive === "boolean") record.taxInclusive = tax.inclusive;
  if (tax.vatRegistered === false) record.vatRegistered = false;
  if (snapshot.paymentLabels && Object.keys(snapshot.paymentLabels).length > 0) record.paymentLabels = snapshot.paymentLabels;
  if (parties.customerName) record.customerName = parties.customerName;
  if (parties.customerPhone) record.customerPhone = parties.customerPhone;
  if (on("customerEmail") && parties.customerEmail) record.customerEmail = parties.customerEmail;
  if (on("customerTaxId") && parties.customerTaxId) record.customerTaxId = parties.customerTaxId;
  const address = parties.customerAddress;
  if (on("customerAddress") && address && !(snapshot.deliveryAddress ?? "").startsWith(address)) record.customerAddress = address;
  if (sale.lira) {
    Object.assign(record, {
      priceCurrency: "LBP",
      taxLbp: sale.lira.taxLbp,
      discountTotalLbp: sale.lira.discountTotalLbp,
      deliveryFeeLbp: sale.lira.deliveryFeeLbp,
    });
    if (snapshot.deliveryFreeOverLbp != null && Number.isFinite(Number(snapshot.deliveryFreeOverLbp))) {
      record.deliveryFreeOverLbp = Number(snapshot.deliveryFreeOverLbp);
    }
  }
  if (sale.deliveryApp) record.deliveryApp = sale.deliveryApp;
  if (snapshot.deliveryFeeUsd != null) record.deliveryFeeUsd = Number(snapshot.deliveryFeeUsd);
  if (snapshot.deliveryFreeOverUsd != null) record.deliveryFreeOverUsd = Number(snapshot.deliveryFreeOverUsd);
  if (sale.legalNumber) record.legalNumber = sale.legalNumber;
  record.provisional = !sale.legalNumber;
  const legal = sale.legalNumber?.number ?? "";
  record.testDocument = legal ? legal.toUpperCase().startsWith("TEST-") : sale.testMode === true;
  return record;
}

function pick<T extends object, K extends keyof T>(source: T | null, keys: readonly K[]): Partial<Pick<T, K>> {
  const out: Partial<Pick<T, K>> = {};
  for (const key of keys) if (source && source[key] != null) out[key] = source[key];
  return out;
}
