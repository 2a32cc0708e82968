// The kitchen step of a sale: when the sale asks for the kitchen, and what the
// answer prints and tells the cashier, with the printer and the toasts faked.
import { describe, expect, it } from "vitest";
import type { KitchenTicketAnswer, PaymentAnswer } from "../../../../../contract/server";
import type { NewToast } from "../../../platform/notify/toast-store";
import type { KitchenTicketFailure, KitchenTicketPayload } from "../../../platform/printing/print-hook";
import { i18n } from "../../../platform/i18n";
import {
  planSaleKitchen,
  reportSaleKitchen,
  saleTicketToastKey,
  SALE_TICKET_TOAST_MS,
  type SaleKitchenFacts,
  type SaleKitchenPlan,
} from "./sale-kitchen";

const ON_SCREEN = { enabled: true, hasStation: true, kitchenLanguage: null };
const NO_STATION = { enabled: true, hasStation: false, kitchenLanguage: null };

describe("planSaleKitchen", () => {
  const facts = (change: Partial<SaleKitchenFacts>): SaleKitchenFacts => ({
    restaurant: true,
    reachable: true,
    hasKitchenPrinter: false,
    kitchenPrinterLanguage: null,
    settings: ON_SCREEN,
    hasUnfiredLines: true,
    ...change,
  });
  const asks = (kitchenLanguage: string) => ({ ask: { kitchenLanguage }, notTold: false });
  const none = { ask: null, notTold: false };
  it.each<[string, Partial<SaleKitchenFacts>, unknown]>([
    ["the module off, even with a printer", { restaurant: false, hasKitchenPrinter: true }, none],
    ["reachable, the screen in use, no printer", {}, asks("business")],
    ["reachable, settings not read yet", { settings: undefined }, asks("business")],
    ["reachable, settings unreadable", { settings: null }, asks("business")],
    ["reachable, no station, no printer", { settings: NO_STATION }, none],
    [
      "reachable, screen off, a French printer",
      { settings: { ...ON_SCREEN, enabled: false }, hasKitchenPrinter: true, kitchenPrinterLanguage: "fr" },
      asks("fr"),
    ],
    ["out of reach with a printer", { reachable: false, hasKitchenPrinter: true, kitchenPrinterLanguage: "ar" }, asks("ar")],
    ["out of reach, screen in use, no printer, unfired lines", { reachable: false }, { ask: null, notTold: true }],
    ["out of reach, nothing unfired", { reachable: false, hasUnfiredLines: false }, none],
    ["out of reach, no station, no printer", { reachable: false, settings: NO_STATION }, none],
  ])("%s", (_, change, plan) => {
    expect(planSaleKitchen(facts(change))).toEqual(plan);
  });
});

const FIRED = [{ productName: "Lentil soup", quantity: 2, category: null, categorySortOrder: null }];

const ticket = (change: Partial<KitchenTicketAnswer> = {}): KitchenTicketAnswer => ({
  linesFired: 1,
  firedItems: FIRED,
  ticketNumber: 12,
  sentToKitchenDisplay: true,
  ticketLanguage: null,
  ...change,
});

const ASKED: SaleKitchenPlan = { ask: { kitchenLanguage: "business" }, notTold: false };

/** A till whose printer answers each print in turn (true, false, or a failure), recording what it printed and told. */
function till(hasKitchenPrinter: boolean, prints: (boolean | KitchenTicketFailure)[] = []) {
  const printed: { reprint: boolean }[] = [];
  const toasts: NewToast[] = [];
  const refreshed: number[] = [];
  const env = {
    hasKitchenPrinter,
    ticketOf: async (_: KitchenTicketAnswer, reprint: boolean) => ({ reprint }) as unknown as KitchenTicketPayload,
    print: async (payload: KitchenTicketPayload, onFailure: (failure: KitchenTicketFailure) => void) => {
      printed.push(payload as unknown as { reprint: boolean });
      const outcome = prints.shift() ?? true;
      if (typeof outcome === "boolean") return outcome;
      onFailure(outcome);
      return false;
    },
    refreshKitchenStatus: () => void refreshed.push(1),
    notify: (toast: NewToast) => void toasts.push(toast),
    t: (key: string, values?: Record<string, unknown>) => i18n.t(key, { ns: "pos", lng: "en", ...values }),
  };
  const told = () => toasts.map((toast) => [toast.type, toast.title, toast.description ?? null]);
  return { env, printed, toasts, refreshed, told };
}

const answer = (fields: Partial<PaymentAnswer> = {}): Pick<PaymentAnswer, "id" | "kitchenTicket"> => ({ id: "txn_7", ...fields });

const NOT_SENT =
  "Not sent to the kitchen: this till has no kitchen printer, and the kitchen screen cannot be reached from here right now. Tell the kitchen yourself.";
const NO_PRINTER =
  "This till has no kitchen printer, so the kitchen was not sent this order. Tell the kitchen, and set up a kitchen printer in Settings › This device › Printers.";
const NOT_YET = "The order is paid and the kitchen does not have it yet. Print the ticket again, or tell the kitchen yourself.";
const ON_SCREEN_TEXT = "The kitchen screen has the order. Print the ticket again if the kitchen works from paper.";
const PART_WAY = "The kitchen printer stopped part-way through the ticket. Check what came out, so nothing is cooked twice or missed.";
const PRINTED_OFFLINE = "Printed 2 lines for the kitchen. The kitchen screen does not show orders sent while offline.";

