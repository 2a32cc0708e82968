// The currency the cart's lines are shown in (and the line prices this till
// prints): the cart's own, or the other one when lira features are offered.
// Kept on the device as a persisted store that the printing reads too.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import type { CartItem } from "../../../../contract/server";
import { neverThrowingStorage, safeLocalStorage } from "../../domain/lib/storage";
import { lineAmountShown, lineFigures, type LineCurrency } from "../../domain/till-core";
import { type Currency } from "../../../../contract/rules/currency";

export const LINE_CURRENCY_KEY = "pos:sale:till-line-currency";

interface LineCurrencyState {
  line: LineCurrency;
  setLine(line: LineCurrency): void;
}

export const useLineCurrency = create<LineCurrencyState>()(
  persist((set) => ({ line: "primary", setLine: (line) => set({ line }) }), {
    name: LINE_CURRENCY_KEY,
    storage: createJSONStorage(() => neverThrowingStorage(safeLocalStorage)),
    partialize: (state) => ({ line: state.line }),
    merge: (kept, current) => ({
      ...current,
      line: (kept as { line?: unknown } | undefined)?.line === "secondary" ? "secondary" : "primary",
    }),
  }),
);

export interface ShownLine {
  unit: string;
  gross: string;
  total: string;
  discounted: boolean;
  currency: Currency;
  /** Whether these are the cart's own figures, which a discount is typed against. */
  own: boolean;
}

/** A line's unit price, gross and total in the line currency; `rate` is the cart's lira per dollar. */
export function shownLine(item: CartItem, liraPriced: boolean, line: LineCurrency, rate: number): ShownLine {
  if (line === "primary" || !(rate > 0)) {
    const figures = lineFigures(item, liraPriced);
    return { ...figures, unit: String(liraPriced ? (item.unitPriceLbp ?? "0") : item.unitPriceUsd), own: true };
  }
  const dollars = lineFigures(item, false);
  if (liraPriced) return { ...dollars, unit: String(item.unitPriceUsd), own: false };
  const lira = (usd: string) => lineAmountShown({ usd }, false, "secondary", rate).amount;
  return {
    unit: lira(String(item.unitPriceUsd)),
    gross: lira(dollars.gross),
    total: lira(dollars.total),
    discounted: dollars.discounted,
    currency: "LBP",
    own: false,
  };
}
