// The waiting-room board: what a paired till is shown, and who may ask.
import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";
import { control, demoTerminal, query, signInCashier, useServer } from "./helpers.js";

const s = useServer();
beforeEach(async () => {
  await control(s.get(), "reset");
});

test("a paired till without anyone signed in gets the demo board, some orders ready", async () => {
  const res = await query(s.get(), ["restaurant.kds.customerBoard"], [], demoTerminal);
  assert.equal(res.status, 200);
  const board = res.body[0].result.data.json;
  assert.equal(board.businessName, "Demo Market");
  assert.equal(board.kitchenDisplayEnabled, true);
  assert.deepEqual(
    board.orders.map((o: any) => o.isReady),
    [false, false, false, true, true],
  );
  const unnumbered = board.orders.find((o: any) => o.ticketNumber === undefined);
  assert.equal(unnumbered.cartId, "cart_9S4P5307");
  assert.ok(
    board.orders.every((o: any) => !("businessId" in o)),
    "the board answer carries no business ids",
  );
});

test("a signed-in session may ask too; nobody at all is refused", async () => {
  const signed = await query(s.get(), ["restaurant.kds.customerBoard"], [], await signInCashier(s.get()));
  assert.equal(signed.body[0].result.data.json.orders.length, 5);
  const anonymous = await query(s.get(), ["restaurant.kds.customerBoard"]);
  assert.equal(anonymous.body[0].error.json.data.code, "UNAUTHORIZED");
});

test("a script turns the kitchen display off, once", async () => {
  await control(s.get(), "script", {
    procedure: "restaurant.kds.customerBoard",
    times: 1,
    result: { businessName: "Demo Market", kitchenDisplayEnabled: false, orders: [] },
  });
  const first = await query(s.get(), ["restaurant.kds.customerBoard"], [], demoTerminal);
  assert.equal(first.body[0].result.data.json.kitchenDisplayEnabled, false);
  const second = await query(s.get(), ["restaurant.kds.customerBoard"], [], demoTerminal);
  assert.equal(second.body[0].result.data.json.kitchenDisplayEnabled, true);
});
