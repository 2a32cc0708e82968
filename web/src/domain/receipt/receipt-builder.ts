// The receipt builder: a sale's record and the business's template become
// the records of one `print_receipt` call. Everything the paper says is
// decided here: amounts written in the receipt's currencies, captions in its
// language, switched-off sections left out or named for the till to skip.
// Pure functions of their inputs; choosing the language and calling the
// till is the print hook's.
import { mediaAddress } from "../lib/media-address";
import { formatPhoneForDisplay } from "../lib/phone";
import {
  addValues,
  multiplyValues,
  roundToScale,
  subtractValues,
  sumValues,
  toDecimal,
  unitsToText,
  valueToNumber,
  ZERO,
  type Decimal,
} from "../../../../contract/rules/decimal";
import { formattersForRecord, type ReceiptFormatters } from "./receipt-formatters";
import { BUILT_IN_LABELS, type ReceiptLabels } from "./receipt-labels";
import type {
  BillRecord,
  ModifierKind,
  PaymentPayload,
  ReceiptItemPayload,
  ReceiptModifier,
  ReceiptPayload,
  ReceiptRecord,
  ReceiptRecordItem,
  ReceiptSection,
  ReceiptTemplate,
  ReceiptTemplateConfig,
} from "./receipt-record";
import { normaliseSections, sectionOn, sectionZone } from "./receipt-sections";

export interface BuildOptions {
  omitPayments?: boolean;
  omitDefaultFooter?: boolean;
}

/** A record's amount as a decimal; absent or unreadable amounts are none. */
function amount(value: unknown): Decimal | null {
  if (typeof value === "number" && Number.isFinite(value)) return toDecimal(value, "amount");
  if (typeof value === "string" && value.trim() !== "" && Number.isFinite(Number(value))) return toDecimal(value.trim(), "amount");
  return null;
}

function n(value: unknown): number {
  const decimal = amount(value);
  return decimal ? valueToNumber(decimal) : 0;
}

const present = (text: string | null | undefined): text is string => typeof text === "string" && text.trim() !== "";
const fillFirst = (text: string, name: string, value: string) => text.replace(`{{${name}}}`, () => value);
const fillEvery = (text: string, name: string, value: string) => text.split(`{{${name}}}`).join(value);

/** Everything one build needs to know, worked out once. */
class ReceiptContext {
  readonly sections: ReceiptSection[];
  readonly format: ReceiptFormatters;
  readonly liraPriced: boolean;
  readonly taxInclusive: boolean;
  readonly rate: number;

  constructor(
    readonly record: ReceiptRecord,
    template: ReceiptTemplate | null,
    formatters: ReceiptFormatters | null | undefined,
    readonly labels: ReceiptLabels,
  ) {
    this.sections = normaliseSections(template);
    this.format = formattersForRecord(formatters, record.currencySnapshot);
    this.liraPriced = record.priceCurrency === "LBP";
    this.taxInclusive = record.taxInclusive !== false;
    this.rate = n(record.exchangeRate);
  }

  on(key: string): boolean {
    return sectionOn(this.sections, key);
  }

  /** A sale's amount: lira text for a lira-priced sale, else dollars. */
  saleAmount(dollars: unknown, lira: unknown): string {
    return this.liraPriced ? this.format.formatSecondary(n(lira)) : this.format.formatPrimary(n(dollars));
  }

  /** A line's amount: the main text, and the text printed beside it when both currencies show. */
  lineAmount(dollars: unknown, lira: unknown): { main: string; beside?: string } {
    const primaryOn = this.on("itemPrimaryAmount");
    const secondaryOn = this.on("itemSecondaryAmount");
    const d = n(dollars);
    if (amount(lira) !== null) {
      const l = n(lira);
      if (secondaryOn && primaryOn) return { main: this.format.formatSecondary(l), beside: this.format.formatPrimary(d) };
      return secondaryOn ? { main: this.format.formatPrimary(d) } : { main: this.format.formatSecondary(l) };
    }
    const main = this.format.formatPrimary(d);
    if (!secondaryOn || !(this.rate > 0)) return { main };
    const converted = this.format.formatSecondary(
      valueToNumber(multiplyValues(toDecimal(d, "amount"), toDecimal(this.rate, "exchangeRate"))),
    );
    return primaryOn ? { main, beside: converted } : { main: converted };
  }

