// The records the receipt builder reads and writes: a completed sale as the
// server's `pos.receipt` answers it (or as a sale rung offline keeps it), and
// the `print_receipt` arguments the till's reader takes. Amounts in a record
// are plain numbers in the currency named; everything the till prints
// arrives as finished text, only a line's quantity stays a number.

export interface ReceiptModifier {
  groupName?: string | null;
  optionName: string;
  kind?: ModifierKind | null;
  priceAdjustmentUsd?: number | null;
  priceAdjustmentLbp?: number | null;
}

export type ModifierKind = "add" | "no" | "less" | "extra";

export interface ReceiptRecordItem {
  productName: string;
  sku?: string | null;
  quantity: number;
  isWeighted?: boolean | null;
  uomAbbreviation?: string | null;
  unitPriceUsd: number;
  unitPriceLbp?: number | null;
  lineTotalUsd: number;
  lineTotalLbp?: number | null;
  discountAmount?: number | null;
  discountAmountLbp?: number | null;
  discountType?: string | null;
  variantAttributes?: Record<string, string> | null;
  variantId?: string | null;
  modifiers?: ReceiptModifier[] | null;
  note?: string | null;
  serials?: string[] | null;
  warrantyUntil?: string | null;
  bundleGroupId?: string | null;
  bundleName?: string | null;
}

export interface ReceiptPaymentLeg {
  method: string;
  currency?: string | null;
  amountUsd?: number | null;
  amountNative?: number | null;
  tenderedNative?: number | null;
  amountTendered?: number | null;
  changeNative?: number | null;
  changeCurrency?: string | null;
  changeGiven?: number | null;
}

export interface CurrencySnapshot {
  primary?: string | null;
  secondary?: string | null;
  primaryLocale?: string | null;
  primaryDecimals?: number | null;
  secondaryDecimals?: number | null;
}

export interface LegalNumber {
  kind: string;
  number: string;
  creditsInvoice?: string | null;
  issuedAt?: string | null;
}

/** The record of one sale, as the builder reads it; whatever else it carries is not used. */
export interface ReceiptRecord {
  transactionNumber: string;
  provisional?: boolean | null;
  provisionalReference?: string | null;
  legalNumber?: LegalNumber | null;
  cartId?: string | null;
  ticketNumber?: string | number | null;
  date: string;
  cashierName?: string | null;
  registerName?: string | null;
  items: ReceiptRecordItem[];
  subtotalUsd?: number | null;
  discountTotalUsd?: number | null;
  discountTotalLbp?: number | null;
  taxUsd?: number | null;
  taxLbp?: number | null;
  totalUsd: number;
  totalLbp?: number | null;
  deliveryFeeUsd?: number | null;
  deliveryFeeLbp?: number | null;
  deliveryFreeOverUsd?: number | null;
  deliveryFreeOverLbp?: number | null;
  roundingUsd?: number | null;
  exchangeRate?: number | null;
  priceCurrency?: string | null;
  taxInclusive?: boolean | null;
  vatRegistered?: boolean | null;
  taxLabel?: string | null;
  taxRatePercent?: string | null;
  currencySnapshot?: CurrencySnapshot | null;
  paymentMethod?: string | null;
  amountTendered?: number | null;
  changeGiven?: number | null;
  paymentSplits?: ReceiptPaymentLeg[] | null;
  paymentLabels?: Record<string, string> | null;
  isReturn?: boolean | null;
  voidOfTransactionNumber?: string | null;
  type?: string | null;
  status?: string | null;
  customerId?: string | null;
  orderType?: string | null;
  deliveryApp?: { name: string; orderNumber?: string | null } | null;
  deliveryAddress?: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  customerEmail?: string | null;
  customerTaxId?: string | null;
  customerAddress?: string | null;
  businessAddressLines?: string[] | null;
  businessPhone?: string | null;
  businessEmail?: string | null;
  businessTaxId?: string | null;
  businessName?: string | null;
  logoUrl?: string | null;
  testDocument?: boolean | null;
  loyaltyPointsEarned?: number | null;
  loyaltyPointsBalance?: number | null;
  loyaltyTier?: string | null;
  language?: string | null;
  templateSnapshot?: Partial<ReceiptTemplate> | null;
}

