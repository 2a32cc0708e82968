import { describe, expect, it } from "vitest";
import { guessStatementColumns, readStatement, readStatementAmount, readStatementDate } from "./bank-statement";

describe("statement amounts", () => {
  it.each([
    ["1,234", "1234.00"],
    ["1.234", "1234.00"],
    ["1,234,567", "1234567.00"],
    ["1.234,50", "1234.50"],
    ["1,234.5", "1234.50"],
    ["12,5", "12.50"],
    ["-12.50", "-12.50"],
    ["(1,234.50)", "-1234.50"],
    ["1,234.50-", "-1234.50"],
    ["USD 45.00", "45.00"],
    ["$ 1 234,56", "1234.56"],
    ["0", "0.00"],
    ["-0.00", "0.00"],
    ["007", "7.00"],
  ])("%j reads %j", (text, value) => {
    expect(readStatementAmount(text)).toEqual({ kind: "amount", value });
  });

  it.each(["12.3456", "1.234,567", "1,23,4.00", "12-3", "--", "abc", "12,", "1.234.5"])("%j cannot be read", (text) => {
    expect(readStatementAmount(text)).toEqual({ kind: "invalid" });
  });

  it("reads an empty cell as nothing", () => {
    expect(readStatementAmount("  ")).toEqual({ kind: "empty" });
  });
});

describe("statement dates", () => {
  it.each([
    ["2026-03-31T00:00:00", "dmy", "2026-03-31"],
    ["31/03/2026", "dmy", "2026-03-31"],
    ["03/31/2026", "mdy", "2026-03-31"],
    ["2026.03.31", "ymd", "2026-03-31"],
    ["5-1-26", "dmy", "2026-01-05"],
    ["29 02 2024", "dmy", "2024-02-29"],
  ] as const)("%j written %s is %s", (text, order, day) => {
    expect(readStatementDate(text, order)).toBe(day);
  });

  it.each([
    ["29/02/2026", "dmy"],
    ["31/03/2026", "mdy"],
    ["2026-02-30", "dmy"],
    ["31/03", "dmy"],
    ["31/Mar/2026", "dmy"],
  ] as const)("%j written %s is no day", (text, order) => {
    expect(readStatementDate(text, order)).toBeNull();
  });
});

describe("statement columns", () => {
  it.each([
    [
      "an English header with debit and credit",
      ["Posting Date", "Details", "Withdrawals", "Deposits", "Balance", "Ref No"],
      { hasHeader: true, date: 0, debit: 2, credit: 3, description: 1, reference: 5 },
    ],
    [
      "an Arabic header with one amount",
      ["التاريخ", "البيان", "المبلغ", "الرصيد"],
      { hasHeader: true, date: 0, debit: null, credit: null, amount: 2, description: 1, reference: null },
    ],
    [
      "a French header",
      ["Date opération", "Libellé", "Débit", "Crédit", "Référence"],
      { hasHeader: true, date: 0, debit: 2, credit: 3, description: 1, reference: 4 },
    ],
    [
      "a debit column alone, so the amount comes from one column",
      ["Date", "Narrative", "Debit", "Amount"],
      { hasHeader: true, debit: null, credit: null, amount: 3, description: 1 },
    ],
    [
      "no header at all",
      ["31/03/2026", "Card payment", "-12.50"],
      { hasHeader: false, date: 0, amount: 2, description: 1, reference: null },
    ],
  ])("%s", (_case, firstRow, expected) => {
    expect(guessStatementColumns(firstRow)).toMatchObject({ ...expected, dateOrder: "dmy" });
  });
});

describe("reading a statement", () => {
  it("gives the lines and each failed row with its reason, rows counted with the header", () => {
    const rows = [
      ["Date", "Description", "Debit", "Credit"],
      ["01/03/2026", "Rent", "1,500.00", ""],
      ["02/03/2026", "Sales deposit", "", "980,50"],
      ["31/02/2026", "Bad day", "1", ""],
      ["03/03/2026", "Nothing", "0.00", "0"],
      ["04/03/2026", "  ", "5", ""],
    ];
    const read = readStatement(rows, guessStatementColumns(rows[0]!));
    expect(read.lines).toEqual([
      { row: 2, date: "2026-03-01", amount: "-1500.00", description: "Rent", reference: null },
      { row: 3, date: "2026-03-02", amount: "980.50", description: "Sales deposit", reference: null },
    ]);
    expect(read.failed).toEqual([
      { row: 4, reason: "date" },
      { row: 5, reason: "amount" },
      { row: 6, reason: "description" },
    ]);
  });
});