  isProvisionalWithoutLegalNumber(): boolean {
    return this.record.provisional === true && !this.record.legalNumber;
  }
}

/** An offline sale's number ("POS-…") is shown as a provisional one ("PRV-…"). */
export function displayNumber(transactionNumber: string): string {
  return transactionNumber.startsWith("POS-") ? `PRV-${transactionNumber.slice(4)}` : transactionNumber;
}

const sumLira = (items: readonly ReceiptRecordItem[]) => sumValues(items.map((item) => amount(item.lineTotalLbp) ?? ZERO));
const orZero = (value: unknown) => amount(value) ?? ZERO;

function grossLira(record: ReceiptRecord, taxInclusive: boolean): Decimal {
  if (!taxInclusive) return subtractValues(orZero(record.totalLbp), orZero(record.taxLbp));
  return addValues(sumLira(record.items), orZero(record.discountTotalLbp));
}

function liraRounding(record: ReceiptRecord, taxInclusive: boolean): Decimal {
  if (!taxInclusive) return ZERO;
  return subtractValues(subtractValues(orZero(record.totalLbp), sumLira(record.items)), orZero(record.deliveryFeeLbp));
}

function dollarSubtotal(record: ReceiptRecord, taxInclusive: boolean): number {
  if (!taxInclusive) return n(record.subtotalUsd);
  const gross = subtractValues(
    addValues(subtractValues(orZero(record.totalUsd), orZero(record.roundingUsd)), orZero(record.discountTotalUsd)),
    orZero(record.deliveryFeeUsd),
  );
  return Number(unitsToText(roundToScale(gross, 2), 2));
}

// ---- option texts ----

const KIND_WORDS: readonly [ModifierKind, readonly string[]][] = [
  ["no", ["no", "without", "sans", "بدون", "بلا"]],
  ["less", ["less", "light", "moins", "قليل"]],
  ["extra", ["extra", "double", "زيادة", "إضافي"]],
  ["add", ["add", "with", "avec", "مع"]],
];

function optionText(option: ReceiptModifier, context: ReceiptContext): string {
  const trimmed = (option.optionName ?? "").trim();
  const words = trimmed.split(/\s+/);
  const first = words[0]?.toLowerCase() ?? "";
  const kind: ModifierKind | null =
    option.kind ?? (words.length > 1 ? (KIND_WORDS.find(([, list]) => list.includes(first))?.[0] ?? null) : null);
  const kindWords = KIND_WORDS.find(([k]) => k === kind)?.[1] ?? [];
  const shortened = kind !== null && words.length > 1 && kindWords.includes(first);
  const text = kind === null || shortened ? option.optionName : `${context.labels.kindWords[kind]} ${trimmed}`;
  const prefix = kind === "no" || kind === "less" ? "" : "+ ";
  const lira = amount(option.priceAdjustmentLbp);
  const adjustment = lira !== null ? valueToNumber(lira) : n(option.priceAdjustmentUsd);
  if (!Number.isFinite(adjustment) || adjustment === 0) return `${prefix}${text}`;
  const sign = adjustment > 0 ? "+" : "-";
  const magnitude = context.lineAmount(Math.abs(n(option.priceAdjustmentUsd)), lira !== null ? Math.abs(valueToNumber(lira)) : null).main;
  return `${prefix}${text} ${sign}${magnitude}`;
}

// ---- lines ----

function variantText(item: ReceiptRecordItem): string {
  return Object.values(item.variantAttributes ?? {})
    .filter(present)
    .join(" / ");
}

