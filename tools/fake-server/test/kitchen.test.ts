// The kitchen step of a paid sale: the kitchen screen's settings and their
// knob, and the ticket a payment answers only when the till asks for the
// kitchen, in the language it asks for, the same again on a repeat; the
// sale's detail keeps that ticket, and a replayed sale the one its till printed.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, useServer } from "./helpers.js";
import { espresso, frontTill as reg, ok, openAndRing, tillAs, type Till } from "./till-helpers.js";

describe("the kitchen step of a sale", () => {
  const s = useServer();
  let till: Till;
  let shiftId: string;
  let total: string;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
    ({ shiftId, total } = await openAndRing(till, 2));
  });
  const pay = (fields: object, clientRequestId = "req-0001-aaaa") =>
    till.m("pos.processPayment", { ...reg, shiftId, clientRequestId, paymentMethod: "card", expectedCartTotalUsd: total, ...fields });

  test("the settings are the business's own until the knob changes them", async () => {
    // The demo market's board is on, but a shop has no kitchen station.
    assert.deepEqual(ok(await till.q("restaurant.kds.displayEnabled", undefined)), {
      enabled: true,
      hasStation: false,
      sendBeforePayment: false,
      kitchenLanguage: null,
    });
    await control(s.get(), "kitchen-settings", { hasStation: true, kitchenLanguage: "fr" });
    const changed = ok(await till.q("restaurant.kds.displayEnabled", undefined));
    assert.equal(changed.hasStation, true);
    assert.equal(changed.kitchenLanguage, "fr");
    await assert.rejects(control(s.get(), "kitchen-settings", { enabled: "yes" }), /answered 400/);
  });

  test("a sale that asks for the kitchen answers the unfired lines, numbered, and the same ticket on a repeat", async () => {
    await control(s.get(), "kitchen-settings", { hasStation: true });
    const answer = ok(await pay({ kitchen: { kitchenLanguage: "fr" } }));
    const ticket = answer.kitchenTicket;
    assert.equal(ticket.linesFired, 1);
    assert.equal(ticket.ticketNumber, 1);
    assert.equal(ticket.sentToKitchenDisplay, true);
    assert.equal(ticket.ticketLanguage, "fr");
    assert.deepEqual(
      ticket.firedItems.map((item: { productName: string; quantity: number }) => [item.productName, item.quantity]),
      [[espresso.fr, 2]],
    );
    assert.equal(ticket.firedOffline, undefined);
    assert.deepEqual(ok(await pay({ kitchen: { kitchenLanguage: "fr" } })).kitchenTicket, ticket);
    const detail = ok(await till.q("pos.transactions.getWithItems", { transactionId: answer.id }));
    assert.deepEqual(detail.transaction.kitchenTicket, ticket);
  });

  test("a sale that does not ask answers no ticket at all; a kitchen without a station is not on screen", async () => {
    const unasked = ok(await pay({}));
    assert.equal("kitchenTicket" in unasked, false);
    assert.equal(ok(await till.q("pos.transactions.getWithItems", { transactionId: unasked.id })).transaction.kitchenTicket, null);
    total = ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.variants[0]!.id, quantity: 1 })).totalUsd;
    await control(s.get(), "kitchen-settings", { hasStation: false });
    const ticket = ok(await pay({ kitchen: { kitchenLanguage: "business" } }, "req-0002-bbbb")).kitchenTicket;
    assert.equal(ticket.sentToKitchenDisplay, false);
    assert.equal(ticket.ticketLanguage, null);
    assert.equal(ticket.firedItems[0].productName, espresso.en);
  });

  test("a replayed sale keeps the ticket its till printed, and none it cannot read", async () => {
    const printed = {
      kdsOrderIds: [],
      linesFired: 1,
      firedItems: [{ productName: "Burger", quantity: 2, category: null, categorySortOrder: null, specialInstructions: "well done" }],
      ticketNumber: null,
      ticketLanguage: "en",
      sentToKitchenDisplay: false,
      firedOffline: true,
      localTicketNumber: 8,
      reference: { tableName: null, label: null },
      orderType: "takeaway",
      deliveryApp: null,
    };
    const replay = (clientRequestId: string, kitchenTicket: unknown) =>
      till.m("pos.replayQueuedSale", {
        clientRequestId,
        rungAt: new Date().toISOString(),
        transactionNumber: `POS-20261218-${clientRequestId.slice(-6)}`,
        receiptSnapshot: {},
        shiftId,
        paymentMethod: "cash",
        kitchenTicket,
        basket: { deliveryFeeUsd: 0, lines: [{ variantId: espresso.variants[0]!.id, quantity: 1 }] },
      });
    const kitchenTicketOf = async (id: string) =>
      ok(await till.q("pos.transactions.getWithItems", { transactionId: id })).transaction.kitchenTicket;

    const { kdsOrderIds: _ids, ...kept } = printed;
    assert.deepEqual(await kitchenTicketOf(ok(await replay("crq-kitchen-300001", printed)).id), kept);
    const unreadable = { ...printed, firedItems: "Burger" };
    assert.equal(await kitchenTicketOf(ok(await replay("crq-kitchen-300002", unreadable)).id), null);
    assert.equal(await kitchenTicketOf(ok(await replay("crq-kitchen-300003", undefined)).id), null);
  });
});
