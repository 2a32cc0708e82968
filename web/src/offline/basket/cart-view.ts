// The cart view: the local basket in the shape of the server's cart answer,
// with the totals of the till's cart arithmetic.
import type { Cart } from "../../../../contract/server";
import type { LocalCart, SaleSnapshot } from "../records";

export function cartView(basket: LocalCart, snapshot: Pick<SaleSnapshot, "priceCurrency" | "exchangeRateUsdToLbp"> | null): Cart {
  void basket;
  void snapshot;
  throw new Error("not built yet");
}
