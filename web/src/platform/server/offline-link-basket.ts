// The local basket as the offline link takes it: the link's port, answered by
// the basket's operations in domain/offline/basket.
import type { OfflineLinkBasket } from "./offline-link";
import type { LocalCart } from "../../domain/offline/records";
import { currentSaleSnapshot } from "../../domain/offline/sale-snapshot";
import {
  adoptionInput,
  afterAdoption,
  deleteBasket,
  dropPaidBasket,
  getOrNewBasket,
  keepServerTicketNumber,
  markPaymentSent,
  mirrorServerCart,
  paymentHandBack,
  paymentInDoubt,
  refreshUnsentFlag,
} from "../../domain/offline/basket/basket";
import { cartView } from "../../domain/offline/basket/cart-view";
import { handBackDue, setParkedOrders } from "../../domain/offline/basket/flags";
import { handBackPending } from "../../domain/offline/basket/hand-back";
import { dropHeldCopy, heldCopiesForLists, keepHeldCopy, recallHeldCopy, refreshHeldCopies } from "../../domain/offline/basket/held-copies";
import { discardParked, listHeldLocal, listOpenLocal, parkBasket, parkedOrders, recallParked } from "../../domain/offline/basket/parking";
import { isLocalCartPath, runLocalCartProcedure } from "../../domain/offline/basket/procedures";
import type { HeldCopyAnswer } from "../../domain/offline/basket/types";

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
  markPaymentSent: (call, clientRequestId) => markPaymentSent(call, clientRequestId),
  paymentInDoubt: (call) => paymentInDoubt(call),
  dropPaidBasket: (call, clientRequestId) => dropPaidBasket(call, clientRequestId),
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
