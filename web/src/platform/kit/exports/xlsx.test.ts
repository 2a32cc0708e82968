import { describe, expect, it } from "vitest";
import { loadSpreadsheetLibrary, sheetName, workbookBytes } from "./xlsx";

describe("sheet names", () => {
  it.each([
    ["Sales: North/South", "Sales North South"],
    ["a?b*c[d]e\\f", "a b c d e f"],
    ["  ::  ", "Sheet1"],
    ["A very long report name that goes on and on", "A very long report name that go"],
  ])("%j is named %j", (given, kept) => {
    expect(sheetName(given)).toBe(kept);
  });
});

describe("workbooks", () => {
  it("writes one sheet per sheet that a spreadsheet reader opens, with fractional decimals as 0.00 numbers", async () => {
    const bytes = await workbookBytes([
      {
        name: "Documents",
        headers: ["Number", "12.50", "Total"],
        rows: [
          ["INV-1", "-12.50", "1234.5"],
          ["=SUM(A1)", "12", null],
        ],
      },
      { name: "Monthly totals", headers: ["Month"], rows: [["2026-01"]] },
    ]);
    const ExcelJS = await loadSpreadsheetLibrary();
    const book = new ExcelJS.Workbook();
    await book.xlsx.load(bytes);
    expect(book.worksheets.map((sheet) => sheet.name)).toEqual(["Documents", "Monthly totals"]);
    const sheet = book.getWorksheet("Documents")!;
    // The header keeps its texts, even one that reads as a decimal.
    expect(sheet.getRow(1).values).toEqual([undefined, "Number", "12.50", "Total"]);
    const money = sheet.getCell("B2");
    expect(money.value).toBe(-12.5);
    expect(money.numFmt).toBe("0.00");
    expect(sheet.getCell("C2").value).toBe(1234.5);
    // A whole number stays text; a formula-like text is only text in a workbook.
    expect(sheet.getCell("B3").value).toBe("12");
    expect(sheet.getCell("A3").value).toBe("=SUM(A1)");
    expect(sheet.getCell("A3").formula).toBeUndefined();
    expect(sheet.getCell("C3").value).toBeNull();
  });
});