/** Kinds the server names by their code: a percentage reads as its share of the line, the others go without words. */
const KIND_CODES = new Set(["percentage", "fixed", "bundle", "bogo"]);

function discountKindText(item: ReceiptRecordItem, quantity: number, context: ReceiptContext): string | null {
  if (!present(item.discountType)) return null;
  if (!KIND_CODES.has(item.discountType)) return item.discountType;
  if (item.discountType !== "percentage") return null;
  const lira = amount(item.lineTotalLbp) !== null && amount(item.unitPriceLbp) !== null;
  const gross = (lira ? n(item.unitPriceLbp) : n(item.unitPriceUsd)) * quantity;
  const discount = lira ? n(item.discountAmountLbp) : n(item.discountAmount);
  if (!(gross > 0)) return null;
  const percent = Number(((discount / gross) * 100).toFixed(1));
  return context.format.formatPercent ? context.format.formatPercent(percent) : `${percent}%`;
}

function itemLine(item: ReceiptRecordItem, context: ReceiptContext): ReceiptItemPayload {
  const { labels } = context;
  const quantity = n(item.quantity);
  const weighted = item.isWeighted === true;
  const unit = weighted && present(item.uomAbbreviation) ? ` ${item.uomAbbreviation}` : "";
  const name = weighted || quantity !== 1 ? `${quantity}${unit} × ${item.productName}` : item.productName;
  const lineTotal = context.lineAmount(item.lineTotalUsd, item.lineTotalLbp);
  const line: ReceiptItemPayload = {
    name,
    quantity,
    price: context.lineAmount(item.unitPriceUsd, item.unitPriceLbp).main,
    total: lineTotal.main,
  };
  if (lineTotal.beside !== undefined) line.secondaryTotal = lineTotal.beside;
  if (context.on("itemSku") && present(item.sku)) line.sku = item.sku;
  const variant = variantText(item);
  if (variant) line.variant = variant;
  // A dollar line's discount may come with its lira worth beside it; the
  // line prints in the sale's currency, so that worth is not the line's.
  const liraLine = amount(item.lineTotalLbp) !== null;
  const discountLira = liraLine ? amount(item.discountAmountLbp) : null;
  const discountShown = discountLira !== null ? valueToNumber(discountLira) : n(item.discountAmount);
  if (discountShown > 0)
    line.discount = context.lineAmount(n(item.discountAmount), discountLira === null ? null : valueToNumber(discountLira)).main;
  if (item.discountType === "unit_price" && quantity > 0) {
    const unitUsd = Number((n(item.unitPriceUsd) - n(item.discountAmount) / quantity).toFixed(2));
    const unitLira =
      liraLine && amount(item.unitPriceLbp) !== null ? Math.round(n(item.unitPriceLbp) - n(item.discountAmountLbp) / quantity) : null;
    line.discountType = fillFirst(labels.setPriceEach, "price", context.lineAmount(unitUsd, unitLira).main);
  } else {
    const kind = discountKindText(item, quantity, context);
    if (kind) line.discountType = kind;
  }
  if (context.on("itemModifiers") && item.modifiers?.length) line.modifiers = item.modifiers.map((option) => optionText(option, context));
  if (context.on("itemNote") && present(item.note)) line.note = item.note;
  if (item.serials?.length) {
    const serials = [fillFirst(labels.serials, "serials", item.serials.join(", "))];
    if (present(item.warrantyUntil))
      serials.push(fillFirst(labels.warrantyUntil, "date", context.format.formatCalendarDay(item.warrantyUntil)));
    line.serials = serials;
  }
  return line;
}

function dealLabel(item: ReceiptRecordItem): string {
  const variant = variantText(item);
  return variant ? `${item.productName} · ${variant}` : item.productName;
}

function cents(value: unknown): bigint {
  return roundToScale(orZero(value), 2);
}

