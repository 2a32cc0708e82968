// What a shift's figures need of one sale, kept with the sale when it is made
// (paid here or replayed from a till's outbox): its total, discount and
// delivery fee, the VAT it holds, its lines, who rang it and for whom, its order type, the
// rate it was rung at, the credit taken off it and its tender.
import type { Cart, OrderType } from "../../../contract/server.js";
import { toCents } from "./money.js";
import type { SaleTender } from "./sale-tender.js";

export interface SaleFacts {
  transactionNumber: string;
  at: Date;
  cashierId: string;
  customerId: string | null;
  orderType: OrderType | null;
  /** Lira per dollar. */
  rate: number;
  /** What was rung, with the shop's cash rounding. */
  totalCents: number;
  roundingCents: number;
  discountCents: number;
  /** The VAT in its lines, included in their prices. */
  taxCents: number;
  deliveryFeeCents: number;
  /** Exchange and loyalty credit taken off the total. */
  creditCents: number;
  lines: { productId: string; productName: string; variantSku: string; quantity: number; totalCents: number }[];
  tender: SaleTender;
}

export interface SaleIdentity {
  transactionNumber: string;
  at: Date;
  cashierId: string;
  customerId: string | null;
  creditCents: number;
  roundingCents: number;
  /** Added to the cart's own total: a replayed basket's fee, which the cart does not hold. */
  extraFeeCents?: number;
}

export function saleFacts(record: Cart, sale: SaleIdentity, tender: SaleTender, taxCents: number): SaleFacts {
  const extra = sale.extraFeeCents ?? 0;
  return {
    transactionNumber: sale.transactionNumber,
    at: sale.at,
    cashierId: sale.cashierId,
    customerId: sale.customerId,
    orderType: record.orderType,
    rate: record.exchangeRateUsdToLbp,
    totalCents: toCents(record.totalUsd) + extra + sale.roundingCents,
    roundingCents: sale.roundingCents,
    discountCents: toCents(record.discountTotalUsd),
    taxCents,
    deliveryFeeCents: toCents(record.deliveryFeeUsd) + extra,
    creditCents: sale.creditCents,
    lines: record.items.map((item) => ({
      productId: item.productId,
      productName: item.productName,
      variantSku: item.variantSku,
      quantity: item.quantity,
      totalCents: Math.round(toCents(item.unitPriceUsd) * item.quantity) - toCents(item.discountAmount),
    })),
    tender,
  };
}
