// A deal slot's choices as the cashier sees them: the sizes of one product
// share a card, in the order the deal lists them.
import type { DealOption } from "../../../../../contract/server";

export interface DealCard {
  key: string;
  productId: string;
  productName: string;
  options: DealOption[];
}

export function dealCards(options: readonly DealOption[]): DealCard[] {
  const cards: DealCard[] = [];
  const byProduct = new Map<string, DealCard>();
  for (const option of options) {
    const card = byProduct.get(option.productId);
    if (card) card.options.push(option);
    else {
      const fresh = { key: option.productId, productId: option.productId, productName: option.productName, options: [option] };
      byProduct.set(option.productId, fresh);
      cards.push(fresh);
    }
  }
  return cards;
}
