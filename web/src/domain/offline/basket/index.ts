// The local basket, parked orders, held copies and the hand-back: what the
// offline link and the selling screens use of them.
export * from "./types";
export { basketFingerprint } from "./fingerprint";
export { hasUnsentBasket, hasParkedOrders, pendingHandBacks, handBackDue } from "./flags";
export {
  getOrNewBasket,
  saveEditedBasket,
  startFreshBasket,
  refreshUnsentFlag,
  deleteBasket,
  mirrorServerCart,
  basketFromServerCart,
  keepServerTicketNumber,
  adoptionInput,
  paymentHandBack,
  markPaymentSent,
  paymentInDoubt,
  dropPaidBasket,
  afterAdoption,
} from "./basket";
export { cartView, orderListEntry, type CartView } from "./cart-view";
export { LOCAL_CART_PROCEDURES, isLocalCartPath, runLocalCartProcedure, type LocalCartPath } from "./procedures";
export {
  PARKED_LIMIT,
  parkedOrders,
  reconcileParked,
  parkBasket,
  recallParked,
  discardParked,
  listOpenLocal,
  listHeldLocal,
} from "./parking";
export {
  HELD_CONFIRM_MS,
  heldAvailability,
  keepHeldCopy,
  dropHeldCopy,
  refreshHeldCopies,
  heldCopiesForLists,
  recallHeldCopy,
} from "./held-copies";
export { noteSuperseded, handBackCandidates, handBackPending } from "./hand-back";