function dealRow(lines: readonly ReceiptRecordItem[], context: ReceiptContext): ReceiptItemPayload {
  const first = lines[0]!;
  const dollars = (pick: (item: ReceiptRecordItem) => bigint) =>
    Number(
      unitsToText(
        lines.reduce((sum, item) => sum + pick(item), 0n),
        2,
      ),
    );
  const grossUsd = dollars((item) => roundToScale(multiplyValues(orZero(item.unitPriceUsd), orZero(item.quantity)), 2));
  const discountUsd = dollars((item) => cents(item.discountAmount));
  const totalUsd = dollars((item) => cents(item.lineTotalUsd));
  const liraKnown = amount(first.lineTotalLbp) !== null;
  const liraSum = (pick: (item: ReceiptRecordItem) => Decimal) => (liraKnown ? valueToNumber(sumValues(lines.map(pick))) : null);
  const grossLbp = liraSum((item) => addValues(orZero(item.lineTotalLbp), orZero(item.discountAmountLbp)));
  const discountLbp = liraSum((item) => orZero(item.discountAmountLbp));
  const totalLbp = liraSum((item) => orZero(item.lineTotalLbp));

  const contents = new Map<string, { label: string; quantity: Decimal }>();
  for (const item of lines) {
    const label = dealLabel(item);
    const key = item.variantId ? `variant:${item.variantId}` : `label:${label}`;
    const known = contents.get(key);
    if (known) known.quantity = addValues(known.quantity, orZero(item.quantity));
    else contents.set(key, { label, quantity: orZero(item.quantity) });
  }
  const modifiers = [...contents.values()].map(({ label, quantity }) => {
    const count = valueToNumber(quantity);
    return count === 1 ? label : `${count} × ${label}`;
  });
  const notes = lines.filter((item) => present(item.note)).map((item) => `${dealLabel(item)}: ${item.note}`);
  const total = context.lineAmount(totalUsd, totalLbp);
  const row: ReceiptItemPayload = {
    name: first.bundleName ?? "",
    quantity: 1,
    price: context.lineAmount(grossUsd, grossLbp).main,
    total: total.main,
    modifiers,
  };
  if (total.beside !== undefined) row.secondaryTotal = total.beside;
  if ((discountLbp ?? discountUsd) > 0) row.discount = context.lineAmount(discountUsd, discountLbp).main;
  if (context.on("itemNote") && notes.length) row.note = notes.join("; ");
  return row;
}

function receiptLines(context: ReceiptContext): ReceiptItemPayload[] {
  const groups: (ReceiptRecordItem | ReceiptRecordItem[])[] = [];
  const deals = new Map<string, ReceiptRecordItem[]>();
  for (const item of context.record.items ?? []) {
    if (!item.bundleGroupId) {
      groups.push(item);
      continue;
    }
    const deal = deals.get(item.bundleGroupId);
    if (deal) deal.push(item);
    else {
      const fresh = [item];
      deals.set(item.bundleGroupId, fresh);
      groups.push(fresh);
    }
  }
  return groups.map((group) => (Array.isArray(group) ? dealRow(group, context) : itemLine(group, context)));
}

// ---- payments ----

function methodLabel(method: string, context: ReceiptContext): string {
  const { record, labels } = context;
  if (method === "cod" && record.deliveryApp?.name) return fillEvery(labels.appAccount, "app", record.deliveryApp.name);
  return record.paymentLabels?.[method] ?? labels.paymentMethods?.[method] ?? method;
}

