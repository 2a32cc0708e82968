// Taking a payment: once per request id, whatever is sent again; refused
// when it does not cover the cart, names no customer for an account sale,
// or the cart moved on; and the knob that takes a payment and loses the
// answer. Account sales past a customer's credit hold or limit until a
// supervisor approves, and loyalty points taken off a sale.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, useServer } from "./helpers.js";
import { espresso as espressoProduct, frontTill as reg, ok, openAndRing, pins, tillAs, type Till } from "./till-helpers.js";

const espresso = espressoProduct.variants[0]!;

describe("pos.processPayment", () => {
  const s = useServer();
  let till: Till;
  let shiftId: string;
  let total: string;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
    ({ shiftId, total } = await openAndRing(till, 2));
  });
  const pay = (fields: object) =>
    till.m("pos.processPayment", {
      ...reg,
      shiftId,
      clientRequestId: "req-0001-aaaa",
      paymentMethod: "cash",
      expectedCartTotalUsd: total,
      ...fields,
    });
  const sales = async () => (await control(s.get(), "payments", undefined, "GET")) as { id: string; payments: unknown[] }[];

  test("a repeat of a request id answers the first sale and never charges again", async () => {
    const first = ok(await pay({ amountTendered: 20 }));
    assert.match(first.id, /^txn_/);
    assert.equal(ok(await till.q("pos.cart.get", reg)).items.length, 0, "the paid cart is gone");
    // The retry comes with the cart now empty and another total: still the same sale.
    const again = ok(await pay({ amountTendered: 20, expectedCartTotalUsd: "0.00" }));
    assert.equal(again.id, first.id);
    assert.equal((await sales()).length, 1);
  });

  test("refuses a payment it cannot take, and takes nothing", async () => {
    const cases: [string, object, string][] = [
      ["short cash", { amountTendered: 0.5 }, "BAD_REQUEST"],
      ["a negative tender", { amountTendered: -5 }, "BAD_REQUEST"],
      ["on account without a customer", { paymentMethod: "cod" }, "BAD_REQUEST"],
      ["legs short of the total", { payments: [{ method: "card", amountUsd: 1 }] }, "BAD_REQUEST"],
      ["a total the cart no longer has", { expectedCartTotalUsd: "999.00" }, "CONFLICT"],
      ["a tender that is no number", { amountTendered: "abc" }, "BAD_REQUEST"],
    ];
    for (const [what, fields, code] of cases) assert.equal((await pay(fields)).code, code, what);
    assert.equal((await sales()).length, 0);
    assert.equal(ok(await till.q("pos.cart.get", reg)).items.length, 1, "the cart is untouched");
  });

  test("splits into legs with one on account for a chosen customer", async () => {
    const cents = Math.round(Number(total) * 100);
    const legs = [
      { method: "cash", amountUsd: (cents - 100) / 100, amountTendered: (cents - 100) / 100 },
      { method: "cod", amountUsd: 1 },
    ];
    ok(await pay({ payments: legs, customerId: "cus_nour" }));
    assert.equal((await sales())[0]!.payments.length, 2);
  });

  test("the receipt shows what each leg handed over and the change as the till settled it", async () => {
    const receiptOf = async (fields: object, id: string) => {
      const sale = ok(await till.m("pos.processPayment", { ...reg, shiftId, clientRequestId: id, expectedCartTotalUsd: total, ...fields }));
      const receipt = ok(await till.q("pos.receipt", { transactionId: sale.id }));
      total = ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.id, quantity: 2 })).totalUsd;
      return receipt;
    };
    const due = Number(total);
    // $50 handed over, the change given in lira: the exact change at 89,500 rounded to the shop's 5,000.
    const tender = {
      paymentMethod: "cash",
      payments: [{ method: "cash", amountUsd: due, currency: "USD", amountNative: "50", changeCurrency: "LBP" }],
    };
    const paper = await receiptOf(tender, "req-0002-bbbb");
    const exactLira = (50 - due) * 89_500;
    const [leg] = paper.paymentSplits!;
    assert.equal(leg!.tenderedNative, 50);
    assert.equal(leg!.changeCurrency, "LBP");
    const changeLira = Math.round(exactLira / 5000) * 5000;
    assert.equal(leg!.changeNative, changeLira);
    assert.equal(paper.amountTendered, 50);
    // The lira handed back are worth a little less than the dollars owed: the leg kept
    // more than was due, and the sale comes to what the leg kept, with the difference
    // as its rounding (two espressos: $3.50 due, $3.52 kept, 4,160,000 LBP back).
    const keptCents = 5000 - Math.round((changeLira * 100) / 89_500);
    assert.equal(leg!.amountUsd, keptCents / 100);
    assert.deepEqual([paper.totalUsd, paper.roundingUsd], [keptCents / 100, (keptCents - Math.round(due * 100)) / 100]);
    assert.notEqual(paper.roundingUsd, 0, "the case shows a rounding");
    // Its lira total is what the sale comes to in cash, as on the till's own receipts.
    assert.equal(paper.totalLbp, Math.round((keptCents * 895) / 5000) * 5000);
    // Plain dollar legs keep what was tendered, and the cash leg its change.
    const split = {
      paymentMethod: "cash",
      payments: [
        { method: "card", amountUsd: 1 },
        { method: "cash", amountUsd: due - 1, amountTendered: 20 },
      ],
    };
    const legs = (await receiptOf(split, "req-0003-cccc")).paymentSplits!;
    assert.deepEqual(
      legs.map((l: { method: string; amountTendered: number | null; changeGiven: number | null }) => [
        l.method,
        l.amountTendered,
        l.changeGiven,
      ]),
      [
        ["card", null, 0],
        ["cash", 20, Math.round((21 - due) * 100) / 100],
      ],
    );
    // A settled split: the dollar cash leg before the lira one keeps its own tender and change.
    const lira = Math.round(((due - 1) * 89_500) / 5000) * 5000;
    const settled = {
      paymentMethod: "cash",
      payments: [
        { method: "cash", amountUsd: 1, currency: "USD", amountNative: "1.00", amountTendered: 5 },
        { method: "cash", amountUsd: due - 1, currency: "LBP", amountNative: String(lira) },
      ],
    };
    const [dollars] = (await receiptOf(settled, "req-0004-dddd")).paymentSplits!;
    assert.deepEqual([dollars!.tenderedNative, dollars!.changeNative, dollars!.changeCurrency, dollars!.changeGiven], [5, 4, "USD", 4]);
  });

  test("an app order on the app's account prints as such: the method, the app and its number, nothing handed over", async () => {
    ok(await till.m("pos.cart.setDeliveryApp", { ...reg, appId: "dap_wasel", orderNumber: "W-17" }));
    const sale = ok(
      await pay({ paymentMethod: "cod", deliveryApp: { appId: "dap_wasel", orderNumber: "W-17" }, orderType: "online_order" }),
    );
    const paper = ok(await till.q("pos.receipt", { transactionId: sale.id }));
    assert.deepEqual(
      [paper.paymentMethod, paper.deliveryApp, paper.amountTendered, paper.roundingUsd, paper.totalUsd],
      ["cod", { name: "Wasel", orderNumber: "W-17" }, null, 0, Number(total)],
    );
  });

  test("the lost-answer knob takes the payment and answers a time-out; the retry is answered", async () => {
    await control(s.get(), "payment", { answersLost: 1 });
    assert.equal((await pay({})).code, "GATEWAY_TIMEOUT");
    assert.equal((await sales()).length, 1, "taken although unanswered");
    const again = ok(await pay({}));
    assert.equal(again.id, (await sales())[0]!.id);
    assert.equal((await sales()).length, 1);
  });
});

