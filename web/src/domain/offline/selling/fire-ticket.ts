// A fire answered on the till reaches the kitchen only on paper: its ticket
// goes to this till's kitchen printer, and a ticket that did not print undoes
// the fire, so the cart never counts the kitchen as told of what it never
// saw. A fire the server answered stands whatever the paper does, since the
// server has recorded it, and so does a paid sale's ticket: the sale took
// its basket with it, so there is no fire left to undo.
import type { KitchenTicketPayload } from "../../lib/print-records";
import { undoOfflineFire, type KitchenFireAnswer } from "./kitchen";

/** The print hook's kitchen print: whether the ticket printed. */
export type PrintKitchenTicket = (ticket: KitchenTicketPayload) => Promise<boolean>;

/** Prints the ticket of a fire; whether it printed. A local fire whose ticket failed is undone. */
export async function printFireTicket(
  answer: Pick<KitchenFireAnswer, "firedOffline"> | { firedOffline?: undefined },
  ticket: KitchenTicketPayload,
  print: PrintKitchenTicket,
  undo: () => Promise<boolean> = () => undoOfflineFire(),
): Promise<boolean> {
  // A print that throws did not print either.
  const printed = await print(ticket).catch(() => false);
  if (!printed && answer.firedOffline === true) await undo();
  return printed;
}
