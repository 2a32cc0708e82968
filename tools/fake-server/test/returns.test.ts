// Returns at the till: finding a sale, refunds that add up to what a line
// took over several partial returns, two returns of the same line at once,
// the refusals that change nothing (too much, the cashier's limit), and the
// exchange whose credit the register's next sale spends or that becomes a
// refund.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { frontTill as reg, ok, pins, tillAs, type Till } from "./till-helpers.js";

const catalogue = demoCatalogue();
const variant = (name: string, at = 0) => catalogue.products.find((p) => p.en === name)!.variants[at]!;
const juice = variant("Fresh orange juice");
const cocktail = variant("Fruit cocktail");

describe("pos.returns", () => {
  const s = useServer();
  let lina: Till;
  let shiftId: string;
  let request = 0;
  beforeEach(async () => {
    await control(s.get(), "reset");
    lina = await tillAs(s.get(), "usr_cashier");
    shiftId = ok(await lina.m("pos.shifts.open", { ...reg, cashierId: "usr_cashier", openingCash: 50 })).id;
  });

  /** Rings the lines (a fixed discount off the first, when given), pays them in cash and answers the sale's number. */
  async function sell(lines: { variantId: string; quantity: number }[], discountUsd?: number, extra: object = {}): Promise<string> {
    let cart: any;
    for (const line of lines) cart = ok(await lina.m("pos.cart.addItem", { ...reg, ...line }));
    if (discountUsd !== undefined) {
      const item = cart.items[0];
      ok(
        await lina.m("discount.applyLineDiscount", {
          ...reg,
          variantId: item.variantId,
          itemId: item.itemId,
          type: "fixed",
          value: discountUsd,
        }),
      );
      cart = ok(await lina.q("pos.cart.get", reg));
    }
    request += 1;
    const sale = ok(
      await lina.m("pos.processPayment", {
        ...reg,
        shiftId,
        clientRequestId: `return-test-${request}`,
        paymentMethod: "cash",
        expectedCartTotalUsd: cart.totalUsd,
        ...extra,
      }),
      "the sale",
    );
    return sale.transactionNumber;
  }

  const lookup = async (number: string) => ok(await lina.q("pos.returns.lookupOrder", { transactionNumber: number }));
  const giveBack = (sale: any, quantity: number, fields: object = {}) =>
    lina.m("pos.returns.create", {
      originalTransactionId: sale.transaction.id,
      lines: [{ itemId: sale.items[0].id, quantity }],
      type: "refund",
      registerId: reg.registerId,
      ...fields,
    });

  test("finds a sale by its number, and returns one of three at a time as 3.33, 3.34 and 3.33", async () => {
    const number = await sell([{ variantId: juice.id, quantity: 3 }], 0.5);
    assert.equal(await lookup("  nope  "), null);
    const found = await lookup(` ${number.toLowerCase()} `);
    assert.equal(found.transaction.status, "completed");
    assert.deepEqual(
      [found.items[0].quantity, found.items[0].unitPriceUsd, found.items[0].discountAmount, found.items[0].availableQuantity],
      [3, "3.50", "0.50", 3],
    );
    const refunds: string[] = [];
    const lineTotals: number[] = [];
    for (let i = 0; i < 3; i++) {
      const done = ok(await giveBack(await lookup(number), 1));
      refunds.push(done.refundAmountUsd);
      // The return's paper says the same of its line as of its total.
      lineTotals.push(ok(await lina.q("pos.receipt", { transactionId: done.id })).items[0].lineTotalUsd);
    }
    assert.deepEqual(refunds, ["3.33", "3.34", "3.33"]);
    assert.deepEqual(lineTotals, [3.33, 3.34, 3.33]);
    const after = await lookup(number);
    assert.deepEqual([after.items[0].returnedQuantity, after.items[0].availableQuantity], [3, 0]);
    assert.equal((await giveBack(after, 1)).code, "BAD_REQUEST", "nothing is left of the line");
  });

  test("two returns of the same line at once take back no more than is left", async () => {
    const sale = await lookup(await sell([{ variantId: juice.id, quantity: 3 }], 0.5));
    const answers = await Promise.all([giveBack(sale, 2), giveBack(sale, 2)]);
    assert.deepEqual(answers.map((a) => a.code ?? "ok").sort(), ["BAD_REQUEST", "ok"]);
    assert.equal((await lookup(sale.transaction.id)).items[0].availableQuantity, 1);
  });

  test("refuses what cannot be returned, each by its code, and records nothing", async () => {
    const sale = await lookup(await sell([{ variantId: juice.id, quantity: 3 }], 0.5));
    const line = sale.items[0].id;
    const cases: [string, object, string][] = [
      ["more than bought", { lines: [{ itemId: line, quantity: 4 }] }, "BAD_REQUEST"],
      ["nothing", { lines: [{ itemId: line, quantity: 0 }] }, "BAD_REQUEST"],
      ["part of a unit", { lines: [{ itemId: line, quantity: 0.5 }] }, "BAD_REQUEST"],
      [
        "a line twice",
        {
          lines: [
            { itemId: line, quantity: 1 },
            { itemId: line, quantity: 1 },
          ],
        },
        "BAD_REQUEST",
      ],
      ["a line of another sale", { lines: [{ itemId: "txn_9-l1", quantity: 1 }] }, "BAD_REQUEST"],
      ["a serial never sold", { serials: [{ variantId: juice.id, serial: "SN-1" }] }, "BAD_REQUEST"],
      ["an exchange for no register", { type: "exchange", registerId: undefined }, "BAD_REQUEST"],
      ["a sale that does not exist", { originalTransactionId: "txn_nope" }, "NOT_FOUND"],
    ];
    for (const [what, fields, code] of cases) assert.equal((await giveBack(sale, 1, fields)).code, code, what);
    assert.equal((await lookup(sale.transaction.id)).items[0].availableQuantity, 3);
  });

  test("a refund above the cashier's limit waits for a supervisor, tells so by its code, and changes nothing until approved", async () => {
    const sale = await lookup(await sell([{ variantId: cocktail.id, quantity: 20 }]));
    const refused = await giveBack(sale, 20);
    assert.deepEqual([refused.code, refused.domainCode], ["FORBIDDEN", "RETURN_OVER_LIMIT"]);
    assert.match(refused.message!, /exceeds your limit/);
    assert.equal((await lookup(sale.transaction.id)).items[0].availableQuantity, 20);
    const approved = (pin: string) =>
      lina.m("pos.returns.createWithOverride", {
        originalTransactionId: sale.transaction.id,
        lines: [{ itemId: sale.items[0].id, quantity: 20 }],
        type: "refund",
        registerId: reg.registerId,
        supervisorPin: pin,
        overrideReason: "damaged batch",
      });
    assert.equal((await approved(pins.usr_cashier)).code, "FORBIDDEN", "a cashier does not approve their own refund");
    assert.equal((await lookup(sale.transaction.id)).items[0].availableQuantity, 20);
    const done = ok(await approved(pins.usr_manager));
    assert.equal(done.refundAmountUsd, sale.transaction.totalUsd);
    assert.deepEqual(done.refundLegs, [
      { method: "cash", currency: "USD", amountUsd: done.refundAmountUsd, amountNative: done.refundAmountUsd },
    ]);
    const receipt = ok(await lina.q("pos.receipt", { transactionId: done.id }));
    assert.deepEqual(
      [receipt.isReturn, receipt.transactionNumber, receipt.totalUsd],
      [true, done.returnNumber, Number(done.refundAmountUsd)],
    );
  });

  test("an exchange's credit waits on the register until its next sale spends it, once", async () => {
    const sale = await lookup(await sell([{ variantId: juice.id, quantity: 3 }], 0.5));
    const exchange = ok(await giveBack(sale, 1, { type: "exchange" }));
    assert.deepEqual(exchange.refundLegs, []);
    const pending = ok(await lina.q("pos.returns.getPending", reg));
    assert.deepEqual([pending.id, pending.refundAmountUsd, pending.originalTransactionId], [exchange.id, "3.33", sale.transaction.id]);
    assert.equal((await giveBack(sale, 1, { type: "exchange" })).code, "CONFLICT", "one exchange waits on a register at a time");
    const spend = { exchangeReturnId: exchange.id, exchangeCreditUsd: "3.33", amountTendered: 20 };
    assert.equal(
      (
        await lina.m("pos.processPayment", {
          ...reg,
          shiftId,
          clientRequestId: "too-much-credit",
          paymentMethod: "cash",
          expectedCartTotalUsd: "0.00",
          ...spend,
          exchangeCreditUsd: "9.00",
        })
      ).code,
      "BAD_REQUEST",
    );
    await sell([{ variantId: juice.id, quantity: 1 }], undefined, spend);
    assert.equal(ok(await lina.q("pos.returns.getPending", reg)), null);
    const again = await lina.m("pos.cart.addItem", { ...reg, variantId: juice.id, quantity: 1 });
    const twice = await lina.m("pos.processPayment", {
      ...reg,
      shiftId,
      clientRequestId: "spent-twice",
      paymentMethod: "cash",
      expectedCartTotalUsd: ok(again).totalUsd,
      ...spend,
    });
    assert.equal(twice.code, "CONFLICT", "a spent credit is not spent again");
    assert.equal((await lina.m("pos.returns.cancelExchange", { returnId: exchange.id })).code, "NOT_FOUND");
  });

  test("an exchange cancelled becomes a refund the way the sale was paid", async () => {
    const sale = await lookup(await sell([{ variantId: juice.id, quantity: 3 }], 0.5));
    const exchange = ok(await giveBack(sale, 3, { type: "exchange" }));
    assert.equal(ok(await lina.q("pos.receipt", { transactionId: exchange.id })).paymentMethod, "", "an exchange's paper names no payment");
    const cancelled = ok(await lina.m("pos.returns.cancelExchange", { returnId: exchange.id }));
    assert.deepEqual(cancelled.refundLegs, [{ method: "cash", currency: "USD", amountUsd: "10.00", amountNative: "10.00" }]);
    assert.equal(ok(await lina.q("pos.returns.getPending", reg)), null);
    assert.equal(ok(await lina.q("pos.receipt", { transactionId: exchange.id })).paymentMethod, "cash");
    assert.equal((await lookup(sale.transaction.id)).items[0].availableQuantity, 0, "the goods stay returned");
  });
});
