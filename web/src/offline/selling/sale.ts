// Taking payment while the server is out of reach: the local basket becomes
// a provisional sale with a number from the register's own band, its receipt
// is built from the cached receipt context, and the sale is queued in the
// outbox. The number, the outbox row and the end of the basket are written in
// one transaction: a crash leaves all of them or none.
import type { PaymentEntry } from "../../../../contract/server";
import type { ReceiptRecord } from "../../receipt/receipt-record";
import type { LocalCart } from "../records";
import type { SaleContext } from "../sale-context";
import { basketModulePort, type BasketPort } from "./basket-port";
import type { KitchenFireAnswer } from "./kitchen";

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
  [field: string]: unknown;
}

export interface OfflineSaleOptions {
  now: number;
  cashierName: string | null;
  basketPort?: BasketPort;
}

/** The payment's answer: the receipt number is the sale's id until the server books it. */
export interface OfflineSaleAnswer {
  id: string;
  transactionNumber: string;
  receipt: ReceiptRecord;
  kitchenTicket?: KitchenFireAnswer;
}

export async function ringOfflineSale(
  context: SaleContext,
  basket: LocalCart,
  input: OfflinePaymentInput,
  options: OfflineSaleOptions,
): Promise<OfflineSaleAnswer> {
  const port = options.basketPort ?? basketModulePort;
  throw new Error(`not built yet: ${context.businessId} ${basket.cartId} ${JSON.stringify(input)} ${typeof port}`);
}
