// Reading a bank statement's rows (as exported from the bank, CSV or Excel):
// which columns hold the date, the amount (one signed column, or a debit and
// a credit column), the description and the reference; and the date and
// amount readers. An amount is read as exact text with two decimals, never
// through a binary number: "1,234" and "1.234" read 1234.00, "1.234,50"
// reads 1234.50, brackets or a trailing "-" mean money out.
import { firstMatching, headerText, STATEMENT_WORDS } from "./header-words";

export type DateOrder = "dmy" | "mdy" | "ymd";

export interface StatementColumns {
  hasHeader: boolean;
  date: number;
  /** Both set: amounts from two columns; else `amount` holds the signed amount. */
  debit: number | null;
  credit: number | null;
  amount: number;
  description: number;
  reference: number | null;
  dateOrder: DateOrder;
}

/** The columns guessed from the first row; every choice may be changed by the person. */
export function guessStatementColumns(firstRow: readonly string[]): StatementColumns {
  const header = firstRow.map(headerText);
  const last = Math.max(0, header.length - 1);
  const date = firstMatching(header, STATEMENT_WORDS.date);
  const debit = firstMatching(header, STATEMENT_WORDS.debit);
  const credit = firstMatching(header, STATEMENT_WORDS.credit);
  const amount = firstMatching(header, STATEMENT_WORDS.amount);
  const description = firstMatching(header, STATEMENT_WORDS.description);
  const twoColumns = debit !== null && credit !== null;
  return {
    hasHeader: date !== null || amount !== null || debit !== null || credit !== null,
    date: date ?? 0,
    debit: twoColumns ? debit : null,
    credit: twoColumns ? credit : null,
    amount: amount ?? last,
    description: description ?? (header.length === 1 ? last : 1),
    reference: firstMatching(header, STATEMENT_WORDS.reference),
    dateOrder: "dmy",
  };
}

function isCalendarDay(year: number, month: number, day: number): boolean {
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day && year > 0;
}

function dayText(year: number, month: number, day: number): string | null {
  if (!isCalendarDay(year, month, day)) return null;
  return `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

/** A statement's date as "YYYY-MM-DD", or null when it is no day of the calendar. */
export function readStatementDate(text: string, order: DateOrder): string | null {
  const trimmed = text.trim();
  const iso = /^(\d{4})-(\d{2})-(\d{2})/.exec(trimmed);
  if (iso) return dayText(Number(iso[1]), Number(iso[2]), Number(iso[3]));
  const parts = trimmed.split(/[/.\-\s]+/);
  if (parts.length !== 3 || !parts.every((part) => /^\d+$/.test(part))) return null;
  const [a, b, c] = parts.map(Number) as [number, number, number];
  const [y, m, d] = order === "dmy" ? [c, b, a] : order === "mdy" ? [c, a, b] : [a, b, c];
  return dayText(y < 100 ? y + 2000 : y, m, d);
}

export type StatementAmount = { kind: "empty" } | { kind: "amount"; value: string } | { kind: "invalid" };

const GROUPED = (separator: string) => new RegExp(`^\\d{1,3}(?:\\${separator}\\d{3})+$`);

function wholeDigits(text: string, thousands: string | null): string | null {
  if (/^\d+$/.test(text)) return text;
  if (thousands && GROUPED(thousands).test(text)) return text.split(thousands).join("");
  return null;
}

function signed(negative: boolean, whole: string, cents: string): string {
  const units = whole.replace(/^0+(?=\d)/, "");
  const value = `${units}.${cents.padEnd(2, "0")}`;
  return negative && /[1-9]/.test(value) ? `-${value}` : value;
}

/** An amount cell as exact text with two decimals (see the module's header). */
export function readStatementAmount(text: string): StatementAmount {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "empty" };
  let negative = /^\(.*\)$/.test(trimmed) || trimmed.endsWith("-");
  let body = trimmed.replace(/[^\d.,-]/g, "").replace(/-$/, "");
  if (body.startsWith("-")) {
    negative = !negative;
    body = body.slice(1);
  }
  if (body === "" || body.includes("-")) return { kind: "invalid" };
  const at = Math.max(body.lastIndexOf("."), body.lastIndexOf(","));
  if (at < 0) return /^\d+$/.test(body) ? { kind: "amount", value: signed(negative, body, "") } : { kind: "invalid" };
  const mark = body[at]!;
  const other = mark === "." ? "," : ".";
  const after = body.slice(at + 1);
  if (/^\d{1,2}$/.test(after)) {
    const whole = wholeDigits(body.slice(0, at), other);
    return whole === null ? { kind: "invalid" } : { kind: "amount", value: signed(negative, whole, after) };
  }
  if (/^\d{3}$/.test(after) && !body.includes(other)) {
    const whole = wholeDigits(body, mark);
    return whole === null ? { kind: "invalid" } : { kind: "amount", value: signed(negative, whole, "") };
  }
  return { kind: "invalid" };
}

const isZero = (value: string) => !/[1-9]/.test(value);

export type StatementFailure = "date" | "amount" | "description";

export interface StatementLine {
  /** The row's number in the file, counted from 1 with the header. */
  row: number;
  date: string;
  amount: string;
  description: string;
  reference: string | null;
}

export interface ReadStatement {
  lines: StatementLine[];
  failed: { row: number; reason: StatementFailure }[];
}

function lineAmount(cells: readonly string[], columns: StatementColumns): string | null {
  if (columns.debit !== null && columns.credit !== null) {
    const debit = readStatementAmount(cells[columns.debit] ?? "");
    const credit = readStatementAmount(cells[columns.credit] ?? "");
    if (debit.kind === "invalid" || credit.kind === "invalid") return null;
    if (debit.kind === "amount" && !isZero(debit.value)) return debit.value.startsWith("-") ? debit.value : `-${debit.value}`;
    if (credit.kind === "amount" && !isZero(credit.value)) return credit.value.replace(/^-/, "");
    return null;
  }
  const amount = readStatementAmount(cells[columns.amount] ?? "");
  return amount.kind === "amount" && !isZero(amount.value) ? amount.value : null;
}

/** The statement's lines, and the rows that fail with their reason. */
export function readStatement(rows: readonly (readonly string[])[], columns: StatementColumns): ReadStatement {
  const out: ReadStatement = { lines: [], failed: [] };
  rows.forEach((cells, i) => {
    if (i === 0 && columns.hasHeader) return;
    const row = i + 1;
    const date = readStatementDate(cells[columns.date] ?? "", columns.dateOrder);
    if (date === null) return void out.failed.push({ row, reason: "date" });
    const amount = lineAmount(cells, columns);
    if (amount === null) return void out.failed.push({ row, reason: "amount" });
    const description = (cells[columns.description] ?? "").trim();
    if (description === "") return void out.failed.push({ row, reason: "description" });
    const reference = columns.reference === null ? null : (cells[columns.reference] ?? "").trim() || null;
    out.lines.push({ row, date, amount, description, reference });
  });
  return out;
}

/** The most lines one statement import takes. */
export const STATEMENT_MAX_LINES = 5000;
