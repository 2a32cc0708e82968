// The shift report and the till reports: a closed shift's report carries its
// count, its difference and who approved it; the day's summary names its
// scope; each report is refused to those who may not see it. A shift's
// figures count every sale paid or replayed in it, with its tenders and
// change in both currencies, every return recorded on it with what it handed
// back, and every drawer movement; the close measures the count against them.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { demoCatalogue } from "../src/catalogue.js";
import { control, useServer } from "./helpers.js";
import { frontTill, ok, openAndRing, tillAs, type Till } from "./till-helpers.js";

const variantOf = (name: string) => demoCatalogue().products.find((p) => p.en === name)!.variants[0]!;
const fattoush = variantOf("Fattoush");
const croissant = variantOf("Cheese croissant");
const espresso = variantOf("Espresso");
const laban = variantOf("Laban yoghurt 200 g");

describe("shift and till reports", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("a shift closed over the threshold reports its count, both differences and the approving supervisor", async () => {
    const karim = await tillAs(s.get(), "usr_manager");
    const { id } = ok(
      await karim.m("pos.shifts.open", { registerId: "reg_front", cashierId: "usr_manager", openingCash: 115, openingCashLbp: 900_000 }),
    );
    const open = ok(await karim.q("pos.reports.shiftClose", { shiftId: id }));
    assert.deepEqual([open.status, open.closedBy, open.drawer.countedUsd, open.drawer.expectedUsd], ["open", null, null, "115.00"]);
    ok(
      await karim.m("pos.shifts.close", {
        shiftId: id,
        closingCash: 100,
        closingCashLbp: 0,
        varianceReason: "Change given twice",
        supervisorPin: "4826",
      }),
    );
    const closed = ok(await karim.q("pos.reports.shiftClose", { shiftId: id }));
    assert.deepEqual(
      [closed.status, closed.businessName, closed.registerName, closed.closedBy, closed.varianceReason],
      ["closed", "Demo Market", "Front Till", "Karim Nassar", "Change given twice"],
    );
    assert.deepEqual(
      [closed.drawer.countedUsd, closed.drawer.discrepancyUsd, closed.drawer.countedLbp, closed.drawer.discrepancyLbp],
      ["100.00", "-15.00", "0", "-900000"],
    );
    assert.ok(closed.varianceApprovedBy, "the supervisor who typed the PIN is named");
    assert.notEqual(closed.varianceApprovedBy, "Karim Nassar");
  });

  test("the day's summary names its scope: this till, a location, the whole business", async () => {
    const karim = await tillAs(s.get(), "usr_manager");
    const till = ok(await karim.q("pos.reports.dailySummary", { date: "2026-12-16", registerId: "reg_front" }));
    assert.deepEqual(till.scope, { registerName: "Front Till", locationName: "Main Store" });
    const location = ok(await karim.q("pos.reports.dailySummary", { date: "2026-12-16", locationId: "loc_main" }));
    assert.deepEqual(location.scope, { registerName: null, locationName: "Main Store" });
    const whole = ok(await karim.q("pos.reports.dailySummary", { date: "2026-12-16" }));
    assert.deepEqual(whole.scope, { registerName: null, locationName: null });
    assert.equal((await karim.q("pos.reports.dailySummary", { date: "16/12/2026" })).code, "BAD_REQUEST");
    assert.equal((await karim.q("pos.reports.dailySummary", { date: "2026-12-16", locationId: "loc_cafe" })).code, "NOT_FOUND");
  });

  test("reports are refused to those who may not see them", async () => {
    const lina = await tillAs(s.get(), "usr_cashier");
    assert.equal((await lina.q("pos.reports.shiftClose", { shiftId: "shf_second" })).code, "FORBIDDEN");
    assert.equal((await lina.q("pos.reports.dailySummary", { date: "2026-12-16" })).code, "FORBIDDEN");
    assert.equal((await lina.q("pos.reports.cashierPerformance", { cashierId: "usr_cashier" })).code, "FORBIDDEN");
    const karim = await tillAs(s.get(), "usr_manager");
    assert.equal(ok(await karim.q("pos.reports.cashierPerformance", { cashierId: "usr_manager" })).cashierName, "Karim Nassar");
    assert.equal(
      (await karim.q("pos.reports.cashierPerformance", { cashierId: "usr_cashier" })).code,
      "FORBIDDEN",
      "others need pos.user.view",
    );
  });

  test("the people list searches names and e-mails, pages, finds chosen ids, and is only for those who may view people", async () => {
    const karim = await tillAs(s.get(), "usr_manager");
    assert.equal((await karim.q("pos.users.page", { status: "active", limit: 50, offset: 0 })).code, "FORBIDDEN");
    const maya = await tillAs(s.get(), "usr_owner");
    const names = (answer: { items: { name: string }[]; total: number }) => [answer.items.map((p) => p.name), answer.total];
    assert.deepEqual(names(ok(await maya.q("pos.users.page", { status: "active", search: " LINA", limit: 50, offset: 0 }))), [
      ["Lina Saad"],
      1,
    ]);
    assert.deepEqual(names(ok(await maya.q("pos.users.page", { status: "active", search: "karim@", limit: 50, offset: 0 }))), [
      ["Karim Nassar"],
      1,
    ]);
    const everyone = ok(await maya.q("pos.users.page", { status: "active", limit: 2, offset: 2 }));
    assert.deepEqual([everyone.items.length, everyone.total], [2, 8]);
    assert.deepEqual(names(ok(await maya.q("pos.users.page", { status: "deactivated", limit: 50, offset: 0 }))), [[], 0]);
    assert.deepEqual(names(ok(await maya.q("pos.users.page", { ids: ["usr_driver", "usr_nobody"], limit: 1 }))), [["Omar Farah"], 1]);
    const herself = ok(await maya.q("pos.users.getById", { userId: "usr_owner" }));
    assert.deepEqual([herself.roleName, herself.hasPin, herself.signsInElsewhere], ["Owner", true, true]);
    assert.equal((await maya.q("pos.users.getById", { userId: "usr_nobody" })).code, "NOT_FOUND");
  });
});