function payments(context: ReceiptContext): PaymentPayload[] {
  const { record, format } = context;
  const legs = record.paymentSplits ?? [];
  const inCurrency = (currency: string | null | undefined, value: number) =>
    currency === "LBP" ? format.formatSecondary(value) : format.formatPrimary(value);
  if (legs.length > 1 || legs.some((leg) => amount(leg.tenderedNative) !== null)) {
    return legs.map((leg) => {
      const entry: PaymentPayload = {
        method: methodLabel(leg.method, context),
        amount: amount(leg.amountNative) !== null ? inCurrency(leg.currency, n(leg.amountNative)) : format.formatPrimary(n(leg.amountUsd)),
      };
      if (amount(leg.tenderedNative) !== null) entry.tendered = inCurrency(leg.currency, n(leg.tenderedNative));
      else if (leg.amountTendered != null) entry.tendered = format.formatPrimary(n(leg.amountTendered));
      if (amount(leg.changeNative) !== null) {
        if (n(leg.changeNative) > 0) entry.change = inCurrency(leg.changeCurrency ?? leg.currency, n(leg.changeNative));
      } else if (n(leg.changeGiven) > 0) entry.change = format.formatPrimary(n(leg.changeGiven));
      return entry;
    });
  }
  const method = record.paymentMethod;
  if (!present(method)) return [];
  const entry: PaymentPayload = { method: methodLabel(method, context), amount: format.formatPrimary(n(record.totalUsd)) };
  if (record.amountTendered != null) entry.tendered = format.formatPrimary(n(record.amountTendered));
  if (n(record.changeGiven) > 0) entry.change = format.formatPrimary(n(record.changeGiven));
  return [entry];
}

// ---- header and numbers ----

function headerLines(context: ReceiptContext, template: ReceiptTemplate | null): string[] {
  const { record, labels } = context;
  const lines: string[] = [];
  if (record.testDocument) lines.push(`*** ${labels.testDocument} ***`);
  if (context.on("businessName")) lines.push(...(template?.headerLines ?? []));
  lines.push(...(record.businessAddressLines ?? []));
  lines.push(record.businessPhone ?? "", record.businessEmail ?? "");
  if (present(record.businessTaxId)) lines.push(`${labels.taxId} ${record.businessTaxId}`);
  return lines.filter(present);
}

const validInstant = (text: string | null | undefined): text is string => present(text) && !Number.isNaN(new Date(text).getTime());

function legalNumberFields(context: ReceiptContext): Pick<ReceiptPayload, "legalNumber" | "legalNumberNote" | "legalNumberDates"> {
  const { record, labels, format } = context;
  const legal = record.legalNumber;
  if (legal) {
    const fields: Pick<ReceiptPayload, "legalNumber" | "legalNumberNote" | "legalNumberDates"> = {
      legalNumber: `${legal.kind === "invoice" ? labels.invoiceNumber : labels.creditNoteNumber} ${legal.number}`,
    };
    if (present(legal.creditsInvoice)) fields.legalNumberNote = fillFirst(labels.creditsInvoice, "number", legal.creditsInvoice);
    else if (present(record.provisionalReference))
      fields.legalNumberNote = fillFirst(labels.provisionalReference, "number", record.provisionalReference);
    const issued = legal.kind === "invoice" && validInstant(legal.issuedAt) ? format.formatDateTime(legal.issuedAt) : "";
    if (issued) {
      const dates = [fillFirst(labels.invoiceDate, "date", issued)];
      const otherDay = format.businessDayKey
        ? format.businessDayKey(record.date) !== format.businessDayKey(legal.issuedAt!)
        : new Date(record.date).getTime() !== new Date(legal.issuedAt!).getTime();
      if (validInstant(record.date) && otherDay) dates.push(fillFirst(labels.saleDate, "date", format.formatDateTime(record.date)));
      fields.legalNumberDates = dates;
    }
    return fields;
  }
  if (!context.isProvisionalWithoutLegalNumber()) return {};
  return {
    legalNumber: `${labels.provisionalReceipt} ${displayNumber(record.transactionNumber)}`,
    legalNumberNote: labels.provisionalNote,
  };
}

function taxCaption(context: ReceiptContext): string {
  const { record, labels } = context;
  const own = (record.taxLabel ?? "").trim();
  let caption = own !== "" && own !== "Tax" ? own : labels.tax;
  if (present(record.taxRatePercent)) {
    caption = fillEvery(fillEvery(labels.taxWithRate, "label", caption), "rate", record.taxRatePercent.trim());
  }
  if (context.taxInclusive && labels.taxIncluded !== "") caption = fillFirst(labels.taxIncluded, "label", caption);
  return caption;
}

