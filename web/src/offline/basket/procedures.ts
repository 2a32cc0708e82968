// The cart procedures the till answers from its local basket while the
// server is out of reach (or the basket is unsent): each checks its input
// against the cached catalogue and settings, changes the basket, saves it
// before it answers, and answers the basket's cart view.
import type { Cart } from "../../../../contract/server";
import type { SaleContext } from "../sale-context";

/** The cart procedures answered from the local basket. */
export const LOCAL_CART_PROCEDURES = [
  "pos.cart.get",
  "pos.cart.addItem",
  "pos.cart.updateItem",
  "pos.cart.setItemNote",
  "pos.cart.removeItem",
  "pos.cart.removeItems",
  "pos.cart.clear",
  "pos.cart.setCustomer",
  "pos.cart.setDeliveryApp",
  "pos.cart.setDeliveryFee",
  "pos.cart.clearDeliveryFee",
  "pos.cart.setIdentity",
] as const;

export type LocalCartPath = (typeof LOCAL_CART_PROCEDURES)[number];

export function isLocalCartPath(path: string): path is LocalCartPath {
  return (LOCAL_CART_PROCEDURES as readonly string[]).includes(path);
}

/** Runs one cart procedure on the till; a refusal is an error whose message is its sentence. */
export async function runLocalCartProcedure(path: LocalCartPath, input: unknown, saleContext: SaleContext): Promise<Cart> {
  void path;
  void input;
  void saleContext;
  throw new Error("not built yet");
}
