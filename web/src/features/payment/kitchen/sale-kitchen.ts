// The kitchen step of a sale: before the payment, whether the sale asks the
// server (or the offline sale) to hand its unfired lines to the kitchen; after
// it, what the kitchen was handed, printed on this till's kitchen printer and
// told to the cashier. A paid order the kitchen does not have is never left
// silent: the cashier is told to tell the kitchen, or offered the ticket again.
import type { KitchenTicketAnswer, Locale, PaymentAnswer } from "../../../../../contract/server";
import type { KitchenTicketFailure, KitchenTicketPayload } from "../../../platform/printing/print-hook";
import type { NewToast } from "../../../platform/notify/toast-store";
import { kitchenReachable, type KnownKitchenSettings } from "./kitchen-settings";

/** The toast of a sale's ticket that did not print, kept up long enough to reprint from. */
export const SALE_TICKET_TOAST_MS = 120_000;

export const saleTicketToastKey = (saleId: string) => `kitchen-sale-ticket:${saleId}`;

export interface SaleKitchenFacts {
  restaurant: boolean;
  /** The server can be reached now. */
  reachable: boolean;
  hasKitchenPrinter: boolean;
  kitchenPrinterLanguage: Locale | null;
  settings: KnownKitchenSettings;
  /** Some line of the cart has more than the kitchen was sent. */
  hasUnfiredLines: boolean;
}

export interface SaleKitchenPlan {
  /** The sale request's `kitchen` member, or null for none. */
  ask: { kitchenLanguage: Locale | "business" } | null;
  /** Nothing is asked although the kitchen should hear of this order. */
  notTold: boolean;
}

export function planSaleKitchen(facts: SaleKitchenFacts): SaleKitchenPlan {
  if (!facts.restaurant) return { ask: null, notTold: false };
  const reachable = kitchenReachable(facts.hasKitchenPrinter, facts.settings);
  // Out of reach only this till's own printer can tell the kitchen.
  const asks = facts.reachable ? reachable : facts.hasKitchenPrinter;
  if (asks) return { ask: { kitchenLanguage: facts.kitchenPrinterLanguage ?? "business" }, notTold: false };
  return { ask: null, notTold: !facts.reachable && reachable && facts.hasUnfiredLines };
}

/** What the report needs of the till around it. */
export interface SaleKitchenEnvironment {
  hasKitchenPrinter: boolean;
  /** The printable ticket of the sale's answer; a reprint says so on paper. */
  ticketOf(ticket: KitchenTicketAnswer, reprint: boolean): Promise<KitchenTicketPayload | null>;
  /** Whether it printed; a failure goes to `onFailure`. */
  print(ticket: KitchenTicketPayload, onFailure: (failure: KitchenTicketFailure) => void): Promise<boolean>;
  refreshKitchenStatus(): void;
  notify(toast: NewToast): void;
  t(key: string, values?: Record<string, unknown>): string;
}

async function printSaleTicket(
  env: SaleKitchenEnvironment,
  saleId: string,
  ticket: KitchenTicketAnswer,
  reprint: boolean,
): Promise<boolean> {
  const payload = await env.ticketOf(ticket, reprint).catch(() => null);
  let stoppedMidJob = false;
  const printed =
    payload !== null &&
    (await env
      .print(payload, (failure) => {
        stoppedMidJob = failure.stoppedMidJob;
      })
      .catch(() => false));
  if (!printed) tellNotPrinted(env, saleId, ticket, stoppedMidJob);
  return printed;
}

function tellNotPrinted(env: SaleKitchenEnvironment, saleId: string, ticket: KitchenTicketAnswer, stoppedMidJob: boolean): void {
  const description = stoppedMidJob
    ? "kitchen.sale.stoppedDescription"
    : ticket.sentToKitchenDisplay
      ? "kitchen.sale.onScreenDescription"
      : "kitchen.sale.notYetDescription";
  env.notify({
    type: "error",
    title: env.t(stoppedMidJob ? "kitchen.sale.stoppedTitle" : "kitchen.sale.failedTitle"),
    description: env.t(description),
    action: { label: env.t("kitchen.sale.printAgain"), onClick: () => void printSaleTicket(env, saleId, ticket, true) },
    duration: SALE_TICKET_TOAST_MS,
    key: saleTicketToastKey(saleId),
  });
}

/** After the sale went through: prints and tells what the kitchen was handed. */
export async function reportSaleKitchen(
  plan: SaleKitchenPlan,
  answer: Pick<PaymentAnswer, "id" | "kitchenTicket">,
  env: SaleKitchenEnvironment,
): Promise<void> {
  const ticket = answer.kitchenTicket;
  if (plan.ask === null && ticket == null) {
    if (plan.notTold) env.notify({ type: "error", title: env.t("kitchen.sale.notSentNoPrinter") });
    return;
  }
  if (!("kitchenTicket" in answer) || ticket === undefined) {
    env.notify({ type: "error", title: env.t("kitchen.sale.notTold") });
    return;
  }
  if (ticket === null || ticket.linesFired === 0 || ticket.firedItems.length === 0) return;
  const count = ticket.linesFired;
  if (ticket.firedOffline === true) {
    if (await printSaleTicket(env, answer.id, ticket, false)) {
      env.notify({ type: "success", title: env.t("kitchen.sale.printedOffline", { count }) });
    }
    return;
  }
  if (!ticket.sentToKitchenDisplay && !env.hasKitchenPrinter) {
    env.notify({ type: "warning", title: env.t("kitchen.sale.noKitchenPrinter") });
    return;
  }
  env.refreshKitchenStatus();
  const sent = () => env.notify({ type: "success", title: env.t("kitchen.sale.sent", { count }) });
  if (ticket.sentToKitchenDisplay) {
    sent();
    if (env.hasKitchenPrinter) await printSaleTicket(env, answer.id, ticket, false);
  } else if (await printSaleTicket(env, answer.id, ticket, false)) {
    sent();
  }
}
