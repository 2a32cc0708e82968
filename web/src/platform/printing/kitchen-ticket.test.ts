// The kitchen ticket: the order of its lines (deals, then categories), the
// modifiers' kind words, the deal groups, the order reference, and the
// ticket's words in its own language.
import { describe, expect, it } from "vitest";
import type { KitchenFiredItem, KitchenModifierKind, KitchenTicketAnswer } from "../../../../contract/server";
import {
  buildKitchenTicket,
  kitchenOrderReference,
  kitchenTicketOf,
  modifierKind,
  saleTicketRequest,
  type KitchenTicketRequest,
} from "./kitchen-ticket";

const KINDS = { add: "Add", no: "No", less: "Less", extra: "Extra" };
const item = (productName: string, category: string | null = null, categorySortOrder: number | null = null): KitchenFiredItem => ({
  productName,
  quantity: 1,
  category,
  categorySortOrder,
});
const build = (lines: KitchenFiredItem[]) => buildKitchenTicket(lines, "Table 4", "16 Dec 2026, 12:00", "", "", KINDS);

describe("buildKitchenTicket", () => {
  it("prints the deal first, then numbered categories, named ones, and the rest under Other", () => {
    const deal: KitchenFiredItem = {
      ...item("Lunch deal"),
      dealItems: [
        { name: "Fries", category: "Sides", categorySortOrder: 5 },
        { name: "Burger", category: "Grill", categorySortOrder: 1 },
        { name: "Cola", category: null, categorySortOrder: null },
        { name: "Onion rings", category: "Sides", categorySortOrder: 5 },
      ],
      specialInstructions: "No salt",
    };
    const ticket = build([
      item("Soup", "Soups", 2),
      item("Bread"),
      item("Steak", "Grill", 1),
      item("Tea", "Drinks"),
      item("Cake", "Bakery"),
      deal,
    ]);
    expect(ticket.items.map((line) => [line.name, line.category ?? null])).toEqual([
      ["Lunch deal", null],
      ["Steak", "Grill"],
      ["Soup", "Soups"],
      ["Cake", "Bakery"],
      ["Tea", "Drinks"],
      ["Bread", "Other"],
    ]);
    expect(ticket.items[0]).toEqual({
      name: "Lunch deal",
      quantity: 1,
      note: "No salt",
      dealGroups: [
        { category: "Grill", lines: ["Burger"] },
        { category: "Sides", lines: ["Fries", "Onion rings"] },
        { category: "Other", lines: ["Cola"] },
      ],
    });
    expect(ticket).not.toHaveProperty("orderType");
    expect(ticket).not.toHaveProperty("cancelled");
  });

  it("keeps the given order and prints no category when no line has one", () => {
    const deal = {
      ...item("Mezze"),
      dealItems: [
        { name: "Hummus", category: null, categorySortOrder: null },
        { name: "Moutabal", category: null, categorySortOrder: null },
      ],
    };
    const ticket = build([item("Tea"), deal, item("Bread")]);
    expect(ticket.items).toEqual([
      { name: "Mezze", quantity: 1, dealGroups: [{ category: "", lines: ["Hummus", "Moutabal"] }] },
      { name: "Tea", quantity: 1 },
      { name: "Bread", quantity: 1 },
    ]);
  });

  it.each<[string, string, KitchenModifierKind | null, string]>([
    ["a kind from the first word", "without onions", null, "NO onions"],
    ["an Arabic first word", "بدون بصل", null, "NO بصل"],
    ["a French first word", "avec fromage", null, "ADD fromage"],
    ["one word, even 'no'", "no", null, "+ no"],
    ["no kind word", "Well done", null, "+ Well done"],
    ["its own kind, no kind word", "Cheese", "extra", "EXTRA Cheese"],
    ["its own kind over the first word", "double cheese", "less", "LESS double cheese"],
  ])("a modifier: %s", (_, optionName, kind, text) => {
    const line = { ...item("Burger"), modifiers: [{ groupName: "Options", optionName, priceAdjustmentUsd: "0.00", kind }] };
    expect(buildKitchenTicket([line], "T", "now", "", "", KINDS).items[0]!.modifiers).toEqual([text]);
  });

  it("the subject of a kinded name leaves the spaces around its words", () => {
    expect(modifierKind({ optionName: "  extra   pickles ", kind: null })).toEqual({ kind: "extra", subject: "pickles" });
  });
});

