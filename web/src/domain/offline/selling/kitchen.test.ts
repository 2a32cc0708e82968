// Firing to the kitchen offline: which lines go, the local ticket numbers,
// the names in the ticket's language, the refusals, and the undo after a
// ticket that did not print, with the print faked.
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { LocalCart, LocalCartLine } from "../records";
import type { SaleContext } from "../sale-context";
import type { BasketKey, BasketPort } from "./basket-port";
import * as sentences from "./sentences";
import { basketLine, unsentBasket } from "./test-fixtures";

type Kitchen = typeof import("./kitchen");
let kitchen: Kitchen;
let fireTicket: typeof import("./fire-ticket");

const NOW = new Date(2026, 11, 16, 12, 0).getTime();
const KEY: BasketKey = { businessId: "b1", registerId: "r1", cashierId: "c1" };

const line = (itemId: string, fields: Partial<LocalCartLine> = {}): LocalCartLine =>
  basketLine(itemId, {
    variantId: `${itemId}-v`,
    productId: "p-soup",
    productName: "Lentil soup",
    quantity: 2,
    unitPriceUsd: 4,
    ...fields,
  });

const basket = (lines: LocalCartLine[], fields: Partial<LocalCart> = {}): LocalCart =>
  unsentBasket({ lines, orderType: "dine_in", ...fields });

const CONTEXT: SaleContext = {
  ...KEY,
  snapshot: {
    businessId: "b1",
    version: 1,
    takenAt: 1,
    kitchenSendBeforePayment: false,
    kitchenLanguage: "ar",
    categories: [{ name: "Soups", nameAr: "شوربات", nameFr: "Soupes", sortOrder: 2 }],
    modifierGroups: [
      { productId: "p-soup", groupName: "Bread", groupNameAr: "خبز", options: [{ id: "o1", name: "No bread", nameAr: "بدون خبز" }] },
    ],
  },
  products: [{ id: "p-soup", name: "Lentil soup", nameAr: "شوربة عدس", nameFr: "Soupe de lentilles", category: "Soups" }],
  index: { byCode: {}, byVariantId: {}, packByBarcode: {}, weighedByItemCode: {} },
};

const EMPTY = basket([]);

function fakePort(start: LocalCart | null) {
  const saved: LocalCart[] = [];
  let stored = start;
  const port: BasketPort = {
    read: async () => structuredClone(stored ?? EMPTY),
    saveEdited: async (next) => {
      stored = structuredClone(next);
      saved.push(stored);
    },
    forget: async () => {
      stored = null;
    },
    noteSuperseded: () => undefined,
  };
  return { port, saved, stored: () => stored, replace: (next: LocalCart | null) => (stored = next) };
}

beforeEach(async () => {
  localStorage.clear();
  vi.resetModules();
  kitchen = await import("./kitchen");
  fireTicket = await import("./fire-ticket");
});