// Sections the till lays out itself and the business lines already left out of the header.
const NEVER_HIDDEN = new Set(["address", "phone", "email", "taxId", "customerEmail", "customerTaxId", "customerAddress"]);

function hiddenSections(context: ReceiptContext): string[] {
  const hidden = context.sections
    .filter((entry) => !entry.enabled && sectionZone(entry.key) !== "items" && !NEVER_HIDDEN.has(entry.key))
    .map((entry) => entry.key);
  if (context.isProvisionalWithoutLegalNumber() && !hidden.includes("transactionNumber")) hidden.push("transactionNumber");
  return hidden;
}

// ---- the payload ----

/**
 * The count lines, their numbers written here in the receipt's digits: the
 * till fills a placeholder left in them with Western ones, which an Arabic
 * receipt would print beside amounts in Arabic-Indic digits.
 */
function countLabels(
  items: readonly ReceiptItemPayload[],
  format: ReceiptFormatters,
  captions: ReceiptLabels,
): Pick<ReceiptPayload, "itemCountLabel" | "lineCountLabel"> {
  if (!format.formatCount) return { itemCountLabel: captions.itemCount, lineCountLabel: captions.lineCount };
  const quantities = valueToNumber(sumValues(items.map((item) => toDecimal(item.quantity, "quantity"))));
  return {
    itemCountLabel: fillEvery(captions.itemCount, "n", format.formatCount(quantities)),
    lineCountLabel: fillEvery(captions.lineCount, "n", format.formatCount(items.length)),
  };
}

