// Reading the first sheet of a file the person picked, for the import pages:
// a workbook through the spreadsheet library (loaded on first use), a ".csv"
// or ".txt" file as text. A spreadsheet is outside input, so a file is
// refused past a size and a sheet past a number of rows before its cells are
// turned into the page's values.
import type { CellValue, Worksheet } from "exceljs";
import { loadSpreadsheetLibrary } from "../exports/xlsx";
import { parseCsv } from "./csv-read";

export type ReadCell = string | number;

/** The largest file read, in bytes, and the most rows a sheet may hold. */
export const SHEET_MAX_BYTES = 10 * 1024 * 1024;
export const SHEET_MAX_ROWS = 20_000;

export type SheetReadCode = "fileTooLarge" | "tooManyRows" | "unreadable";

export class SheetReadError extends Error {
  constructor(
    readonly code: SheetReadCode,
    readonly limit?: number,
  ) {
    super(`the sheet could not be read: ${code}`);
    this.name = "SheetReadError";
  }
}

export interface ReadOptions {
  maxRows?: number;
  maxBytes?: number;
}

export function isTextSheet(fileName: string): boolean {
  return /\.(csv|txt)$/i.test(fileName);
}

/** The bytes of a file the person picked in a file field or dropped on the page. */
export async function pickedFileBytes(file: File, maxBytes = SHEET_MAX_BYTES): Promise<ArrayBuffer> {
  if (file.size > maxBytes) throw new SheetReadError("fileTooLarge", maxBytes);
  return file.arrayBuffer();
}

/** A calendar day as "YYYY-MM-DD" (the year written with four digits). */
function dayText(date: Date): string {
  const pad = (n: number, width: number) => String(n).padStart(width, "0");
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1, 2)}-${pad(date.getUTCDate(), 2)}`;
}

const DATE_FORMAT = /(^|[^"\\])[dmy]|\[\$-/i;
const EXCEL_EPOCH_MS = Date.UTC(1899, 11, 30);

function isDateFormat(format: string | undefined): boolean {
  return !!format && format !== "General" && DATE_FORMAT.test(format.replace(/"[^"]*"/g, ""));
}

/** A cell's value as the readers take it: a day, a number, or text. */
function cellValue(value: CellValue, format: string | undefined): ReadCell {
  if (value === null || value === undefined) return "";
  if (value instanceof Date) return dayText(value);
  if (typeof value === "number") return isDateFormat(format) ? dayText(new Date(EXCEL_EPOCH_MS + value * 86_400_000)) : value;
  if (typeof value === "string") return value.trim();
  if (typeof value === "boolean") return value ? "TRUE" : "FALSE";
  if ("richText" in value)
    return value.richText
      .map((part) => part.text)
      .join("")
      .trim();
  if ("formula" in value || "sharedFormula" in value) return cellValue((value as { result?: CellValue }).result ?? null, format);
  if ("hyperlink" in value) return String(value.text ?? "").trim();
  return "";
}

function sheetCells(sheet: Worksheet, maxRows: number): ReadCell[][] {
  if (sheet.rowCount === 0) return [];
  const { top, left, bottom, right } = sheet.dimensions;
  if (bottom - top + 1 > maxRows) throw new SheetReadError("tooManyRows", maxRows);
  const rows: ReadCell[][] = [];
  for (let r = top; r <= bottom; r++) {
    const row = sheet.getRow(r);
    const cells: ReadCell[] = [];
    for (let c = left; c <= right; c++) {
      const cell = row.getCell(c);
      cells.push(cellValue(cell.value, cell.numFmt));
    }
    rows.push(cells);
  }
  return rows;
}

async function firstSheetCells(bytes: ArrayBuffer, fileName: string, options: ReadOptions): Promise<ReadCell[][]> {
  const maxBytes = options.maxBytes ?? SHEET_MAX_BYTES;
  const maxRows = options.maxRows ?? SHEET_MAX_ROWS;
  if (bytes.byteLength > maxBytes) throw new SheetReadError("fileTooLarge", maxBytes);
  if (isTextSheet(fileName)) {
    const rows = parseCsv(new TextDecoder().decode(bytes), maxRows + 1);
    if (rows.length > maxRows) throw new SheetReadError("tooManyRows", maxRows);
    return rows.map((row) => row.map((cell) => cell.trim()));
  }
  const ExcelJS = await loadSpreadsheetLibrary();
  const book = new ExcelJS.Workbook();
  try {
    await book.xlsx.load(bytes);
  } catch {
    throw new SheetReadError("unreadable");
  }
  const sheet = book.worksheets[0];
  return sheet ? sheetCells(sheet, maxRows) : [];
}

const isBlank = (row: readonly ReadCell[]) => row.every((cell) => cell === "");

/** The first sheet as trimmed texts, days as "YYYY-MM-DD", rows of empty cells dropped. */
export async function readSheetRows(bytes: ArrayBuffer, fileName: string, options: ReadOptions = {}): Promise<string[][]> {
  const rows = await firstSheetCells(bytes, fileName, options);
  return rows.map((row) => row.map(String)).filter((row) => !isBlank(row));
}

/**
 * The first sheet with its blank rows kept and each row as wide as the
 * sheet: a plain number stays a number (a CSV holds only texts), a day is
 * "YYYY-MM-DD", other cells trimmed text.
 */
export async function readSheetCells(bytes: ArrayBuffer, fileName: string, options: ReadOptions = {}): Promise<ReadCell[][]> {
  const rows = await firstSheetCells(bytes, fileName, options);
  const width = Math.max(0, ...rows.map((row) => row.length));
  return rows.map((row) => [...row, ...Array<ReadCell>(width - row.length).fill("")]);
}
