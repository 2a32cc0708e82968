import { describe, expect, it } from "vitest";
import { englishText } from "../../test/english-text";
import {
  type ReportFormat,
  type ReportRow,
  paymentBreakdownSection,
  roundingRows,
  scopeText,
  tendersSection,
  xReportPayload,
  xReportScreenSections,
  zReportPayload,
  zReportScreenSections,
  categoriesSection,
  liraDrawerSection,
} from "./reports";

const fmt: ReportFormat = {
  t: (key, params) => englishText(key, params ?? {}),
  usd: (amount) => `$${Number(amount).toFixed(2)}`,
  money: (amount, currency) => `${amount} ${currency}`,
  count: String,
  dateTime: (value) => `at ${String(value)}`,
  arabic: false,
};

const pairs = (rows: ReportRow[]) =>
  rows.map((row) => (row.type === "labelValue" || row.type === "subtotal" ? [row.label, row.value] : [row.type]));

describe("report sections", () => {
  it("takes the price conversion out of the rounding, exactly", () => {
    expect(pairs(roundingRows({ roundingUsd: 0.03, priceConversionUsd: "0.01" }, fmt))).toEqual([
      ["Rounding (included)", "$0.02"],
      ["Lira price conversion (included)", "$0.01"],
    ]);
    expect(roundingRows({ roundingUsd: 0.1, priceConversionUsd: 0.1 }, fmt)).toHaveLength(1);
  });

  it("breaks payments down with and without the sales settlement", () => {
    expect(pairs(paymentBreakdownSection({ cashPaymentsUsd: 10, cardPaymentsUsd: 5, codPendingUsd: 0 }, fmt).rows)).toEqual([
      ["Cash Payments", "$10.00"],
      ["Card Payments", "$5.00"],
    ]);
    const settled = paymentBreakdownSection(
      { salesSettlement: { cashUsd: "10.10", cardUsd: "0", onAccountUsd: "5", returnsUsd: "0", salesUsd: "15.10" } },
      fmt,
    );
    expect(pairs(settled.rows)).toEqual([
      ["Cash Payments", "$10.10"],
      ["Card Payments", "$0.00"],
      ["On account", "$5.00"],
      ["separator"],
      ["Net Sales", "$15.10"],
    ]);
  });

  it("lists tenders by method and currency, and change per currency", () => {
    const section = tendersSection(
      [
        { method: "cash", currency: "LBP", count: 3, amountUsd: 20, amountNative: 1790000 },
        { method: "voucher", currency: "USD", count: 1, amountUsd: 5 },
      ],
      [{ amount: 5000, currency: "LBP" }],
      fmt,
    );
    expect(pairs(section.rows)).toEqual([
      ["Cash LBP (3)", "1790000 LBP"],
      ["voucher USD (1)", "$5.00"],
      ["Change given", "5000 LBP"],
    ]);
  });

  it("shows categories with quantities to four decimals", () => {
    const section = categoriesSection({ rows: [{ name: null, quantity: 1.23456, netUsd: 3 }], notOnLinesUsd: 0.5, netUsd: 3.5 }, fmt);
    expect(section.rows[1]).toEqual({
      type: "table",
      cells: [
        { text: "No category", align: "left", bold: false },
        { text: "1.2346", align: "right", bold: false },
        { text: "$3.00", align: "right", bold: false },
      ],
    });
    expect(pairs(section.rows.slice(2))).toEqual([
      ["Not on a line (rounding, delivery fee)", "$0.50"],
      ["separator"],
      ["Net Sales (USD)", "$3.50"],
    ]);
  });

  it("leaves the lira drawer out when there is nothing in lira", () => {
    expect(liraDrawerSection({ expectedLbp: 0 }, fmt)).toBeNull();
    expect(
      pairs(liraDrawerSection({ cashSalesLbp: 500000, expectedLbp: 500000, closingLbp: 495000, discrepancyLbp: -5000 }, fmt)!.rows),
    ).toEqual([
      ["Cash Sales", "+500000 LBP"],
      ["separator"],
      ["Expected lira", "500000 LBP"],
      ["Counted lira", "495000 LBP"],
      ["Lira difference", "-5000 LBP"],
    ]);
  });

  it("names the scope", () => {
    const t = fmt.t;
    expect([scopeText("Till 1", "Hamra", t), scopeText(null, "Hamra", t), scopeText(null, null, t)]).toEqual([
      "Till 1 · Hamra",
      "Hamra",
      "Whole business",
    ]);
  });
});

