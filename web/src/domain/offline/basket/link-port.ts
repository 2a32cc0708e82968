// The local basket as the offline link takes it: its port, answered by this
// module's operations.
import type { OfflineLinkBasket } from "../../../platform/server/offline-link";
import type { LocalCart } from "../records";
import { currentSaleSnapshot } from "../sale-snapshot";
import {
  adoptionInput,
  afterAdoption,
  deleteBasket,
  getOrNewBasket,
  keepServerTicketNumber,
  mirrorServerCart,
  paymentHandBack,
  refreshUnsentFlag,
} from "./basket";
import { cartView } from "./cart-view";
import { handBackDue, setParkedOrders } from "./flags";
import { handBackPending } from "./hand-back";
import { dropHeldCopy, heldCopiesForLists, keepHeldCopy, recallHeldCopy, refreshHeldCopies } from "./held-copies";
import { discardParked, listHeldLocal, listOpenLocal, parkBasket, parkedOrders, recallParked } from "./parking";
import { isLocalCartPath, runLocalCartProcedure } from "./procedures";
import type { HeldCopyAnswer } from "./types";

// The link hands back the baskets this module gave it.
const asLocalCart = (basket: unknown) => basket as LocalCart;

export const linkBasket: OfflineLinkBasket = {
  unsentBasket: (call) => refreshUnsentFlag(call),
  async parkedHere(call) {
    const parked = (await parkedOrders(call)).length > 0;
    setParkedOrders(parked);
    return parked;
  },
  async parkedOrder(call, cartId) {
    return (await parkedOrders(call)).find((order) => order.cart.cartId === cartId)?.cart ?? null;
  },
  handBackIsPending: handBackDue,
  handBackPending: (call, retire) => handBackPending(call, retire),
  current: (call) => getOrNewBasket(call),
  deleteBasket: (call) => deleteBasket(call),
  mirrorServerCart: (call, cart) => mirrorServerCart(call, cart),
  keepServerTicketNumber: (call, ticketNumber) => keepServerTicketNumber(call, ticketNumber),
  paymentHandBack: (call) => paymentHandBack(call),
  adoptionInput: (basket) => ({ ...adoptionInput(asLocalCart(basket)) }),
  afterAdoption: (call, handedBack, serverCart) => afterAdoption(call, asLocalCart(handedBack), serverCart),
  async runLocalCartProcedure(path, input, context) {
    if (!isLocalCartPath(path)) throw new Error(`${path} is not answered from the local basket`);
    return runLocalCartProcedure(path, input, context);
  },
  async cartView(call) {
    return cartView(await getOrNewBasket(call), await currentSaleSnapshot(call.businessId));
  },
  parkBasket: (call, cashierName, options) => parkBasket(call, cashierName, options),
  recallParked: (call, cashierName, cartId, mode) => recallParked(call, cashierName, cartId, mode),
  discardParked: (call, cartId) => discardParked(call, cartId),
  listOpenLocal: (call, cashierName, includeCurrent) => listOpenLocal(call, cashierName, includeCurrent),
  listHeldLocal: (call) => listHeldLocal(call),
  keepHeldCopy: (call, cashierName, answer) => keepHeldCopy(call, cashierName, answer as HeldCopyAnswer),
  dropHeldCopy: (call, cartId) => dropHeldCopy(call, cartId),
  refreshHeldCopies: (call, list, askedAt) => refreshHeldCopies(call, Array.isArray(list) ? list : [], askedAt),
  heldCopiesForLists: (call) => heldCopiesForLists(call),
  // A held copy never drops the order on screen: asked to replace it, the till parks it.
  recallHeldCopy: (call, cashierName, cartId, mode) => recallHeldCopy(call, cashierName, cartId, mode === "replace" ? "park" : mode),
};