describe("a shift's figures", () => {
  const s = useServer();
  let lina: Till;
  let karim: Till;
  let shiftId: string;
  let request = 0;
  beforeEach(async () => {
    await control(s.get(), "reset");
    lina = await tillAs(s.get(), "usr_cashier");
    karim = await tillAs(s.get(), "usr_manager");
    // $7.25 on a shift opened with $100 and 4,475,000 LBP.
    const lines = [fattoush, croissant].map((v) => ({ variantId: v.id, quantity: 1 }));
    ({ shiftId } = await openAndRing(lina, lines, { openingCash: 100, openingCashLbp: 4_475_000 }));
  });
  const pay = async (fields: object) => {
    const total = ok(await lina.q("pos.cart.get", frontTill)).totalUsd;
    return ok(
      await lina.m("pos.processPayment", {
        ...frontTill,
        shiftId,
        clientRequestId: `req-figures-${++request}`,
        expectedCartTotalUsd: total,
        ...fields,
      }),
      "the payment",
    );
  };
  const ring = async (quantity: number) => ok(await lina.m("pos.cart.addItem", { ...frontTill, variantId: espresso.id, quantity }));
  /** $50 for the $7.25, the change in lira; $3.50 by card; $1.75 from $2 in cash; a $20 drop. */
  const ringTheDay = async () => {
    await pay({
      paymentMethod: "cash",
      payments: [{ method: "cash", amountUsd: 7.25, currency: "USD", amountNative: "50", changeCurrency: "LBP" }],
    });
    await ring(2);
    await pay({ paymentMethod: "card" });
    await ring(1);
    await pay({ paymentMethod: "cash", amountTendered: 2 });
    const drop = { ...frontTill, shiftId, userId: "usr_cashier", type: "drop", amount: 20, notes: "to the safe" };
    ok(await lina.m("pos.shifts.recordDrawerEvent", drop));
  };

  test("the summary counts each sale, tender, change and drawer movement in both drawers", async () => {
    await ringTheDay();
    const summary = ok(await karim.q("pos.reports.shiftSummary", { shiftId }));
    assert.deepEqual(
      [summary.transactionCount, summary.totalSalesUsd, summary.cashPaymentsUsd, summary.cardPaymentsUsd],
      [3, "12.51", "9.01", "3.50"],
    );
    // The lira change was rounded to the shop's 5,000: 1,125 LBP kept, a cent more for the sale.
    assert.equal(summary.roundingUsd, "0.01");
    // Dollars: the float, $50 and $2 taken, 25¢ given back, $20 dropped. Lira: the float less the change.
    assert.deepEqual([summary.drawerCashSalesUsd, summary.cashDropsUsd, summary.expectedCash], ["51.75", "20.00", "131.75"]);
    assert.deepEqual([summary.openingLbp, summary.cashSalesLbp, summary.expectedLbp], ["4475000", "-3825000", "650000"]);
    assert.equal(summary.salesSettlement.salesUsd, "12.51");
    assert.equal(summary.liraAtRateUsd, undefined, "lira is counted apart");
  });

  test("the close measures the count against the expected cash, and the report shows how it came about", async () => {
    await ringTheDay();
    // Counting only the floats is $31.75 and 3,825,000 LBP short: over the $20 the business allows.
    const floats = await karim.m("pos.shifts.close", { shiftId, closingCash: 100, closingCashLbp: 4_475_000 });
    assert.deepEqual([floats.code, floats.message], ["FORBIDDEN", "A difference over 20.00 needs a supervisor's approval."]);
    ok(await karim.m("pos.shifts.close", { shiftId, closingCash: 131.75, closingCashLbp: 650_000 }));
    const report = ok(await karim.q("pos.reports.shiftClose", { shiftId }));
    const { drawer } = report;
    assert.deepEqual(
      [drawer.cashSalesUsd, drawer.dropsUsd, drawer.expectedUsd, drawer.discrepancyUsd, drawer.expectedLbp, drawer.discrepancyLbp],
      ["51.75", "20.00", "131.75", "0.00", "650000", "0"],
    );
    assert.deepEqual([report.sales.count, report.sales.totalUsd, report.sales.itemsSold], [3, "12.51", 5]);
    assert.deepEqual(
      report.payments.map((p: { method: string; currency: string; count: number; amountUsd: string }) => [
        p.method,
        p.currency,
        p.count,
        p.amountUsd,
      ]),
      [
        ["cash", "USD", 2, "9.01"],
        ["card", "USD", 1, "3.50"],
      ],
    );
    assert.deepEqual(report.change, [
      { amount: "0.25", currency: "USD" },
      { amount: "3825000", currency: "LBP" },
    ]);
    assert.deepEqual(report.cashiers, [{ name: "Lina Saad", saleCount: 3, totalUsd: "12.51" }]);
    assert.deepEqual(
      report.cashMovements.map((m: { type: string; by: string; amountUsd: string }) => [m.type, m.by, m.amountUsd]),
      [["drop", "Lina Saad", "20.00"]],
    );
    assert.match(report.references.firstSale, /^TX-/);
    assert.notEqual(report.references.firstSale, report.references.lastSale);
    // The X report of the closed shift gives the same count and difference.
    const summary = ok(await karim.q("pos.reports.shiftSummary", { shiftId }));
    assert.deepEqual([summary.closingCash, summary.discrepancy, summary.discrepancyLbp], ["131.75", "0.00", "0"]);
  });

  test("sales and lira movements replayed from a till's outbox count in their shift; one carried in after the close is listed apart", async () => {
    const replay = (clientRequestId: string, fields: object = {}) => ({
      clientRequestId,
      rungAt: new Date().toISOString(),
      transactionNumber: `POS-${clientRequestId}`,
      receiptSnapshot: {},
      exchangeRateUsdToLbp: 89500,
      shiftId,
      paymentMethod: "cash",
      // 1,000,000 LBP for two espressos ($3.50, 313,250 LBP), the change in lira.
      payments: [{ method: "cash", amountUsd: "3.50", currency: "LBP", amountNative: "1000000", changeCurrency: "LBP" }],
      basket: { deliveryFeeUsd: 0, lines: [{ variantId: espresso.id, quantity: 2 }] },
      ...fields,
    });
    ok(await lina.m("pos.replayQueuedSale", replay("crq-fig-0001")));
    const payIn = { clientRequestId: "dev-fig-0001", rungAt: new Date().toISOString(), shiftId, userId: "usr_cashier" };
    ok(
      await lina.m("pos.shifts.replayDrawerEvent", { ...payIn, type: "pay_in", amount: "11.17", currency: "LBP", amountNative: "1000000" }),
    );
    const summary = ok(await karim.q("pos.reports.shiftSummary", { shiftId }));
    assert.equal(summary.transactionCount, 1);
    assert.equal(summary.cashSalesLbp, String(1_000_000 - 685_000), "the lira taken less the lira change, rounded to 5,000");
    assert.equal(summary.cashPayInsLbp, "1000000");
    assert.equal(summary.expectedLbp, String(4_475_000 + 315_000 + 1_000_000));
    assert.equal(summary.expectedCash, "100.00", "the dollar drawer saw none of it");
    ok(await karim.m("pos.shifts.close", { shiftId, closingCash: 100, closingCashLbp: 5_790_000 }));
    const late = replay("crq-fig-0002", { transactionNumber: "POS-late" });
    ok(await karim.m("pos.carryQueuedSale", { ...late, override: { supervisorPin: "4826", reason: "till was offline" } }));
    const report = ok(await karim.q("pos.reports.shiftClose", { shiftId }));
    assert.deepEqual([report.sales.count, report.drawer.discrepancyLbp], [1, "0"], "the count stands as it was made");
    // $3.50 rung, 315,000 LBP kept once the change was rounded: $3.52 taken.
    assert.deepEqual(report.arrivedAfterClose.sales, [
      { transactionNumber: "POS-late", reason: "till was offline", approvedBy: "Maya Haddad", totalUsd: "3.52" },
    ]);
  });

  test("a sale's VAT is worked out line by line by its class, on its receipt and in its shift's report", async () => {
    // The $7.25 of salad and croissant bears 11 % included ($0.50 + $0.22); the yoghurt is exempt.
    ok(await lina.m("pos.cart.addItem", { ...frontTill, variantId: laban.id, quantity: 1 }));
    const { id } = await pay({ paymentMethod: "card" });
    const receipt = ok(await lina.q("pos.receipt", { transactionId: id }));
    assert.deepEqual(
      [receipt.totalUsd, receipt.taxUsd, receipt.taxLbp, receipt.taxLabel, receipt.taxRatePercent],
      [8.74, 0.72, 64440, "VAT", "11"],
    );
    // Two espressos replayed from the outbox: $3.50, of which $0.35 VAT.
    const replayed = {
      clientRequestId: "crq-vat-0001",
      rungAt: new Date().toISOString(),
      transactionNumber: "POS-crq-vat-0001",
      receiptSnapshot: {},
      exchangeRateUsdToLbp: 89500,
      shiftId,
      paymentMethod: "card",
      basket: { deliveryFeeUsd: 0, lines: [{ variantId: espresso.id, quantity: 2 }] },
    };
    ok(await lina.m("pos.replayQueuedSale", replayed));
    const report = ok(await karim.q("pos.reports.shiftClose", { shiftId }));
    assert.deepEqual([report.vatRegistered, report.sales.count, report.sales.vatUsd], [true, 2, "1.07"]);
  });

  test("the day's summary and the cashier's figures count the same sales", async () => {
    await ringTheDay();
    const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Asia/Beirut" }).format(new Date());
    const day = ok(await karim.q("pos.reports.dailySummary", { date: today, registerId: "reg_front" }));
    assert.deepEqual([day.transactionCount, day.totalSalesUsd, day.averageTransactionUsd], [3, "12.51", "4.17"]);
    assert.deepEqual([day.categories.netUsd, day.categories.notOnLinesUsd], ["12.51", "0.01"]);
    assert.deepEqual(
      day.topItems.map((item: { productName: string; totalQuantity: string }) => [item.productName, item.totalQuantity]),
      [
        ["Espresso", "3"],
        ["Fattoush", "1"],
        ["Cheese croissant", "1"],
      ],
    );
    const other = ok(await karim.q("pos.reports.dailySummary", { date: today, registerId: "reg_second" }));
    assert.equal(other.transactionCount, 0, "another till's day is its own");
    const owner = await tillAs(s.get(), "usr_owner");
    const linas = ok(await owner.q("pos.reports.cashierPerformance", { cashierId: "usr_cashier" }));
    assert.deepEqual([linas.transactionCount, linas.totalSalesUsd], [3, "12.51"]);
  });
});

