// The refusals of the local basket, parking and held copies, as English
// sentences: a refusal is an error with one of these as its message, and the
// offline link shows it in the cashier's language.

export const NOT_IN_OFFLINE_CATALOGUE = "This product is not in the offline catalogue yet";
export const expiredStockRefusal = (productName: string, date: string) =>
  `${productName}: every pack in stock is past its expiry date (${date}). This shop does not sell expired stock.`;
export const optionNotOffered = (optionId: string) => `Modifier option ${optionId} is not offered by this product`;
export const PACK_NOT_OFFERED = "That pack is not one this product is sold in.";
export const QUANTITY_NOT_POSITIVE = "A quantity is a number above zero.";
export const FIRED_TAKE_BACK =
  "The kitchen already has this. Taking it back needs a supervisor, which needs the connection. Leave it on the order, or wait for the link.";
export const DELIVERY_APP_UNKNOWN =
  "This delivery app is not on this till yet. Ring the order once the connection is back, or without the app.";
export const APP_ORDER_NUMBER_INVALID = "That is not an order number. Type it as the app shows it, letters and digits only.";
export const ZONE_UNKNOWN =
  "This till has not stored that delivery zone. Reconnect once so it can store the zones, or ring the order as takeaway.";
export const FEE_CHANGE =
  "Changing a delivery fee needs the server, so the change is approved and recorded. Use the zone\u2019s fee, or wait for the connection.";
export const TABLE_REFUSAL =
  "Seating a table needs the server, so the other tills see it is taken. Ring this as takeaway, or wait for the link.";
export const LABEL_TOO_LONG = "An order name is at most 80 characters.";
export const unknownOrderType = (type: string) => `Unknown order type: ${type}`;
export const PARTY_SIZE = "A party size is a whole number from 1 to 99.";

export const NOTHING_TO_HOLD = "There is nothing to hold \u2014 the order is empty.";
export const parkedLimitRefusal = (limit: number) =>
  `This till already has ${limit} parked orders. Open or discard one before parking another.`;
export const RECALL_BUSY = "Finish or park the order on screen before recalling another one.";
export const FIRED_DISCARD =
  "The kitchen already has this order. Cancelling it needs a supervisor, which needs the connection. Keep it parked, or wait for the link.";
export const HELD_ELSEWHERE = "This order is held on another till. It can be opened here once the connection is back.";
export const HELD_ON_SERVER = "This order is held on the server. It can be opened again when the connection is back.";