describe("kitchenOrderReference", () => {
  it.each([
    [{ tableName: "T4", label: "Rana", ticketNumber: 9 }, "T4"],
    [{ tableName: null, label: "Rana", ticketNumber: 9 }, "Rana"],
    [{ tableName: null, label: null, ticketNumber: 9 }, "#9"],
    [{ tableName: null, label: null, ticketNumber: null }, "Kitchen ticket"],
  ])("%o is %s", (reference, text) => {
    expect(kitchenOrderReference(reference, "Kitchen ticket")).toBe(text);
  });
});

describe("kitchenTicketOf", () => {
  const request = (change: Partial<KitchenTicketRequest> = {}): KitchenTicketRequest => ({
    firedItems: [item("Soup", "Soupes", 1), item("Pain")],
    ticketLanguage: "fr",
    reference: { tableName: null, label: null, ticketNumber: null },
    localTicketNumber: 8,
    orderType: "takeaway",
    deliveryApp: null,
    firedAt: Date.UTC(2026, 11, 16, 10, 30),
    ...change,
  });

  it("takes its words in the ticket's language, the local number when nothing else names the order", async () => {
    const ticket = await kitchenTicketOf(request(), []);
    expect(ticket).toMatchObject({ orderReference: "Hors ligne 8", orderType: "À emporter" });
    expect(ticket!.items.map((line) => line.category)).toEqual(["Soupes", "Autres"]);
    expect(ticket!.firedAt).toContain("2026");
    expect(ticket).not.toHaveProperty("note");
  });

  it("names a known delivery app with its order number, and marks a reprint", async () => {
    const apps = [{ id: "app1", name: "Toters" }];
    const ticket = await kitchenTicketOf(
      request({ ticketLanguage: "en", deliveryApp: { appId: "app1", orderNumber: "A-17" }, reprint: true }),
      apps,
    );
    expect(ticket).toMatchObject({ orderType: "Toters #A-17", note: "REPRINT: check this order was not made already" });
    const unknownApp = await kitchenTicketOf(
      request({ ticketLanguage: "en", deliveryApp: { appId: "gone", orderNumber: null }, orderType: "buffet" }),
      apps,
    );
    expect(unknownApp!.orderType).toBe("buffet");
  });

  it("prints nothing for no fired lines", async () => {
    expect(await kitchenTicketOf(request({ firedItems: [] }), [])).toBeNull();
  });
});

describe("a sale's ticket printed again", () => {
  const order = { tableName: "T2", label: null, orderType: "dine_in", deliveryApp: null };
  const answer = (change: Partial<KitchenTicketAnswer>): KitchenTicketAnswer => ({
    linesFired: 1,
    firedItems: [item("Burger")],
    ticketNumber: null,
    sentToKitchenDisplay: false,
    ticketLanguage: "en",
    ...change,
  });

  it.each([
    [
      "rung offline, named only by its local number",
      answer({ reference: { tableName: null, label: null }, orderType: "takeaway", localTicketNumber: 7, firedOffline: true }),
      { orderReference: "Offline 7", orderType: "Takeaway" },
    ],
    ["numbered by the server", answer({ reference: { tableName: null, label: "Rana" }, ticketNumber: 41 }), { orderReference: "Rana" }],
    ["silent on its order, which the sale's facts fill in", answer({}), { orderReference: "T2", orderType: "Dine In" }],
  ])("%s", async (_case, ticket, expected) => {
    const printed = await kitchenTicketOf(saleTicketRequest(ticket, order, Date.UTC(2026, 11, 16, 10, 30), true), []);
    expect(printed).toMatchObject({ ...expected, note: "REPRINT: check this order was not made already" });
  });
});