export function buildReceiptPayload(
  record: ReceiptRecord,
  template: ReceiptTemplate | null,
  formatters: ReceiptFormatters | null,
  labels: ReceiptLabels | null,
  options: BuildOptions = {},
): ReceiptPayload {
  const context = new ReceiptContext(record, template, formatters, labels ?? BUILT_IN_LABELS);
  const { format } = context;
  const captions = labels ?? BUILT_IN_LABELS;
  const liraPriced = context.liraPriced;
  const items = receiptLines(context);
  const payload: ReceiptPayload = {
    transactionNumber: record.transactionNumber,
    ...legalNumberFields(context),
    date: format.formatDateTime(record.date),
    cashierName: record.cashierName ?? "",
    items,
    subtotal: liraPriced
      ? format.formatSecondary(valueToNumber(grossLira(record, context.taxInclusive)))
      : format.formatPrimary(dollarSubtotal(record, context.taxInclusive)),
    total: context.saleAmount(record.totalUsd, record.totalLbp),
    payments: options.omitPayments ? [] : payments(context),
    headerLines: headerLines(context, template),
    orderLabel: captions.order,
    subtotalLabel: captions.subtotal,
    ...countLabels(items, format, captions),
    taxIdLabel: captions.taxId,
    discountLabel: captions.discount,
    totalLabel: captions.total,
    changeLabel: captions.change,
    registerLabel: captions.register,
    cashierLabel: captions.cashier,
    customerLabel: captions.customer,
    paymentLabel: captions.payment,
    tenderedLabel: captions.tendered,
    totalLbpLabel: captions.totalLbp,
    deliveryFeeLabel: captions.deliveryFee,
    returnLabel: captions.return,
    taxLabel: taxCaption(context),
  };
  if (present(record.cartId) && context.on("orderNumber")) {
    payload.orderNumber =
      record.ticketNumber != null && String(record.ticketNumber) !== "" ? String(record.ticketNumber) : record.cartId.slice(-4);
  }
  const saleDiscount = liraPriced ? n(record.discountTotalLbp) : n(record.discountTotalUsd);
  if (context.on("discount") && saleDiscount > 0)
    payload.discount = `-${context.saleAmount(record.discountTotalUsd, record.discountTotalLbp)}`;
  const rounding = liraPriced ? valueToNumber(liraRounding(record, context.taxInclusive)) : n(record.roundingUsd);
  if (context.on("rounding") && context.taxInclusive && rounding !== 0) {
    payload.rounding = context.saleAmount(record.roundingUsd ?? 0, rounding);
    payload.roundingLabel = captions.rounding;
  }
  const saleTax = liraPriced ? n(record.taxLbp) : n(record.taxUsd);
  if (context.on("tax") && (record.vatRegistered !== false || n(record.taxUsd) !== 0) && saleTax > 0) {
    payload.tax = context.saleAmount(record.taxUsd, record.taxLbp);
  }
  if (n(record.changeGiven) > 0) payload.change = format.formatPrimary(n(record.changeGiven));
  if (context.on("footerMessage")) {
    const own = (template?.footerLines ?? []).filter((line) => typeof line === "string");
    const footer = own.length > 0 ? own : captions.thankYou !== "" && !options.omitDefaultFooter ? [captions.thankYou] : [];
    if (footer.length > 0) payload.footerLines = footer;
  }
  if (context.on("barcode") && present(record.transactionNumber)) {
    payload.barcode = context.isProvisionalWithoutLegalNumber() ? displayNumber(record.transactionNumber) : record.transactionNumber;
  }
  Object.assign(payload, partyFields(context));
  if (context.on("foreignTotal")) {
    if (liraPriced) {
      payload.totalLbp = format.formatPrimary(n(record.totalUsd));
      payload.totalLbpLabel = captions.totalUsd;
    } else if (n(record.totalLbp) !== 0) {
      payload.totalLbp = format.formatSecondary(n(record.totalLbp));
    }
  }
  if (context.on("exchangeRate") && context.rate !== 0) {
    const rate = format.formatNumber ? format.formatNumber(context.rate) : String(context.rate);
    payload.exchangeRate = fillEvery(captions.exchangeRate || BUILT_IN_LABELS.exchangeRate, "rate", rate);
  }
  if (record.isReturn) payload.isReturn = true;
  if (present(record.voidOfTransactionNumber)) {
    payload.isReturn = true;
    payload.returnLabel = fillFirst(captions.voidOf, "number", record.voidOfTransactionNumber);
  }
  const orderType = orderTypeText(context);
  if (orderType !== undefined) payload.orderType = orderType;
  if (context.on("deliveryAddress") && present(record.deliveryAddress)) payload.deliveryAddress = record.deliveryAddress;
  const fee = liraPriced ? n(record.deliveryFeeLbp) : n(record.deliveryFeeUsd);
  if (context.on("deliveryFee") && fee > 0) payload.deliveryFee = context.saleAmount(record.deliveryFeeUsd ?? 0, record.deliveryFeeLbp);
  if (context.on("loyalty")) {
    if (n(record.loyaltyPointsEarned) > 0) payload.loyaltyPointsEarned = `+${n(record.loyaltyPointsEarned)}`;
    if (record.loyaltyPointsBalance != null) payload.loyaltyPointsBalance = String(record.loyaltyPointsBalance);
    if (present(record.loyaltyTier)) payload.loyaltyTier = record.loyaltyTier;
  }
  const hidden = hiddenSections(context);
  if (hidden.length > 0) payload.hiddenSections = hidden;
  return payload;
}

function partyFields(context: ReceiptContext): Partial<ReceiptPayload> {
  const { record } = context;
  const fields: Partial<ReceiptPayload> = {};
  if (context.on("register") && present(record.registerName)) fields.registerName = record.registerName;
  if (context.on("customer")) {
    if (present(record.customerName)) fields.customerName = record.customerName;
    if (present(record.customerPhone)) fields.customerPhone = formatPhoneForDisplay(record.customerPhone);
  }
  if (present(record.customerEmail)) fields.customerEmail = record.customerEmail;
  if (present(record.customerTaxId)) fields.customerTaxId = record.customerTaxId;
  if (present(record.customerAddress)) fields.customerAddress = record.customerAddress;
  return fields;
}

