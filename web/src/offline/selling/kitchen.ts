// Sending an order to the kitchen while the server is out of reach: the
// basket's unfired lines are marked fired and a ticket is built with a local
// number. The fire is remembered in memory, so that a ticket that fails to
// print undoes it and the kitchen is never told of what it never saw.
import type { SaleContext } from "../sale-context";
import { storeBasketPort, type BasketKey, type BasketPort } from "./basket-port";

export type ModifierKind = "no" | "less" | "extra" | "add";
export type TicketLanguage = "en" | "ar" | "fr";

export interface FiredModifier {
  groupName: string;
  optionName: string;
  priceAdjustmentUsd: string;
  kind: ModifierKind | null;
}

/** One line as the kitchen gets it: the quantity fired now, not the line's total. */
export interface FiredItem {
  productId?: string;
  productName: string;
  quantity: number;
  modifiers?: FiredModifier[];
  specialInstructions?: string;
  category: string | null;
  categorySortOrder: number | null;
}

/** The answer of a fire, and the `kitchenTicket` of a sale that fired its lines. */
export interface KitchenFireAnswer {
  kdsOrderIds: string[];
  linesFired: number;
  firedItems: FiredItem[];
  ticketNumber: number | null;
  ticketLanguage: TicketLanguage | null;
  sentToKitchenDisplay: false;
  firedOffline: true;
  localTicketNumber: number | null;
  /** A sale's ticket only. */
  reference?: { tableName: string | null; label: string | null };
  orderType?: string | null;
  deliveryApp?: { appId: string; orderNumber: string | null } | null;
}

/** The storage key of a register's local ticket counter on a device-local day. */
export function kitchenCounterKey(businessId: string, registerId: string, date: Date): string {
  throw new Error(`not built yet: ${businessId} ${registerId} ${date.toISOString()}`);
}

/** The next local ticket number of the day; 1 when the storage fails. */
export function nextKitchenLocalNumber(businessId: string, registerId: string, date: Date): number {
  throw new Error(`not built yet: ${kitchenCounterKey(businessId, registerId, date)}`);
}

/** Fires the basket's unfired lines offline and answers the ticket. */
export async function fireOffline(
  context: SaleContext,
  now: number,
  kitchenLanguage: string | null | undefined,
  basket: BasketPort = storeBasketPort,
): Promise<KitchenFireAnswer> {
  throw new Error(`not built yet: ${context.businessId} ${now} ${kitchenLanguage} ${typeof basket}`);
}

/** Undoes the last offline fire of this business, register and cashier; whether anything changed. */
export async function undoOfflineFire(key?: BasketKey, basket: BasketPort = storeBasketPort): Promise<boolean> {
  throw new Error(`not built yet: ${key?.cashierId ?? ""} ${typeof basket}`);
}