describe("account sales past a customer's credit, and loyalty points", () => {
  const s = useServer();
  let till: Till;
  let shiftId: string;
  let totalCents: number;
  beforeEach(async () => {
    await control(s.get(), "reset");
    till = await tillAs(s.get(), "usr_cashier");
    // Ten espressos: more than the $5 left under Hala's limit, and more than Nour's points are worth.
    const opened = await openAndRing(till, 10);
    shiftId = opened.shiftId;
    totalCents = Math.round(Number(opened.total) * 100);
  });
  let request = 0;
  const pay = (fields: object) =>
    till.m("pos.processPayment", {
      ...reg,
      shiftId,
      clientRequestId: `req-credit-${++request}`,
      paymentMethod: "cod",
      expectedCartTotalUsd: (totalCents / 100).toFixed(2),
      ...fields,
    });
  const sales = async () =>
    (await control(s.get(), "payments", undefined, "GET")) as { creditApprovedBy: string | null; loyaltyPointsRedeemed: number }[];
  const approval = (supervisorPin: string) => ({ creditOverride: { supervisorPin, reason: "known customer" } });

  test("refuses an account sale for a customer on hold or past their limit until a supervisor approves it", async () => {
    const cases: [string, object, string][] = [
      ["on hold", { customerId: "cus_fouad" }, "CUSTOMER_ON_CREDIT_HOLD"],
      ["past the limit", { customerId: "cus_hala" }, "CREDIT_LIMIT_EXCEEDED"],
    ];
    for (const [what, fields, domainCode] of cases) {
      const refused = await pay(fields);
      assert.deepEqual([refused.code, refused.domainCode], ["FORBIDDEN", domainCode], what);
      const wrong = await pay({ ...fields, ...approval("0000") });
      assert.deepEqual([wrong.code, wrong.domainCode], ["FORBIDDEN", undefined], `${what}: a wrong PIN`);
      const own = await pay({ ...fields, ...approval(pins.usr_cashier) });
      assert.equal(own.code, "FORBIDDEN", `${what}: the cashier's own PIN`);
    }
    assert.equal((await sales()).length, 0, "nothing was taken");
    ok(await pay({ customerId: "cus_fouad", ...approval(pins.usr_manager) }));
    assert.equal((await sales())[0]!.creditApprovedBy, "usr_manager");
  });

  test("lets through what stays under the limit, and counts what went on account against it", async () => {
    const legs = (codCents: number) => [
      { method: "cash", amountUsd: (totalCents - codCents) / 100, amountTendered: (totalCents - codCents) / 100 },
      { method: "cod", amountUsd: codCents / 100 },
    ];
    ok(await pay({ customerId: "cus_hala", paymentMethod: "cash", payments: legs(400) }));
    assert.equal((await sales())[0]!.creditApprovedBy, null);
    // $24 owed now: another $2 on account is past the $25 limit.
    ok(await till.m("pos.cart.addItem", { ...reg, variantId: espresso.id, quantity: 10 }));
    const again = await pay({ customerId: "cus_hala", paymentMethod: "cash", payments: legs(200) });
    assert.equal(again.domainCode, "CREDIT_LIMIT_EXCEEDED");
    // Cash is never held back by the customer's credit.
    ok(await pay({ customerId: "cus_fouad", paymentMethod: "cash", amountTendered: totalCents / 100 }));
  });

  test("takes loyalty points off the sale and the card, worth what the programme says", async () => {
    const card = () => till.q("loyalty.card.getByCustomer", { customerId: "cus_nour" }).then(ok);
    assert.deepEqual((await card()).program, { pointsPerDollarRedemption: "100", minRedeemPoints: 200 });
    const cash = (cents: number) => ({ customerId: "cus_nour", paymentMethod: "cash", amountTendered: cents / 100 });
    const cases: [string, object][] = [
      ["below the minimum", { loyaltyPointsToRedeem: 150, loyaltyCreditUsd: 1.5 }],
      ["above the balance", { loyaltyPointsToRedeem: 1300, loyaltyCreditUsd: 13 }],
      ["a credit the points are not worth", { loyaltyPointsToRedeem: 300, loyaltyCreditUsd: 5 }],
      ["a credit without points", { loyaltyCreditUsd: 3 }],
    ];
    for (const [what, fields] of cases) assert.equal((await pay({ ...cash(totalCents - 300), ...fields })).code, "BAD_REQUEST", what);
    ok(await pay({ ...cash(totalCents - 300), loyaltyPointsToRedeem: 300, loyaltyCreditUsd: 3 }));
    assert.equal((await card()).pointsBalance, 950);
    assert.equal((await sales())[0]!.loyaltyPointsRedeemed, 300);
    assert.equal(ok(await till.q("loyalty.card.getByCustomer", { customerId: "cus_georges" })), null, "no card");
  });
});