describe("report payloads", () => {
  it("builds the X report with returns shown as less even when there are none", () => {
    const payload = xReportPayload(
      {
        registerName: "Till 1",
        cashierName: "Lina",
        openedAt: "08:00",
        transactionCount: 4,
        returnCount: 0,
        totalSalesUsd: "40",
        totalReturnsUsd: 0,
        openingCash: 100,
        drawerCashSalesUsd: 40,
        expectedCash: 140,
        cashPaymentsUsd: 40,
        cardPaymentsUsd: 0,
      },
      { businessName: "Shop", fetchedAt: 1000 },
      fmt,
    );
    expect(payload.title).toBe("X-Report (Mid-Shift)");
    expect(payload.sections.map((s) => s.title)).toEqual(["Net Sales", "Transactions", "Payment Breakdown", "Cash Drawer"]);
    expect(pairs(payload.sections[0]!.rows)).toEqual([
      ["Total Sales", "$40.00"],
      ["Total Returns", "-$0.00"],
      ["separator"],
      ["Net Sales", "$40.00"],
    ]);
    expect(pairs(payload.sections[3]!.rows)).toEqual([
      ["Opening Cash", "$100.00"],
      ["Cash Sales", "+$40.00"],
      ["separator"],
      ["Expected Cash", "$140.00"],
    ]);
    expect(payload.footerLines).toEqual(["Shop", "Register: Till 1", "Cashier: Lina", "Opened: at 08:00", "Generated: at 1000"]);
  });

  it("builds the Z report with its scope on the date line and its top items", () => {
    const payload = zReportPayload(
      {
        date: "2025-06-15",
        scope: { registerName: "Till 1" },
        transactionCount: 2,
        totalSales: 30,
        netSalesUsd: 30,
        averageTransactionUsd: 15,
        tenders: [],
        topItems: [{ productName: "Tea", variantSku: "T-1", totalQuantity: 2, totalUsd: 30 }],
      },
      { businessName: "Shop", fetchedAt: 5 },
      fmt,
    );
    expect(payload.headerLines).toEqual(["2025-06-15 · Till 1"]);
    expect(payload.sections.map((s) => s.title)).toEqual(["Transactions", "Top Selling Items"]);
    expect(payload.sections[1]!.rows[1]).toMatchObject({
      type: "table",
      cells: [{ text: "Tea (T-1)" }, { text: "2" }, { text: "$30.00" }],
    });
  });
});

describe("report screens", () => {
  const openShift = {
    openingCash: 100,
    drawerCashSalesUsd: 40,
    expectedCash: 140,
    cashPaymentsUsd: 40,
    cardPaymentsUsd: 0,
    deliveryFeesUsd: 3,
    driverFeesKeptUsd: 1,
  };
  const cashDrawer = (summary: Parameters<typeof xReportScreenSections>[0]) =>
    xReportScreenSections(summary, fmt).find((section) => section.title === "Cash Drawer")!.rows;

  it("gives the X screen's cards without the tiles' figures, delivery fees kept only without hand-ins", () => {
    expect(xReportScreenSections(openShift, fmt).map((s) => s.title)).toEqual(["Payment Breakdown", "Delivery", "Cash Drawer"]);
    const delivery = (handInsFeesUsd?: string) =>
      pairs(xReportScreenSections({ ...openShift, handInsFeesUsd }, fmt).find((s) => s.title === "Delivery")!.rows);
    expect(delivery()).toEqual([
      ["Delivery fees charged", "$3.00"],
      ["Delivery fees kept by drivers", "$1.00"],
    ]);
    expect(delivery("1")).toEqual([["Delivery fees charged", "$3.00"]]);
    expect(pairs(cashDrawer(openShift))).toEqual([
      ["Opening Cash", "$100.00"],
      ["Cash Sales", "+$40.00"],
      ["separator"],
      ["Expected Cash", "$140.00"],
    ]);
  });

  it.each([
    ["exactly right", "140.00", "0.00", "positive"],
    ["a cent over", "140.01", "0.01", "destructive"],
    ["short", "120", "-20", "destructive"],
  ])("once closed %s, the drawer card shows the count and a difference toned %s", (_, closingCash, discrepancy, tone) => {
    const rows = cashDrawer({ ...openShift, closingCash, discrepancy });
    expect(rows.slice(-2)).toEqual([
      { type: "labelValue", label: "Closing Cash", value: fmt.usd(closingCash) },
      { type: "labelValue", label: "Discrepancy", value: fmt.usd(discrepancy), bold: true, tone },
    ]);
  });

  it("gives the Z screen's cards in their order, delivery only when there were fees", () => {
    const daily = {
      date: "2025-06-15",
      deliveryFeesUsd: 4,
      driverFeesKeptUsd: 1,
      tenders: [{ method: "card", currency: "USD", count: 1, amountUsd: 4 }],
      categories: { rows: [], netUsd: 4 },
      employeeSales: { count: 1, chargedUsd: 2, givenUsd: 1 },
    };
    expect(zReportScreenSections(daily, fmt).map((s) => s.title)).toEqual([
      "Delivery",
      "Payments by currency",
      "Sales by category",
      "Employee sales",
    ]);
    expect(zReportScreenSections({ ...daily, deliveryFeesUsd: 0, driverFeesKeptUsd: 0, tenders: [] }, fmt).map((s) => s.title)).toEqual([
      "Sales by category",
      "Employee sales",
    ]);
  });
});
