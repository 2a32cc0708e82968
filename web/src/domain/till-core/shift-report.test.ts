import { describe, expect, it } from "vitest";
import { i18n } from "../../platform/i18n";
import { closedShift } from "../../test/shift-close-report";
import type { ReportFormat, ReportPayload, ReportRow } from "./report-rows";
import { shiftReportPayload } from "./shift-report";

const fmt: ReportFormat = {
  // The page's English texts: an order type is named by the order screen's word for it.
  t: (key, params) => i18n.t(key, { ns: "pos", lng: "en", ...params }),
  usd: (amount) => `$${Number(amount).toFixed(2)}`,
  money: (amount, currency) => `${amount} ${currency}`,
  count: String,
  dateTime: (value) => (value instanceof Date ? value.toISOString() : String(value)),
  arabic: false,
};

const cells = (row: ReportRow) => {
  if (row.type === "labelValue") return row.bold ? [row.label, row.value, "bold"] : [row.label, row.value];
  if (row.type === "subtotal") return ["=", row.label, row.value];
  if (row.type === "table") return row.cells.map((cell) => cell.text);
  if (row.type === "tableHeader") return ["#", ...row.columns];
  return ["---"];
};
const sectionOf = (payload: ReportPayload, title: string) => payload.sections.find((s) => s.title === title)?.rows.map(cells);
const titles = (payload: ReportPayload) => payload.sections.map((s) => s.title);

