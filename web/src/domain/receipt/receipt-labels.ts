// The captions of one receipt, in the receipt's language. Placeholders stay
// literal through translation ("{{rate}}" is handed to the dictionary as its
// own text) so the builder fills them once it knows the values; only the
// thank-you line is filled at once, with the business's name.
import type { ModifierKind } from "./receipt-record";

export interface ReceiptLabels {
  order: string;
  orderTypes?: Record<string, string>;
  paymentMethods?: Record<string, string>;
  subtotal: string;
  discount: string;
  tax: string;
  taxWithRate: string;
  exchangeRate: string;
  total: string;
  itemCount: string;
  lineCount: string;
  rounding: string;
  setPriceEach: string;
  kindWords: Record<ModifierKind, string>;
  taxIncluded: string;
  thankYou: string;
  taxId: string;
  change: string;
  register: string;
  cashier: string;
  customer: string;
  payment: string;
  tendered: string;
  totalLbp: string;
  totalUsd: string;
  deliveryFee: string;
  return: string;
  voidOf: string;
  appOrder: string;
  appAccount: string;
  invoiceNumber: string;
  creditNoteNumber: string;
  creditsInvoice: string;
  provisionalReceipt: string;
  provisionalNote: string;
  testDocument: string;
  provisionalReference: string;
  invoiceDate: string;
  saleDate: string;
  serials: string;
  warrantyUntil: string;
}

/** The built-in English captions, for a receipt built without a translated set. */
export const BUILT_IN_LABELS: ReceiptLabels = {
  order: "Order",
  subtotal: "Subtotal",
  discount: "Discount",
  tax: "Tax",
  taxWithRate: "{{label}} ({{rate}}%)",
  exchangeRate: "1 USD = {{rate}} LBP",
  total: "Total",
  itemCount: "Number of items: {{n}}",
  lineCount: "Number of products: {{n}}",
  rounding: "Rounding",
  setPriceEach: "Set to {{price}} each",
  kindWords: { add: "Add", no: "No", less: "Less", extra: "Extra" },
  taxIncluded: "",
  thankYou: "",
  taxId: "Tax ID",
  change: "Change",
  register: "Register",
  cashier: "Cashier",
  customer: "Customer",
  payment: "Payment",
  tendered: "Tendered",
  totalLbp: "Total (LBP)",
  totalUsd: "Total (USD)",
  deliveryFee: "Delivery Fee",
  return: "RETURN",
  voidOf: "VOID of {{number}}",
  appOrder: "{{app}} #{{number}}",
  appAccount: "On {{app}}'s account",
  invoiceNumber: "Invoice No.",
  creditNoteNumber: "Credit note No.",
  creditsInvoice: "Credits invoice {{number}}",
  provisionalReceipt: "Provisional receipt",
  provisionalNote: "The invoice number is issued when this till reconnects.",
  testDocument: "TEST — not a tax invoice",
  provisionalReference: "Provisional ref {{number}}",
  invoiceDate: "Invoice date: {{date}}",
  saleDate: "Sale date: {{date}}",
  serials: "S/N: {{serials}}",
  warrantyUntil: "Warranty until {{date}}",
};

/** A dictionary lookup in the receipt's language (namespace "pos"). */
export type Translate = (key: string, values?: Record<string, string>) => string;

const ORDER_TYPE_KEYS: Record<string, string> = {
  dine_in: "orderType.dineIn",
  takeaway: "orderType.takeaway",
  delivery: "orderType.delivery",
  drive_thru: "orderType.driveThru",
  pickup: "orderType.pickup",
  online_order: "orderType.onlineOrder",
};

const kept = (name: string) => `{{${name}}}`;

/** The captions from the dictionary, placeholders kept for the builder. */
export function translatedLabels(t: Translate, businessName: string): ReceiptLabels {
  return {
    order: t("receipt.orderNumber"),
    orderTypes: Object.fromEntries(Object.entries(ORDER_TYPE_KEYS).map(([type, key]) => [type, t(key)])),
    paymentMethods: { cash: t("payment.cash"), card: t("payment.card"), cod: t("payment.cod") },
    subtotal: t("receipt.subtotal"),
    discount: t("receipt.discount"),
    tax: t("receipt.tax"),
    taxWithRate: t("receipt.taxWithRate", { label: kept("label"), rate: kept("rate") }),
    exchangeRate: t("receipt.rate", { rate: kept("rate") }),
    total: t("receipt.total"),
    itemCount: t("receipt.labels.itemCountLine", { n: kept("n") }),
    lineCount: t("receipt.labels.lineCountLine", { n: kept("n") }),
    rounding: t("receipt.rounding"),
    setPriceEach: t("receipt.labels.setPriceEach", { price: kept("price") }),
    kindWords: {
      add: t("modifiers.kinds.add"),
      no: t("modifiers.kinds.no"),
      less: t("modifiers.kinds.less"),
      extra: t("modifiers.kinds.extra"),
    },
    taxIncluded: t("receipt.taxIncluded", { label: kept("label") }),
    thankYou: t("receipt.thankYou", { businessName }),
    taxId: t("receipt.labels.taxId"),
    change: t("receipt.change"),
    register: t("receipt.register"),
    cashier: t("receipt.cashier"),
    customer: t("receipt.customer"),
    payment: t("receipt.payment"),
    tendered: t("receipt.tendered"),
    totalLbp: t("receipt.totalLbp"),
    totalUsd: t("receipt.totalUsd"),
    deliveryFee: t("delivery.deliveryFee"),
    return: t("receiptPrint.return"),
    voidOf: t("receiptPrint.voidOf", { number: kept("number") }),
    appOrder: t("deliveryApp.chipWithNumber", { app: kept("app"), number: kept("number") }),
    appAccount: t("payment.onAppAccount", { app: kept("app") }),
    invoiceNumber: t("receipt.invoiceNumber"),
    creditNoteNumber: t("receipt.creditNoteNumber"),
    creditsInvoice: t("receipt.creditsInvoice", { number: kept("number") }),
    provisionalReceipt: t("receipt.provisionalReceipt"),
    provisionalNote: t("receipt.provisionalNote"),
    testDocument: t("receipt.testDocument"),
    provisionalReference: t("receipt.provisionalReference", { number: kept("number") }),
    invoiceDate: t("receipt.invoiceDate", { date: kept("date") }),
    saleDate: t("receipt.saleDate", { date: kept("date") }),
    serials: t("receipt.labels.serials", { serials: kept("serials") }),
    warrantyUntil: t("receipt.labels.warrantyUntil", { date: kept("date") }),
  };
}
