// The refusals of the offline sale, the drawer movement and the kitchen fire,
// in the till's English. The offline link turns each into the cashier's
// language; nothing else may reword them.
export const SALE_ON_ACCOUNT =
  "An account sale needs the server to check this customer\u2019s credit. Take cash or card, or wait for the connection.";
export const LOYALTY_REDEMPTION =
  "Redeeming points needs the server to check the balance. Take the full amount, or wait for the connection.";
export const EXCHANGE_CREDIT = "An exchange credit needs the server. Wait for the connection to finish this exchange.";
export const EMPTY_BASKET = "There is nothing in this order to take payment for.";
export const DELIVERY_CONTACT = "A delivery needs the customer\u2019s name, phone number and address before it can be paid.";
export const DELIVERY_PHONE = "The till does not recognise this phone number. Type a Lebanese number, or any number with its country code.";
export const NO_RECEIPT_CONTEXT = "This till has not finished setting up offline receipts. Reconnect once to finish.";
export const NO_PRINTER_CONFIG =
  "This till has not stored its printer settings yet, so it cannot print a receipt offline. Reconnect once to finish setting up.";
export const NO_LONGER_IN_LIRA = "This order is no longer priced in lira. Close the payment screen and open it again.";
export const NO_CASH_ROUNDING =
  "This till has not stored the shop\u2019s cash rounding, so it cannot take lira offline. Take dollars, or reconnect once to finish setting up.";

export const TAX_NOT_WORKED_OUT =
  "This till cannot work out the tax of this sale from the rules it keeps offline. Reconnect once so it receives them again, or wait for the connection.";

export const NEEDS_THE_SERVER = "This needs the server, and the till is offline. It will work again when the connection is back.";
export const DRAWER_NOT_DURABLE =
  "This device cannot keep a drawer movement while the connection is down. Record it once the link is back.";
export const DRAWER_OTHER_REGISTER = "Offline, this till records drawer movements for its own register only.";
export const DRAWER_BAD_AMOUNT = "This amount cannot be recorded. Check it and try again.";
export const DRAWER_NOT_ALLOWED = "You do not have the right to move cash in or out of this drawer.";
export const DRAWER_NOT_YOURS =
  "Each person here keeps their own drawer, and this shift\u2019s drawer belongs to the person who opened it. Ask them to record this, or to close their shift so you can open yours.";

export const NOTHING_TO_FIRE = "There is nothing in this order to send to the kitchen";
export const FIRE_AFTER_PAYMENT =
  "Only dine-in and table orders go to the kitchen before payment here. Take the payment and the kitchen gets this one.";
export const KITCHEN_HAS_EVERYTHING = "The kitchen already has everything in this order";