describe("the shift report", () => {
  it("titles a closed shift and one still open, and names who closed it only when closed", () => {
    const closed = shiftReportPayload(closedShift(), "paper", 0, fmt);
    expect([closed.title, closed.headerLines, closed.footerLines]).toEqual(["Closing Session", ["Printed: 0"], ["Demo Market"]]);
    expect(sectionOf(closed, "Shift")).toEqual([
      ["Register", "Front Till"],
      ["Opened by", "Lina Saad"],
      ["Opened at", "09:00"],
      ["Closed by", "Karim Nassar"],
      ["Closed at", "17:00"],
    ]);
    const open = shiftReportPayload(closedShift({ status: "open", closedBy: null, closedAt: null }), "screen", 0, fmt);
    expect(open.title).toBe("Shift Report (shift still open)");
    expect(sectionOf(open, "Shift")).toEqual([
      ["Register", "Front Till"],
      ["Opened by", "Lina Saad"],
      ["Opened at", "09:00"],
      ["Rate at close", "89500 LBP"],
      ["Rates used", "89000 LBP – 89500 LBP"],
      ["Sales", "S-1 → S-9"],
      ["Returns", "R-1"],
    ]);
  });

  it("gives the drawer arithmetic, with the day's drops counted on paper and the difference in bold", () => {
    const paper = shiftReportPayload(closedShift(), "paper", 0, fmt);
    expect(sectionOf(paper, "Cash drawer")).toEqual([
      ["Opening Cash", "$100.00"],
      ["Cash Sales", "+$50.00"],
      ["Cash drops (1)", "-$20.00"],
      ["---"],
      ["=", "Expected USD", "$130.00"],
      ["Counted", "$129.50"],
      ["Difference", "$-0.50", "bold"],
    ]);
    const screen = shiftReportPayload(
      closedShift(
        { varianceReason: "Change given twice", varianceApprovedBy: "Rima" },
        { cashSalesUsd: "-5", openingLbp: "900000", expectedLbp: "900000", countedLbp: "0", discrepancyLbp: "-900000", noSaleOpens: 2 },
      ),
      "screen",
      0,
      fmt,
    );
    expect(sectionOf(screen, "Cash drawer")).toEqual([
      ["Opening Cash", "$100.00"],
      ["Cash Sales", "-$5.00"],
      ["Cash drops", "-$20.00"],
      ["---"],
      ["=", "Expected USD", "$130.00"],
      ["Counted", "$129.50"],
      ["Difference", "$-0.50", "bold"],
      ["Opening LBP", "900000 LBP"],
      ["=", "Expected LBP", "900000 LBP"],
      ["Counted LBP", "0 LBP"],
      ["Difference LBP", "-900000 LBP", "bold"],
      ["Reason for the difference", "Change given twice"],
      ["Difference approved by", "Rima"],
      ["Drawer opened without a sale", "2"],
    ]);
  });

  it("splits cash on delivery by the drivers' hand-ins, or names the hand-ins inside it", () => {
    const handIns = shiftReportPayload(
      closedShift({}, { codCollectedUsd: "100", handInsCodUsd: "60", handInsFeesUsd: "5", dropsUsd: "0" }),
      "screen",
      0,
      fmt,
    );
    expect(sectionOf(handIns, "Cash drawer")!.slice(2, 5)).toEqual([
      ["COD (Collected)", "+$45.00"],
      ["Driver hand-ins", "+$60.00"],
      ["Delivery fees kept by drivers", "-$5.00"],
    ]);
    const within = shiftReportPayload(
      closedShift({}, { codCollectedUsd: "100", deliveryHandInsUsd: "40", dropsUsd: "0" }),
      "screen",
      0,
      fmt,
    );
    expect(sectionOf(within, "Cash drawer")!.slice(2, 4)).toEqual([
      ["COD (Collected)", "+$100.00"],
      ["of which driver hand-ins", "$40.00"],
    ]);
  });

  it("shows the sales with returns as less, rounding without the conversion, and VAT only where it applies", () => {
    expect(sectionOf(shiftReportPayload(closedShift(), "paper", 0, fmt), "Sales")).toEqual([
      ["Sales (3)", "$80.00"],
      ["Returns (0)", "$0.00"],
      ["---"],
      ["=", "Net sales", "$80.00"],
      ["Discounts", "$0.00"],
      ["Rounding (included)", "$0.02"],
      ["Lira price conversion (included)", "$0.01"],
      ["Items sold", "5"],
    ]);
    const returned = closedShift({ vatRegistered: true, returns: { totalUsd: "12.5", count: 1, vatUsd: "0" } });
    const rows = sectionOf(shiftReportPayload(returned, "screen", 0, fmt), "Sales")!;
    expect(rows).toContainEqual(["Returns (1)", "-$12.50"]);
    expect(rows).toContainEqual(["VAT", "$0.00"]);
  });

  it("names each order type by its label, the counter by its word, and a type it does not know as sent", () => {
    const byOrderType = [
      { orderType: "takeaway", count: 2, totalUsd: "12.50" },
      { orderType: "counter", count: 1, totalUsd: "3" },
      { orderType: "catering", count: 1, totalUsd: "40" },
    ];
    expect(sectionOf(shiftReportPayload(closedShift({ byOrderType }), "screen", 0, fmt), "By order type")).toEqual([
      ["Takeaway (2)", "$12.50"],
      ["Counter (1)", "$3.00"],
      ["catering (1)", "$40.00"],
    ]);
  });

  it("lists payments by method and currency with the total and the change given", () => {
    expect(sectionOf(shiftReportPayload(closedShift(), "paper", 0, fmt), "Payments")).toEqual([
      ["Cash USD (2)", "$50.00"],
      ["Card LBP (1)", "2685000 LBP"],
      ["---"],
      ["=", "Total", "$80.00"],
      ["Change given", "45000 LBP"],
    ]);
  });

  it.each([
    ["no on-account sales", [], "0", undefined],
    ["only cash on delivery still to collect", [], "12", [["Cash on delivery still to collect", "$12.00"]]],
    [
      "two customers",
      [
        { customerName: "Rami", count: 2, amountUsd: "10.10" },
        { customerName: "Nada", count: 1, amountUsd: "0.20" },
      ],
      "0",
      [["Rami (2)", "$10.10"], ["Nada (1)", "$0.20"], ["---"], ["=", "Total", "$10.30"]],
    ],
  ])("on account with %s", (_, onAccount, codPendingUsd, expected) => {
    expect(sectionOf(shiftReportPayload(closedShift({ onAccount, codPendingUsd }), "screen", 0, fmt), "On account")).toEqual(expected);
  });

  it("keeps the paper to the totals and puts every breakdown on screen", () => {
    const busy = closedShift({
      onAccount: [{ customerName: "Rami", count: 2, amountUsd: "10" }],
      delivery: {
        byStatus: [{ status: "delivered", count: 2 }],
        handIns: [
          { driverName: "Ali", deliveries: 2, codUsd: "30", feesKeptUsd: "4", handedInUsd: "26", voidedUsd: "0", voidedDeliveries: 0 },
        ],
      },
      commissions: [{ employeeName: "Lina", records: 3, commissionUsd: "2.40", saleUsd: "80", reversedUsd: "0.40" }],
      unpaidBills: { count: 1, totalUsd: "9" },
    });
    const paper = shiftReportPayload(busy, "paper", 0, fmt);
    expect(titles(paper)).toEqual(["Shift", "Cash drawer", "Sales", "Payments", "On account", "Delivery", "Other"]);
    expect(sectionOf(paper, "On account")).toEqual([["=", "Total (2)", "$10.00"]]);
    expect(sectionOf(paper, "Delivery")).toEqual([
      ["#", "Driver", "Delivery", "COD", "Fee kept by driver"],
      ["Ali", "2", "$30.00", "-$4.00"],
    ]);
    expect(sectionOf(paper, "Other")).toEqual([
      ["Commissions (3)", "$2.40"],
      ["Reversed", "-$0.40"],
      ["Unpaid bills (1)", "$9.00"],
    ]);
    const screen = shiftReportPayload(busy, "screen", 0, fmt);
    expect(titles(screen)).toEqual([
      "Shift",
      "Cash drawer",
      "Sales",
      "By order type",
      "Payments",
      "On account",
      "Cash movements",
      "Delivery",
      "Commissions",
      "Other",
    ]);
    expect(sectionOf(screen, "Cash movements")).toEqual([
      ["12:00 · Drop · Lina Saad", "-$20.00"],
      ["13:00 · Drop · to safe", "-895000 LBP"],
    ]);
    expect(sectionOf(screen, "By order type")).toEqual([["Counter (3)", "$80.00"]]);
  });
});