function orderTypeText(context: ReceiptContext): string | undefined {
  const { record, labels } = context;
  if (!context.on("orderType")) return undefined;
  const app = record.deliveryApp;
  if (app?.name) {
    return present(app.orderNumber) ? fillEvery(fillEvery(labels.appOrder, "app", app.name), "number", app.orderNumber) : app.name;
  }
  return record.orderType ? labels.orderTypes?.[record.orderType] : undefined;
}

// ---- the unpaid bill ----

function billRecord(order: BillRecord, now: Date): ReceiptRecord {
  const liraOrder = order.priceCurrency === "LBP";
  const items: ReceiptRecordItem[] = (order.items ?? []).map((line) => {
    const item: ReceiptRecordItem = {
      productName: line.productName,
      sku: line.variantSku ?? null,
      quantity: line.quantity,
      unitPriceUsd: line.unitPriceUsd,
      lineTotalUsd: valueToNumber(multiplyValues(orZero(line.unitPriceUsd), orZero(line.quantity))),
      uomAbbreviation: line.uomAbbreviation ?? null,
      variantAttributes: line.variantAttributes ?? null,
      bundleGroupId: line.bundleGroupId ?? null,
      bundleName: line.bundleName ?? null,
    };
    if (liraOrder && amount(line.unitPriceLbp) !== null) {
      item.unitPriceLbp = line.unitPriceLbp;
      item.lineTotalLbp = valueToNumber(
        subtractValues(multiplyValues(orZero(line.unitPriceLbp), orZero(line.quantity)), orZero(line.discountAmountLbp)),
      );
      item.discountAmountLbp = n(line.discountAmountLbp);
      item.discountAmount = n(line.discountAmount);
    }
    return item;
  });
  const record: ReceiptRecord = {
    transactionNumber: "",
    date: now.toISOString(),
    cashierName: "",
    items,
    subtotalUsd: order.subtotalUsd,
    discountTotalUsd: order.discountTotalUsd ?? 0,
    taxUsd: 0,
    totalUsd: order.totalUsd,
    totalLbp: order.totalLbp,
    exchangeRate: order.exchangeRate,
    deliveryFeeUsd: order.deliveryFeeUsd,
    paymentMethod: "",
    isReturn: false,
    orderType: order.orderType,
  };
  if (liraOrder) {
    Object.assign(record, {
      priceCurrency: "LBP",
      discountTotalLbp: order.discountTotalLbp,
      deliveryFeeLbp: order.deliveryFeeLbp,
      taxLbp: 0,
    });
  }
  return record;
}

/** The unpaid bill of an open order: the lines and totals, no payment and no thank-you line. */
export function buildBillPayload(
  order: BillRecord,
  formatters: ReceiptFormatters | null,
  businessName: string,
  template: ReceiptTemplate | null,
  labels: ReceiptLabels | null,
  now: Date = new Date(),
): ReceiptPayload {
  const record = { ...billRecord(order, now), businessName };
  const payload = buildReceiptPayload(record, template, formatters, labels, { omitPayments: true, omitDefaultFooter: true });
  if (present(order.tableName)) payload.headerLines.push(order.tableName);
  if (present(order.notice)) payload.headerLines.push(order.notice);
  return payload;
}

// ---- the template the till lays the receipt out with ----

export function buildTemplateConfig(
  template: ReceiptTemplate | null,
  businessName: string | null,
  logoKey: string | null,
  /** The origin stored images are served from, without a trailing slash. */
  mediaBase: string,
): ReceiptTemplateConfig {
  return {
    showBarcode: template?.showBarcode ?? false,
    showTaxBreakdown: template?.showTaxBreakdown ?? true,
    paperWidth: template?.paperWidth || "80mm",
    businessName: businessName ?? "",
    showLogo: template?.showLogo ?? true,
    logoSize: template?.logoSize || "small",
    logoUrl: mediaAddress(mediaBase, logoKey) || null,
    headerLines: [],
    footerLines: [],
  };
}
