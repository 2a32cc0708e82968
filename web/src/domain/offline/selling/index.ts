// The offline sale, drawer movements offline and the kitchen fire offline:
// what the offline link, the selling screens and the outbox use of them.
import { recordDrawerEventOffline } from "./drawer";
import { fireOffline } from "./kitchen";
import { ringOfflineSale } from "./sale";

export { ringOfflineSale, type OfflinePaymentInput, type OfflineSaleAnswer, type OfflineSaleOptions } from "./sale";
export { printFireTicket, type PrintKitchenTicket } from "./fire-ticket";
export { recordDrawerEventOffline, type DrawerEventInput, type DrawerEventQueued, type DrawerFacts } from "./drawer";
export {
  fireOffline,
  undoOfflineFire,
  nextKitchenLocalNumber,
  kitchenCounterKey,
  type FiredItem,
  type FiredModifier,
  type KitchenFireAnswer,
} from "./kitchen";

/** The selling operations as the offline link takes them. */
export const linkSelling = { ringOfflineSale, recordDrawerEventOffline, fireOffline };
