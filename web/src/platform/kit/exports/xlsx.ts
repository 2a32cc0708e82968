// Excel workbooks built in the page. The spreadsheet library is large, so it
// is loaded the first time a workbook is written or read, never with the
// first screen. In every data row (never the header) a text that is a
// signed decimal with a fractional part, as money is written, becomes a
// number shown with two decimals, so that the sheet can add it up; a whole
// number stays text, since it is as often a code as an amount.
import type { Workbook } from "exceljs";
import type { SheetCell, SheetRow } from "./csv";
import { downloadFile } from "./download";

export const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
export const SHEET_NAME_MAX = 31;
const FRACTIONAL_DECIMAL = /^-?\d+\.\d+$/;

export interface WorkbookSheet {
  name: string;
  headers: readonly string[];
  rows: readonly SheetRow[];
}

type ExcelModule = typeof import("exceljs");

let loading: Promise<ExcelModule> | null = null;

/** The spreadsheet library, loaded once on first use (a failed load is tried again next time). */
export function loadSpreadsheetLibrary(): Promise<ExcelModule> {
  loading ??= import("exceljs")
    .then((module) => ((module as { default?: ExcelModule }).default ?? module) as ExcelModule)
    .catch((error: unknown) => {
      loading = null;
      throw error;
    });
  return loading;
}

/** A sheet name Excel accepts: no : \ / ? * [ ], blanks run together, at most 31 characters, "Sheet1" when empty. */
export function sheetName(name: string): string {
  const cleaned = name
    .replace(/[:\\/?*[\]]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
  return (cleaned || "Sheet1").slice(0, SHEET_NAME_MAX);
}

/** A data row's cell as the sheet holds it: a fractional decimal text becomes a number. */
export function dataCell(cell: SheetCell): { value: string | number | null; money: boolean } {
  if (cell === null || cell === undefined || cell === "") return { value: null, money: false };
  if (typeof cell === "string" && FRACTIONAL_DECIMAL.test(cell)) return { value: Number(cell), money: true };
  return { value: cell, money: false };
}

function addSheet(workbook: Workbook, sheet: WorkbookSheet): void {
  const worksheet = workbook.addWorksheet(sheetName(sheet.name));
  worksheet.addRow([...sheet.headers]);
  for (const row of sheet.rows) {
    const cells = row.map(dataCell);
    const added = worksheet.addRow(cells.map((cell) => cell.value));
    cells.forEach((cell, i) => {
      if (cell.money) added.getCell(i + 1).numFmt = "0.00";
    });
  }
}

/** The workbook's bytes: one worksheet per sheet, each its header row then its rows. */
export async function workbookBytes(sheets: readonly WorkbookSheet[]): Promise<ArrayBuffer> {
  const ExcelJS = await loadSpreadsheetLibrary();
  const workbook = new ExcelJS.Workbook();
  for (const sheet of sheets) addSheet(workbook, sheet);
  return (await workbook.xlsx.writeBuffer()) as ArrayBuffer;
}

export async function exportWorkbook(fileName: string, sheets: readonly WorkbookSheet[]): Promise<string> {
  const bytes = await workbookBytes(sheets);
  return downloadFile(fileName, new Blob([bytes], { type: XLSX_TYPE }));
}

export function exportXlsx(fileName: string, name: string, headers: readonly string[], rows: readonly SheetRow[]): Promise<string> {
  return exportWorkbook(fileName, [{ name, headers, rows }]);
}
