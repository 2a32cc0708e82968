// Pricing the basket's lines on the till, by the till's line pricing rules:
// the basket's currency and rate, the pricing book of the snapshot, packs
// and options, each line at its whole quantity.
import { type BasketPricing, priceLine, utcDay } from "../../till-core/pricing";
import type { LocalCart, LocalCartLine, SaleSnapshot } from "../records";
import type { SaleContext } from "../sale-context";
import { amountOr, pricingBookOf, shelfPriceUsd, variantOf } from "./snapshot-facts";

/** The basket's currency and rate: its own once it has them, else the snapshot's. */
export function basketPricing(basket: LocalCart, snapshot: SaleSnapshot): BasketPricing {
  const snapshotRate = amountOr(snapshot.exchangeRateUsdToLbp, 0);
  return { currency: basket.priceCurrency === "LBP" ? "LBP" : "USD", rate: basket.exchangeRateUsdToLbp ?? snapshotRate };
}

/** The basket with the snapshot's currency and rate, when it is about to get its first line. */
export function withSnapshotRate(basket: LocalCart, snapshot: SaleSnapshot): LocalCart {
  const rate = amountOr(snapshot.exchangeRateUsdToLbp, 0);
  const next = { ...basket };
  if (basket.lines.length === 0) {
    if (snapshot.priceCurrency === "LBP" && rate > 0) next.priceCurrency = "LBP";
    else delete next.priceCurrency;
    next.exchangeRateUsdToLbp = rate > 0 ? rate : null;
  } else if (next.exchangeRateUsdToLbp === null && rate > 0) next.exchangeRateUsdToLbp = rate;
  return next;
}

export interface PricedFacts {
  /** For a new pack line: the pack's own facts; a line being re-priced keeps its unit price as the pack's. */
  pack: { unitsPerPack: number; sellPriceUsd: number | null } | null;
  isNew: boolean;
}

/** The line's unit prices at its whole quantity for the basket's customer; a line whose variant the till lost keeps its prices. */
export function pricedLine(
  line: LocalCartLine,
  basket: LocalCart,
  context: SaleContext,
  facts: PricedFacts,
  now = Date.now(),
): LocalCartLine {
  const found = variantOf(context, line.variantId);
  if (!found) return line;
  const lira = basket.priceCurrency === "LBP";
  const pack = facts.isNew
    ? facts.pack
    : line.packConfigId
      ? { unitsPerPack: line.packUnitsPerPack ?? 1, sellPriceUsd: line.unitPriceUsd }
      : null;
  const price = priceLine(
    {
      pack,
      quantity: line.quantity,
      options: line.modifiers,
      query: {
        variantId: line.variantId,
        productId: line.productId,
        quantity: line.quantity,
        asOf: utcDay(now),
        fallbackUsd: shelfPriceUsd(found),
        customerId: basket.customerId,
      },
      variantPriceLbp: amountOr(found.variant.priceLbp, null),
    },
    pricingBookOf(context.snapshot),
    basketPricing(basket, context.snapshot),
    lira && !facts.isNew && line.packConfigId ? line.unitPriceLbp : null,
  );
  return { ...line, unitPriceUsd: price.usd, unitPriceLbp: price.lbp };
}

/** Every line re-priced, as for a new customer. */
export function repriceAll(basket: LocalCart, context: SaleContext): LocalCart {
  return { ...basket, lines: basket.lines.map((line) => pricedLine(line, basket, context, { pack: null, isNew: false })) };
}