export interface ReceiptSection {
  key: string;
  enabled: boolean;
}

/** The business's receipt template (`pos.receiptTemplate.get`). */
export interface ReceiptTemplate {
  name?: string | null;
  headerLines?: string[] | null;
  footerLines?: string[] | null;
  logoSize?: "small" | "medium" | "large" | null;
  cashierDisplay?: "hidden" | "name" | null;
  paperWidth?: "58mm" | "80mm" | null;
  sections?: ReceiptSection[] | null;
  showLogo?: boolean | null;
  showBusinessAddress?: boolean | null;
  showBusinessPhone?: boolean | null;
  showBusinessEmail?: boolean | null;
  showTaxId?: boolean | null;
  showBarcode?: boolean | null;
  showTaxBreakdown?: boolean | null;
}

export interface ReceiptItemPayload {
  name: string;
  quantity: number;
  price: string;
  total: string;
  secondaryTotal?: string;
  sku?: string;
  variant?: string;
  discount?: string;
  discountType?: string;
  note?: string;
  modifiers?: string[];
  serials?: string[];
}

export interface PaymentPayload {
  method: string;
  amount: string;
  tendered?: string;
  change?: string;
}

/** What `print_receipt` reads under `receipt`: every amount already written out. */
export interface ReceiptPayload {
  transactionNumber: string;
  orderNumber?: string;
  legalNumber?: string;
  legalNumberNote?: string;
  legalNumberDates?: string[];
  date: string;
  cashierName: string;
  items: ReceiptItemPayload[];
  subtotal: string;
  discount?: string;
  tax?: string;
  total: string;
  payments: PaymentPayload[];
  change?: string;
  headerLines: string[];
  footerLines?: string[];
  barcode?: string;
  subtotalLabel: string;
  discountLabel: string;
  taxLabel: string;
  itemCountLabel: string;
  lineCountLabel: string;
  taxIdLabel: string;
  totalLabel: string;
  changeLabel: string;
  registerName?: string;
  customerName?: string;
  customerPhone?: string;
  customerEmail?: string;
  customerTaxId?: string;
  customerAddress?: string;
  totalLbp?: string;
  exchangeRate?: string;
  hiddenSections?: string[];
  isReturn?: boolean;
  orderType?: string;
  deliveryAddress?: string;
  deliveryFee?: string;
  rounding?: string;
  roundingLabel?: string;
  loyaltyPointsEarned?: string;
  loyaltyPointsBalance?: string;
  loyaltyTier?: string;
  orderLabel: string;
  registerLabel: string;
  cashierLabel: string;
  customerLabel: string;
  paymentLabel: string;
  tenderedLabel: string;
  totalLbpLabel: string;
  deliveryFeeLabel: string;
  returnLabel: string;
}

/** What `print_receipt` reads under `template`. */
export interface ReceiptTemplateConfig {
  showBarcode: boolean;
  showTaxBreakdown: boolean;
  paperWidth: string;
  businessName: string;
  showLogo: boolean;
  logoSize: string;
  logoUrl: string | null;
  headerLines: string[];
  footerLines: string[];
}

/** A line of an open order, as its bill prints it. */
export interface BillLine {
  productName: string;
  variantSku?: string | null;
  quantity: number;
  unitPriceUsd: number;
  unitPriceLbp?: number | null;
  discountAmount?: number | null;
  discountAmountLbp?: number | null;
  uomAbbreviation?: string | null;
  variantAttributes?: Record<string, string> | null;
  bundleGroupId?: string | null;
  bundleName?: string | null;
}

/** An open order whose unpaid bill is printed. */
export interface BillRecord {
  language?: string | null;
  items: BillLine[];
  subtotalUsd: number;
  discountTotalUsd?: number | null;
  totalUsd: number;
  totalLbp?: number | null;
  exchangeRate?: number | null;
  deliveryFeeUsd?: number | null;
  priceCurrency?: string | null;
  discountTotalLbp?: number | null;
  deliveryFeeLbp?: number | null;
  orderType?: string | null;
  tableName?: string | null;
  notice?: string | null;
}