describe("a shift's returns", () => {
  const s = useServer();
  let lina: Till;
  let karim: Till;
  let shiftId: string;
  let request = 0;
  beforeEach(async () => {
    await control(s.get(), "reset");
    lina = await tillAs(s.get(), "usr_cashier");
    karim = await tillAs(s.get(), "usr_manager");
    // A $5.00 fattoush and a $2.25 croissant on a shift opened with $100 and 4,475,000 LBP.
    const lines = [fattoush, croissant].map((v) => ({ variantId: v.id, quantity: 1 }));
    ({ shiftId } = await openAndRing(lina, lines, { openingCash: 100, openingCashLbp: 4_475_000 }));
  });
  /** Pays the cart and answers the sale as the returns screen finds it. */
  const sell = async (fields: object) => {
    const total = ok(await lina.q("pos.cart.get", frontTill)).totalUsd;
    const sale = ok(
      await lina.m("pos.processPayment", {
        ...frontTill,
        shiftId,
        clientRequestId: `req-returns-${++request}`,
        expectedCartTotalUsd: total,
        ...fields,
      }),
      "the payment",
    );
    return ok(await lina.q("pos.returns.lookupOrder", { transactionNumber: sale.transactionNumber }));
  };
  /** Takes back the sale's line at that place, whole. */
  const giveBack = async (sale: any, index: number, type = "refund") =>
    ok(
      await lina.m("pos.returns.create", {
        originalTransactionId: sale.transaction.id,
        lines: [{ itemId: sale.items[index].id, quantity: 1 }],
        type,
        ...frontTill,
      }),
      "the return",
    );
  const summaryOf = async () => ok(await karim.q("pos.reports.shiftSummary", { shiftId }));
  const reportOf = async () => ok(await karim.q("pos.reports.shiftClose", { shiftId }));
  const refundRows = (report: any) => report.refunds.map((r: any) => [r.method, r.count, r.amountUsd]);
  const refundLog = async () =>
    ok(await lina.q("pos.shifts.drawerEvents", { shiftId }))
      .filter((e: any) => e.type === "refund")
      .map((e: any) => [e.amount, e.currency, e.amountNative, e.notes]);

  test("a cash refund of part leaves the drawer: the summary, the drawer log, the close and the report count it", async () => {
    const sale = await sell({ paymentMethod: "cash", amountTendered: 10 });
    const back = await giveBack(sale, 1);
    const summary = await summaryOf();
    assert.deepEqual(
      [summary.returnCount, summary.totalReturnsUsd, summary.salesSettlement.returnsUsd, summary.cashRefundsUsd, summary.expectedCash],
      [1, "2.25", "2.25", "2.25", "105.00"],
    );
    assert.deepEqual([summary.cashRefundsLbp, summary.expectedLbp], ["0", "4475000"], "the lira drawer gave nothing back");
    assert.deepEqual(await refundLog(), [["2.25", "USD", null, back.returnNumber]]);
    const drop = { ...frontTill, shiftId, userId: "usr_cashier", type: "drop", amount: 105.01 };
    assert.match((await lina.m("pos.shifts.recordDrawerEvent", drop)).message!, /^NEGATIVE_BOX: .* it holds \$105\.00\.$/);
    ok(await karim.m("pos.shifts.close", { shiftId, closingCash: 105, closingCashLbp: 4_475_000 }));
    const report = await reportOf();
    const { drawer } = report;
    assert.deepEqual(
      [drawer.cashSalesUsd, drawer.cashRefundsUsd, drawer.expectedUsd, drawer.discrepancyUsd],
      ["7.25", "2.25", "105.00", "0.00"],
    );
    assert.deepEqual(
      [report.sales.totalUsd, report.returns, report.exchanges.count, report.netSalesUsd],
      ["7.25", { totalUsd: "2.25", count: 1, vatUsd: "0.22" }, 0, "5.00"],
    );
    assert.deepEqual(refundRows(report), [["cash", 1, "2.25"]]);
    assert.deepEqual([report.references.firstReturn, report.references.lastReturn], [back.returnNumber, back.returnNumber]);
    const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Asia/Beirut" }).format(new Date());
    const day = ok(await karim.q("pos.reports.dailySummary", { date: today, registerId: "reg_front" }));
    assert.deepEqual([day.returnCount, day.totalReturnsUsd, day.netSalesUsd], [1, "2.25", "5.00"]);
    const other = ok(await karim.q("pos.reports.dailySummary", { date: today, registerId: "reg_second" }));
    assert.equal(other.returnCount, 0, "another till's day took nothing back");
    const owner = await tillAs(s.get(), "usr_owner");
    assert.equal(ok(await owner.q("pos.reports.cashierPerformance", { cashierId: "usr_cashier" })).returnCount, 1);
  });

  test("an exchange spent by the next sale moves no cash; one cancelled is a cash refund", async () => {
    const first = await sell({ paymentMethod: "cash", amountTendered: 10 });
    const exchange = await giveBack(first, 0, "exchange");
    let summary = await summaryOf();
    assert.deepEqual(
      [summary.returnCount, summary.totalReturnsUsd, summary.cashRefundsUsd, summary.expectedCash],
      [1, "5.00", "0.00", "107.25"],
    );
    // The fattoush's $5.00 credit spent on a $7.25 sale: only $2.25 comes into the drawer.
    for (const v of [fattoush, croissant]) ok(await lina.m("pos.cart.addItem", { ...frontTill, variantId: v.id, quantity: 1 }));
    await sell({ paymentMethod: "cash", amountTendered: 2.25, exchangeReturnId: exchange.id, exchangeCreditUsd: "5.00" });
    summary = await summaryOf();
    assert.deepEqual(
      [summary.totalSalesUsd, summary.totalReturnsUsd, summary.salesSettlement.creditsUsd, summary.cashRefundsUsd, summary.expectedCash],
      ["14.50", "5.00", "5.00", "0.00", "109.50"],
    );
    let report = await reportOf();
    assert.deepEqual([report.exchanges, report.netSalesUsd, refundRows(report)], [{ totalUsd: "5.00", count: 1 }, "9.50", []]);
    assert.deepEqual(await refundLog(), []);
    // The first sale's croissant taken back as an exchange, then cancelled: $2.25 leaves the drawer.
    const cancelled = await giveBack(first, 1, "exchange");
    ok(await lina.m("pos.returns.cancelExchange", { returnId: cancelled.id }));
    summary = await summaryOf();
    assert.deepEqual(
      [summary.returnCount, summary.totalReturnsUsd, summary.cashRefundsUsd, summary.expectedCash],
      [2, "7.25", "2.25", "107.25"],
    );
    report = await reportOf();
    assert.deepEqual(
      [report.exchanges, report.returns.count, refundRows(report)],
      [{ totalUsd: "5.00", count: 1 }, 2, [["cash", 1, "2.25"]]],
    );
    assert.deepEqual(await refundLog(), [["2.25", "USD", null, cancelled.returnNumber]]);
  });

  test("a card refund leaves the drawer alone; a lira refund leaves the lira drawer", async () => {
    // 700,000 LBP for the $7.25, 50,000 back: 650,000 LBP kept, and the sale rounded to $7.26.
    const lira = [{ method: "cash", amountUsd: 7.25, currency: "LBP", amountNative: "700000", changeCurrency: "LBP" }];
    const paidInLira = await sell({ paymentMethod: "cash", payments: lira });
    // The croissant's $2.25 goes back in lira at the rate the sale was settled at.
    const liraBack = await giveBack(paidInLira, 1);
    assert.deepEqual(liraBack.refundLegs, [{ method: "cash", currency: "LBP", amountUsd: "2.25", amountNative: "201446" }]);
    ok(await lina.m("pos.cart.addItem", { ...frontTill, variantId: croissant.id, quantity: 1 }));
    const byCard = await sell({ paymentMethod: "card" });
    await giveBack(byCard, 0);
    const summary = await summaryOf();
    assert.deepEqual(
      [summary.cashRefundsUsd, summary.expectedCash, summary.cashRefundsLbp, summary.expectedLbp],
      ["0.00", "100.00", "201446", String(4_475_000 + 650_000 - 201_446)],
    );
    assert.deepEqual([summary.returnCount, summary.totalReturnsUsd], [2, "4.50"]);
    const report = await reportOf();
    assert.deepEqual(refundRows(report), [
      ["cash", 1, "2.25"],
      ["card", 1, "2.25"],
    ]);
    assert.deepEqual([report.drawer.cashRefundsUsd, report.drawer.expectedLbp], ["0.00", "4923554"]);
    assert.deepEqual(await refundLog(), [["2.25", "LBP", "201446", liraBack.returnNumber]]);
  });
});
