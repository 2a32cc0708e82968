import { describe, expect, it } from "vitest";
import { loadSpreadsheetLibrary } from "../exports/xlsx";
import { parseCsv } from "./csv-read";
import { readSheetCells, readSheetRows, SheetReadError } from "./read-sheet";

async function workbook(fill: (sheet: import("exceljs").Worksheet) => void, sheets = 1): Promise<ArrayBuffer> {
  const ExcelJS = await loadSpreadsheetLibrary();
  const book = new ExcelJS.Workbook();
  for (let i = 0; i < sheets; i++) fill(book.addWorksheet(`S${i + 1}`));
  return (await book.xlsx.writeBuffer()) as ArrayBuffer;
}

const text = (s: string) => new TextEncoder().encode(s).buffer as ArrayBuffer;

describe("reading a workbook's first sheet", () => {
  const statement = () =>
    workbook((sheet) => {
      sheet.addRow(["Date", " Description ", "Amount"]);
      sheet.addRow([new Date(Date.UTC(2026, 2, 31)), { richText: [{ text: "Card " }, { text: "payment" }] }, -12.5]);
      sheet.addRow([]);
      sheet.addRow([null, "Fee", { formula: "1+1", result: 2 }]);
      const serial = sheet.getCell("A5");
      serial.value = 46113; // 2026-04-01 as Excel counts days
      serial.numFmt = "dd/mm/yyyy";
    });

  it("gives trimmed texts with days as YYYY-MM-DD and drops blank rows", async () => {
    expect(await readSheetRows(await statement(), "statement.xlsx")).toEqual([
      ["Date", "Description", "Amount"],
      ["2026-03-31", "Card payment", "-12.5"],
      ["", "Fee", "2"],
      ["2026-04-01", "", ""],
    ]);
  });

  it("keeps blank rows, the sheet's width and plain numbers when asked for cells", async () => {
    const cells = await readSheetCells(await statement(), "Statement.XLSX");
    expect(cells).toHaveLength(5);
    expect(cells[1]).toEqual(["2026-03-31", "Card payment", -12.5]);
    expect(cells[2]).toEqual(["", "", ""]);
    expect(cells[3]).toEqual(["", "Fee", 2]);
  });

  it("reads a .csv or .txt name as text, whatever the case of its ending", async () => {
    const bytes = text('\uFEFFCode;Cost\r\n"A;1";"4,25"\r\n\r\n B2 ;3\r\n');
    expect(await readSheetRows(bytes, "LIST.CSV")).toEqual([
      ["Code", "Cost"],
      ["A;1", "4,25"],
      ["B2", "3"],
    ]);
    expect(await readSheetCells(bytes, "list.txt")).toEqual([
      ["Code", "Cost"],
      ["A;1", "4,25"],
      ["", ""],
      ["B2", "3"],
    ]);
  });

  it("refuses a sheet past its row cap, a file past its size and bytes that are no workbook", async () => {
    const big = await workbook((sheet) => {
      for (let i = 0; i < 11; i++) sheet.addRow([i]);
    });
    await expect(readSheetRows(big, "big.xlsx", { maxRows: 10 })).rejects.toMatchObject({ code: "tooManyRows", limit: 10 });
    await expect(readSheetRows(text("a\nb\nc"), "a.csv", { maxRows: 2 })).rejects.toMatchObject({ code: "tooManyRows" });
    await expect(readSheetRows(text("abc"), "a.csv", { maxBytes: 2 })).rejects.toMatchObject({ code: "fileTooLarge" });
    await expect(readSheetRows(text("not a workbook"), "a.xlsx")).rejects.toBeInstanceOf(SheetReadError);
  });

  it("gives no rows for a workbook whose sheet is empty", async () => {
    expect(await readSheetRows(await workbook(() => {}), "empty.xlsx")).toEqual([]);
  });
});

describe("CSV text", () => {
  it("keeps quoted separators, doubled quotes and line ends inside quotes", () => {
    expect(parseCsv('a,"b,c","say ""hi""","two\nlines"\nx,y')).toEqual([
      ["a", "b,c", 'say "hi"', "two\nlines"],
      ["x", "y"],
    ]);
    expect(parseCsv("a\tb\n1\t2")).toEqual([
      ["a", "b"],
      ["1", "2"],
    ]);
  });
});
