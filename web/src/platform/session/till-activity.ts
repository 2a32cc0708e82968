// Whether a sale or a payment is open at the till: the selling screen says
// so while it holds lines, and nothing else is open when it is not shown.
import { create } from "zustand";

export const useTillActivity = create<{ saleOpen: boolean }>()(() => ({ saleOpen: false }));

export const saleOrPaymentOpen = (): boolean => useTillActivity.getState().saleOpen;
