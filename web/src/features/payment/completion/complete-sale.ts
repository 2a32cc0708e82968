// What the sale screen does once a payment was taken: the receipt printed
// or shown, the drawer, the toast of a quick sale, and the next sale. The
// payment dialog hands its outcome over the bus and nothing else; the sale
// screen's completion host (sale-completion.tsx) takes it as it is offered,
// so a payment that ends while the host is mounted is completed exactly once.
import { offer } from "../../../platform/bus/bus";
import type { PaymentOutcome } from "../../../platform/bus/messages";

export type { PaymentOutcome };

/** Hands the outcome to the completion host; false when no sale screen was there to take it. */
export function completeSale(outcome: PaymentOutcome): boolean {
  return offer("payment:completed", outcome);
}