describe("an offline fire", () => {
  it("fires what the kitchen has not had, named in the business's kitchen language", async () => {
    const modifiers = [{ optionId: "o1", groupName: "Bread", optionName: "No bread", priceAdjustmentUsd: "0.00", kind: "no" as const }];
    const { port, stored } = fakePort(
      basket([line("i1", { quantity: 3, firedQuantity: 1, modifiers, note: "hot" }), line("i2", { firedQuantity: 2 })]),
    );
    const answer = await kitchen.fireOffline(CONTEXT, NOW, "business", port);
    expect(answer).toEqual({
      kdsOrderIds: [],
      linesFired: 1,
      firedItems: [
        {
          productId: "p-soup",
          productName: "شوربة عدس",
          quantity: 2,
          modifiers: [{ groupName: "خبز", optionName: "بدون خبز", priceAdjustmentUsd: "0.00", kind: "no" }],
          specialInstructions: "hot",
          category: "شوربات",
          categorySortOrder: 2,
        },
      ],
      ticketNumber: null,
      ticketLanguage: "ar",
      sentToKitchenDisplay: false,
      firedOffline: true,
      localTicketNumber: 1,
    });
    expect(stored()).toMatchObject({ kitchenFiredAt: NOW, kitchenFiredHereAt: NOW, kitchenLocalNumber: 1 });
    expect(stored()!.lines.map((l) => l.firedQuantity)).toEqual([3, 2]);
  });

  it("numbers the day's local tickets per register, keeps a cart's number, and starts again the next day", async () => {
    localStorage.setItem(kitchen.kitchenCounterKey("b1", "r1", new Date(NOW)), "3");
    const first = fakePort(basket([line("i1")]));
    expect((await kitchen.fireOffline(CONTEXT, NOW, "en", first.port)).localTicketNumber).toBe(4);
    first.replace({ ...first.stored()!, lines: [line("i1"), line("i2")] });
    expect((await kitchen.fireOffline(CONTEXT, NOW, "en", first.port)).localTicketNumber).toBe(4);
    expect((await kitchen.fireOffline(CONTEXT, NOW, "en", fakePort(basket([line("i1")])).port)).localTicketNumber).toBe(5);
    const tomorrow = NOW + 24 * 3_600_000;
    expect((await kitchen.fireOffline(CONTEXT, tomorrow, "en", fakePort(basket([line("i1")])).port)).localTicketNumber).toBe(1);
    const server = fakePort(basket([line("i1")], { kitchenTicketNumber: 41 }));
    expect(await kitchen.fireOffline(CONTEXT, NOW, "en", server.port)).toMatchObject({ ticketNumber: 41, localTicketNumber: null });
  });

  it("answers 1 when the device's storage fails", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    expect(kitchen.nextKitchenLocalNumber("b1", "r1", new Date(NOW))).toBe(1);
    vi.restoreAllMocks();
  });

  it.each([
    ["an empty basket", null, sentences.NOTHING_TO_FIRE],
    ["a basket without lines", basket([]), sentences.NOTHING_TO_FIRE],
    ["a takeaway order before payment", basket([line("i1")], { orderType: "takeaway" }), sentences.FIRE_AFTER_PAYMENT],
    ["an order the kitchen has whole", basket([line("i1", { firedQuantity: 2 })], { kitchenFiredAt: 5 }), sentences.KITCHEN_HAS_EVERYTHING],
  ])("refuses %s", async (_, start, refusal) => {
    const { port, saved } = fakePort(start);
    await expect(kitchen.fireOffline(CONTEXT, NOW, "en", port)).rejects.toThrow(refusal);
    expect(saved).toEqual([]);
  });

  it.each([
    ["a takeaway order once fired", { orderType: "takeaway", kitchenFiredAt: 5 }, CONTEXT],
    [
      "any order where the kitchen takes orders before payment",
      { orderType: "takeaway" },
      { ...CONTEXT, snapshot: { ...CONTEXT.snapshot, kitchenSendBeforePayment: true } },
    ],
  ] as const)("sends %s before payment", async (_, fields, context) => {
    const { port } = fakePort(basket([line("i1")], fields));
    await expect(kitchen.fireOffline(context, NOW, "en", port)).resolves.toMatchObject({ linesFired: 1, ticketLanguage: "en" });
  });
});

describe("undoing an offline fire", () => {
  it("gives the lines and the first-fired times back, once", async () => {
    const before = basket([line("i1", { quantity: 3, firedQuantity: 1 }), line("i2")], { kitchenFiredAt: 7 });
    const { port, stored } = fakePort(before);
    await kitchen.fireOffline(CONTEXT, NOW, "en", port);
    expect(await kitchen.undoOfflineFire(KEY, port)).toBe(true);
    expect(stored()).toEqual({ ...before, kitchenLocalNumber: 1 });
    expect(await kitchen.undoOfflineFire(KEY, port)).toBe(false);
  });

  it("empties the first-fired times when no line stays fired", async () => {
    const { port, stored } = fakePort(basket([line("i1")]));
    await kitchen.fireOffline(CONTEXT, NOW, "en", port);
    expect(await kitchen.undoOfflineFire(KEY, port)).toBe(true);
    expect(stored()).not.toHaveProperty("kitchenFiredAt");
    expect(stored()).not.toHaveProperty("kitchenFiredHereAt");
    expect(stored()!.lines).toEqual([line("i1")]);
  });

  it("leaves another cart alone", async () => {
    const { port, stored, replace } = fakePort(basket([line("i1")]));
    await kitchen.fireOffline(CONTEXT, NOW, "en", port);
    replace(basket([line("i9")], { cartId: "cart-2" }));
    expect(await kitchen.undoOfflineFire(KEY, port)).toBe(false);
    expect(stored()!.cartId).toBe("cart-2");
  });
});

describe("the ticket of a fire", () => {
  const TICKET = { orderReference: "Offline 1", firedAt: "16/12/2026 12:00", items: [{ name: "Lentil soup", quantity: 2 }] };
  const failing = async () => false;
  const throwing = async () => Promise.reject(new Error("Printer connection lost"));
  const printing = async () => true;

  it.each([
    ["a local fire whose ticket did not print is undone", true, failing, false, undefined],
    ["a local fire whose print threw is undone", true, throwing, false, undefined],
    ["a local fire whose ticket printed stands", true, printing, true, 2],
    ["a server fire stands whatever the paper does", false, failing, false, 2],
  ] as const)("%s", async (_, local, print, printed, firedQuantity) => {
    const { port, stored } = fakePort(basket([line("i1")]));
    const answer = await kitchen.fireOffline(CONTEXT, NOW, "en", port);
    const printer = vi.fn(print);
    const outcome = await fireTicket.printFireTicket(local ? answer : { firedOffline: undefined }, TICKET, printer, () =>
      kitchen.undoOfflineFire(KEY, port),
    );
    expect(outcome).toBe(printed);
    expect(printer).toHaveBeenCalledWith(TICKET);
    expect(stored()!.lines[0]!.firedQuantity).toBe(firedQuantity);
  });
});
