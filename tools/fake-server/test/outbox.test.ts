// The tills' outboxes: queued sales and drawer movements booked once per
// request id whatever is sent again, priced by the server, refused for good
// where the till must not try again, carried into a closed shift only with a
// supervisor's PIN; the knobs that fail, lose the answer, refuse and close.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { LINE_QUANTITY_MAX, NOTE_MAX_CHARS, REQUEST_BODY_MAX_BYTES, SALE_LINES_MAX } from "../../../contract/server-limits.js";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { ok, tillAs, type Till } from "./till-helpers.js";

const reg = { registerId: "reg_front" };
const espresso = demoCatalogue().products.find((p) => p.en === "Espresso")!.variants[0]!;
const rungAt = "2026-12-16T08:15:00.000Z";

interface Replayed {
  sales: { clientRequestId: string; arrivedAfterClose: boolean; approvedBy: string | null }[];
  drawerEvents: { clientRequestId: string; arrivedAfterClose: boolean }[];
  reports: { unsentSales: number; shiftIds: string[] }[];
  salesByRequest: Record<string, number>;
}

describe("the outbox's procedures", () => {
  const s = useServer();
  let till: Till;
  let shiftId: string;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
    shiftId = ok(await till.m("pos.shifts.open", { ...reg, cashierId: "usr_cashier", openingCash: 50 })).id;
  });
  const replayed = async () => (await control(s.get(), "replayed", undefined, "GET")) as Replayed;
  const knob = (body: object) => control(s.get(), "replay", body);
  const sale = (clientRequestId: string, fields: object = {}) => ({
    clientRequestId,
    rungAt,
    transactionNumber: "POS-20261216-40001",
    receiptSnapshot: {},
    exchangeRateUsdToLbp: 89500,
    shiftId,
    paymentMethod: "cash",
    basket: { deliveryFeeUsd: 0, lines: [{ variantId: espresso.id, quantity: 2 }] },
    ...fields,
  });
  const drawer = (clientRequestId: string, fields: object = {}) => ({
    clientRequestId,
    rungAt,
    shiftId,
    userId: "usr_cashier",
    type: "payout",
    amount: "5.00",
    notes: "ice",
    ...fields,
  });

  test("a queued sale is booked once, priced by the server, with the till's number and time, however often it comes", async () => {
    const first = ok(await till.m("pos.replayQueuedSale", sale("crq-0001-aaaa")));
    assert.equal(first.transactionNumber, "POS-20261216-40001");
    assert.equal(first.createdAt.toISOString(), rungAt);
    assert.equal(first.totalUsd, ((espresso.priceCents * 2) / 100).toFixed(2));
    assert.equal(first.totalLbp, String(Math.round(espresso.priceCents * 2 * 895)));
    assert.deepEqual(first.stockShortfalls, []);

    const again = ok(
      await till.m(
        "pos.replayQueuedSale",
        sale("crq-0001-aaaa", { basket: { deliveryFeeUsd: 0, lines: [{ variantId: espresso.id, quantity: 9 }] } }),
      ),
    );
    assert.equal(again.id, first.id, "a repeat answers the first booking");
    assert.equal(again.totalUsd, first.totalUsd);
    assert.deepEqual((await replayed()).salesByRequest, { "crq-0001-aaaa": 1 });
  });

  test("the shift's last sales hold the replayed ones by the time they were rung, beside those paid online", async () => {
    ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.id, quantity: 1 }));
    const total = ok(await till.q("pos.cart.get", reg)).totalUsd;
    const paid = ok(
      await till.m("pos.processPayment", {
        ...reg,
        shiftId,
        clientRequestId: "crq-online",
        paymentMethod: "card",
        expectedCartTotalUsd: total,
      }),
    );
    const later = new Date(Date.now() + 60_000).toISOString();
    const replayedLater = ok(await till.m("pos.replayQueuedSale", sale("crq-later", { rungAt: later })));
    const replayedEarlier = ok(await till.m("pos.replayQueuedSale", sale("crq-earlier")));
    const listed = ok(await till.q("pos.transactions.lastCompletedSale", { shiftId }));
    assert.deepEqual(
      listed.map((x: any) => [x.id, x.status]),
      [replayedLater.id, paid.id, replayedEarlier.id].map((id) => [id, "completed"]),
    );
  });

  test("a sale the till already paid online under the same id answers that payment, never a second sale", async () => {
    const total = ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.id, quantity: 1 })).totalUsd;
    const paid = ok(
      await till.m("pos.processPayment", {
        ...reg,
        shiftId,
        clientRequestId: "crq-0002-bbbb",
        paymentMethod: "card",
        expectedCartTotalUsd: total,
      }),
    );
    const answer = ok(await till.m("pos.replayQueuedSale", sale("crq-0002-bbbb")));
    assert.equal(answer.id, paid.id);
    assert.equal(answer.totalUsd, total);
    assert.deepEqual((await replayed()).salesByRequest, { "crq-0002-bbbb": 1 });
  });

  test("the knobs fail a replay with a 500, or book it and lose the answer; the repeat then answers the booking", async () => {
    await knob({ failNext: 1 });
    assert.equal((await till.m("pos.replayQueuedSale", sale("crq-0003-cccc"))).code, "INTERNAL_SERVER_ERROR");
    assert.deepEqual((await replayed()).salesByRequest, {});

    await knob({ answersLost: 1 });
    assert.equal((await till.m("pos.replayQueuedSale", sale("crq-0003-cccc"))).code, "GATEWAY_TIMEOUT");
    const booked = (await replayed()).salesByRequest;
    assert.deepEqual(booked, { "crq-0003-cccc": 1 }, "the sale was taken before the answer was lost");
    ok(await till.m("pos.replayQueuedSale", sale("crq-0003-cccc")));
    assert.deepEqual((await replayed()).salesByRequest, { "crq-0003-cccc": 1 });
  });

  for (const code of ["PRECONDITION_FAILED", "FORBIDDEN", "BAD_REQUEST", "NOT_FOUND", "UNPROCESSABLE_CONTENT"]) {
    test(`the refusal knob answers ${code} to the next replay only`, async () => {
      await knob({ refuse: { code, message: `No: ${code}` } });
      assert.deepEqual(await till.m("pos.replayQueuedSale", sale("crq-0004-dddd")), {
        data: undefined,
        code,
        domainCode: undefined,
        message: `No: ${code}`,
      });
      ok(await till.m("pos.replayQueuedSale", sale("crq-0004-dddd")));
    });
  }

  test("refuses for good what the server cannot book: a product it does not sell, another register's shift", async () => {
    const gone = await till.m(
      "pos.replayQueuedSale",
      sale("crq-0005-eeee", { basket: { deliveryFeeUsd: 0, lines: [{ variantId: "var_gone", quantity: 1 }] } }),
    );
    assert.equal(gone.code, "BAD_REQUEST");
    const elsewhere = await till.m("pos.replayQueuedSale", sale("crq-0005-eeee", { shiftId: "shf_unknown" }));
    assert.equal(elsewhere.code, "PRECONDITION_FAILED");
    assert.match(elsewhere.message!, /shift does not belong to this terminal/);
    assert.deepEqual((await replayed()).salesByRequest, {});
  });

  test("takes a sale at the server's bounds and refuses one past them", async () => {
    const line = (fields: object = {}) => ({ variantId: espresso.id, quantity: 1, ...fields });
    const basket = (lines: object[]) => ({ basket: { deliveryFeeUsd: 0, lines } });
    const at = [line({ quantity: LINE_QUANTITY_MAX, note: "n".repeat(NOTE_MAX_CHARS) }), ...Array(SALE_LINES_MAX - 1).fill(line())];
    ok(await till.m("pos.replayQueuedSale", sale("crq-0009-limit", basket(at))));
    const past: [string, object[]][] = [
      ["one line too many", Array(SALE_LINES_MAX + 1).fill(line())],
      ["a quantity of -0", [line({ quantity: -0 })]],
      ["a quantity above the bound", [line({ quantity: LINE_QUANTITY_MAX + 1 })]],
      ["a note one character too long", [line({ note: "n".repeat(NOTE_MAX_CHARS + 1) })]],
    ];
    for (const [what, lines] of past) {
      assert.equal((await till.m("pos.replayQueuedSale", sale("crq-0010-past", basket(lines)))).code, "BAD_REQUEST", what);
    }
    const longNotes = drawer("crq-0011-past", { notes: "n".repeat(NOTE_MAX_CHARS + 1) });
    assert.equal((await till.m("pos.shifts.replayDrawerEvent", longNotes)).code, "BAD_REQUEST");
  });

  test("answers a body past its limit 413 with the code PAYLOAD_TOO_LARGE, in the batch's form and readable by the page", async () => {
    const origin = "http://127.0.0.1:5173";
    const res = await fetch(`${s.get().url}/trpc/pos.replayQueuedSale?batch=1`, {
      method: "POST",
      headers: { "content-type": "application/json", origin },
      body: JSON.stringify({ 0: { json: sale("crq-0012-huge", { receiptSnapshot: { logo: "x".repeat(REQUEST_BODY_MAX_BYTES) } }) } }),
    });
    assert.equal(res.status, 413);
    assert.equal(res.headers.get("access-control-allow-origin"), origin);
    const [answer] = (await res.json()) as { error: { json: { message: string; data: { code: string; httpStatus: number } } } }[];
    assert.deepEqual(answer!.error.json.data, { code: "PAYLOAD_TOO_LARGE", httpStatus: 413, path: "pos.replayQueuedSale" });
    assert.match(answer!.error.json.message, /larger than the server takes/);
    assert.deepEqual((await replayed()).salesByRequest, {});
  });

  test("a sale or drawer movement of a closed shift is refused, and carried over only with a supervisor's PIN", async () => {
    await knob({ shiftClosed: true });
    const closed = await till.m("pos.replayQueuedSale", sale("crq-0006-ffff"));
    assert.equal(closed.code, "PRECONDITION_FAILED");
    assert.match(closed.message!, /shift this sale was rung in has closed/);
    const closedDrawer = await till.m("pos.shifts.replayDrawerEvent", drawer("dev-0006-ffff"));
    assert.match(closedDrawer.message!, /shift this drawer movement was made in has closed/);

    const ownPin = await till.m("pos.carryQueuedSale", { ...sale("crq-0006-ffff"), override: { supervisorPin: "3917", reason: "late" } });
    assert.equal(ownPin.code, "FORBIDDEN");
    const carried = ok(
      await till.m("pos.carryQueuedSale", { ...sale("crq-0006-ffff"), override: { supervisorPin: "582914", reason: "late" } }),
    );
    ok(await till.m("pos.shifts.carryDrawerEvent", { ...drawer("dev-0006-ffff"), override: { supervisorPin: "582914", reason: "late" } }));
    const after = await replayed();
    assert.deepEqual(
      after.sales.map((x) => [x.clientRequestId, x.approvedBy]),
      [["crq-0006-ffff", "usr_manager"]],
    );
    assert.equal(
      ok(await till.m("pos.carryQueuedSale", { ...sale("crq-0006-ffff"), override: { supervisorPin: "582914", reason: "late" } })).id,
      carried.id,
    );
    assert.deepEqual(after.salesByRequest, { "crq-0006-ffff": 1 });
  });

  test("a drawer movement is booked once into its shift; an unknown shift is worth asking again", async () => {
    const first = ok(await till.m("pos.shifts.replayDrawerEvent", drawer("dev-0007-gggg", { type: "drop" })));
    assert.equal(ok(await till.m("pos.shifts.replayDrawerEvent", drawer("dev-0007-gggg"))).id, first.id);
    const events = (await control(s.get(), "sales", undefined, "GET")) as { drawerEvents: { id: string; type: string; amount: number }[] };
    assert.deepEqual(
      events.drawerEvents.map((e) => [e.id, e.type, e.amount]),
      [[first.id, "drop", 5]],
    );
    // A till that queued its drop under the server's old word still has it booked as a drop.
    const older = ok(await till.m("pos.shifts.replayDrawerEvent", drawer("dev-0009-iiii", { type: "cash_drop" })));
    const after = (await control(s.get(), "sales", undefined, "GET")) as { drawerEvents: { id: string; type: string }[] };
    assert.equal(after.drawerEvents.find((e) => e.id === older.id)?.type, "drop");
    assert.equal((await till.m("pos.shifts.replayDrawerEvent", drawer("dev-0008-hhhh", { shiftId: "shf_later" }))).code, "NOT_FOUND");
  });

  test("the outbox report is kept", async () => {
    ok(await till.m("pos.terminals.reportOutbox", { unsentSales: 3, shiftIds: ["A", "B"] }));
    assert.deepEqual(
      (await replayed()).reports.map((r) => [r.unsentSales, r.shiftIds]),
      [[3, ["A", "B"]]],
    );
  });
});
