// The decisions of completing a sale, free of React and the server: what a
// payment's outcome leads to, whether the receipt dialog prints by itself,
// and which sale the last-receipt key reprints. The screens act on them.
import type { PaymentOutcome } from "./complete-sale";

/** What follows a payment: nothing more, a drawer kick, a receipt printed at once, or the receipt dialog. */
export type AfterPayment = "end" | "kick-drawer" | "print" | "dialog";

export function afterPayment(outcome: Pick<PaymentOutcome, "print" | "quick" | "cashTaken">, drawerOnReceipt: boolean): AfterPayment {
  if (!outcome.print) return outcome.cashTaken && drawerOnReceipt ? "kick-drawer" : "end";
  return outcome.quick ? "print" : "dialog";
}

/** The amount of a quick sale's toast: the cash taken, else the cart's dollar total. */
export function quickToastAmount(
  cash: PaymentOutcome["cash"],
  cartTotalUsd: string | null,
): { amount: number | string; currency: "USD" | "LBP" } | null {
  if (cash) return cash;
  return cartTotalUsd === null ? null : { amount: cartTotalUsd, currency: "USD" };
}

export interface AutoPrintFacts {
  opened: boolean;
  autoPrintReceipt: boolean;
  alreadyPrinted: boolean;
  receiptReady: boolean;
  templateSettled: boolean;
  printerKnown: boolean;
  businessKnown: boolean;
  thermalAvailable: boolean;
}

/** Whether the receipt dialog prints by itself now, waits, or says that no receipt printer is set. */
export function autoPrintStep(facts: AutoPrintFacts): "skip" | "wait" | "print" | "no-printer" {
  if (!facts.opened || !facts.autoPrintReceipt || facts.alreadyPrinted) return "skip";
  if (!facts.receiptReady || !facts.templateSettled || !facts.printerKnown || !facts.businessKnown) return "wait";
  return facts.thermalAvailable ? "print" : "no-printer";
}

/** A sale rung offline on this till, with its receipt when one was kept. */
export interface KeptSale<R = unknown> {
  rungAt: number;
  /** Still in the outbox, not yet on the server. */
  unsent: boolean;
  receipt: R | null;
}

/** What the server said of the shift's last completed sale, or that it did not answer. */
export type ServerLastSale = { answered: false } | { answered: true; sale: { id: string; createdAt: number } | null };

export type LastReceipt<R = unknown> =
  | { kind: "kept"; receipt: R }
  | { kind: "server"; transactionId: string }
  | { kind: "not-kept" }
  | { kind: "needs-connection" }
  | { kind: "none" };

/** Which receipt F6 reprints: the kept sales are newest first. */
export function chooseLastReceipt<R>(kept: readonly KeptSale<R>[], server: ServerLastSale): LastReceipt<R> {
  const keptOutcome = (sale: KeptSale<R>): LastReceipt<R> =>
    sale.receipt === null ? { kind: "not-kept" } : { kind: "kept", receipt: sale.receipt };
  if (!server.answered) return kept[0] ? keptOutcome(kept[0]) : { kind: "needs-connection" };
  const last = server.sale;
  const newer = kept.find((sale) => sale.unsent && (last === null || sale.rungAt >= last.createdAt));
  if (newer) return keptOutcome(newer);
  return last ? { kind: "server", transactionId: last.id } : { kind: "none" };
}

/** The shift's sales as the server lists them: the first completed one is the last sale. */
export function lastCompletedOf(sales: readonly { id: string; status: string; createdAt: Date | string | number }[]) {
  const sale = sales.find((s) => s.status === "completed");
  return sale ? { id: sale.id, createdAt: new Date(sale.createdAt).getTime() } : null;
}
