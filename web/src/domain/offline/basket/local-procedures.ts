// The names of the cart procedures the till answers from its local basket,
// apart from the procedures themselves, so that the offline link can tell
// them without loading the basket's code.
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