describe("reportSaleKitchen", () => {
  it.each<[string, SaleKitchenPlan, Partial<PaymentAnswer>, boolean, (boolean | KitchenTicketFailure)[], unknown[], number, number]>([
    // what, plan, answer, printer, prints, told, papers, refreshes
    ["nothing asked, nothing answered", { ask: null, notTold: false }, {}, false, [], [], 0, 0],
    ["nothing asked while the kitchen was not told", { ask: null, notTold: true }, {}, false, [], [["error", NOT_SENT, null]], 0, 0],
    [
      "an answer without the ticket at all",
      ASKED,
      {},
      true,
      [],
      [["error", "Paid, but the kitchen was not told about this order. Tell the kitchen yourself.", null]],
      0,
      0,
    ],
    ["a null ticket", ASKED, { kitchenTicket: null }, true, [], [], 0, 0],
    ["a ticket of no lines", ASKED, { kitchenTicket: ticket({ linesFired: 0, firedItems: [] }) }, true, [], [], 0, 0],
    ["on the screen, no printer", ASKED, { kitchenTicket: ticket() }, false, [], [["success", "Sent 1 line to the kitchen", null]], 0, 1],
    [
      "on the screen and a printer",
      ASKED,
      { kitchenTicket: ticket({ linesFired: 3 }) },
      true,
      [true],
      [["success", "Sent 3 lines to the kitchen", null]],
      1,
      1,
    ],
    [
      "not on the screen, a printer",
      ASKED,
      { kitchenTicket: ticket({ sentToKitchenDisplay: false }) },
      true,
      [true],
      [["success", "Sent 1 line to the kitchen", null]],
      1,
      1,
    ],
    [
      "not on the screen, no printer",
      ASKED,
      { kitchenTicket: ticket({ sentToKitchenDisplay: false }) },
      false,
      [],
      [["warning", NO_PRINTER, null]],
      0,
      0,
    ],
    [
      "a local ticket printed",
      ASKED,
      { kitchenTicket: ticket({ sentToKitchenDisplay: false, firedOffline: true, linesFired: 2 }) },
      true,
      [true],
      [["success", PRINTED_OFFLINE, null]],
      1,
      0,
    ],
    [
      "a local ticket that did not print",
      ASKED,
      { kitchenTicket: ticket({ sentToKitchenDisplay: false, firedOffline: true }) },
      true,
      [false],
      [["error", "The kitchen ticket for this sale did not print", NOT_YET]],
      1,
      0,
    ],
    [
      "not on the screen, the print failed",
      ASKED,
      { kitchenTicket: ticket({ sentToKitchenDisplay: false }) },
      true,
      [{ stoppedMidJob: false, error: "Paper out" }],
      [["error", "The kitchen ticket for this sale did not print", NOT_YET]],
      1,
      1,
    ],
    [
      "on the screen, the print failed",
      ASKED,
      { kitchenTicket: ticket() },
      true,
      [false],
      [
        ["success", "Sent 1 line to the kitchen", null],
        ["error", "The kitchen ticket for this sale did not print", ON_SCREEN_TEXT],
      ],
      1,
      1,
    ],
    [
      "the print stopped part-way",
      ASKED,
      { kitchenTicket: ticket() },
      true,
      [{ stoppedMidJob: true, error: "Cut" }],
      [
        ["success", "Sent 1 line to the kitchen", null],
        ["error", "The kitchen ticket for this sale stopped part-way", PART_WAY],
      ],
      1,
      1,
    ],
    [
      "nothing asked yet a local ticket came back",
      { ask: null, notTold: false },
      { kitchenTicket: ticket({ firedOffline: true, sentToKitchenDisplay: false, linesFired: 2 }) },
      true,
      [true],
      [["success", PRINTED_OFFLINE, null]],
      1,
      0,
    ],
  ])("%s", async (_, plan, fields, hasPrinter, prints, told, papers, refreshes) => {
    const t = till(hasPrinter, prints);
    await reportSaleKitchen(plan, answer(fields), t.env);
    expect(t.told()).toEqual(told);
    expect(t.printed).toHaveLength(papers);
    expect(t.refreshed).toHaveLength(refreshes);
  });

  it("a ticket that did not print offers the same ticket again as a reprint, under one toast per sale", async () => {
    const t = till(true, [false, { stoppedMidJob: true, error: "Cut" }, true]);
    await reportSaleKitchen(ASKED, answer({ kitchenTicket: ticket({ sentToKitchenDisplay: false }) }), t.env);
    const failed = t.toasts[0]!;
    expect(failed).toMatchObject({ key: saleTicketToastKey("txn_7"), duration: SALE_TICKET_TOAST_MS, action: { label: "Print again" } });
    expect(failed.key).toBe("kitchen-sale-ticket:txn_7");

    // The reprint fails part-way: the same key, so it replaces the first toast.
    failed.action!.onClick();
    await whenSettled(() => t.toasts.length === 2);
    expect(t.toasts[1]).toMatchObject({
      key: failed.key,
      title: "The kitchen ticket for this sale stopped part-way",
      description: PART_WAY,
    });
    t.toasts[1]!.action!.onClick();
    await whenSettled(() => t.printed.length === 3);
    expect(t.printed.map((paper) => paper.reprint)).toEqual([false, true, true]);
    expect(t.toasts).toHaveLength(2);
  });
});

async function whenSettled(done: () => boolean): Promise<void> {
  for (let i = 0; i < 50 && !done(); i++) await Promise.resolve();
  expect(done()).toBe(true);
}
