import { describe, expect, it } from "vitest";
import { csvCell, csvText } from "./csv";
import { exportFileName, fileSafe, fileSlug } from "./file-names";

describe("CSV cells", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    ["", ""],
    [12.5, "12.5"],
    [-0.25, "-0.25"],
    [1e21, "1000000000000000000000"],
    [Number.NaN, ""],
    ["-12.50", "-12.50"],
    ["42", "42"],
    ["=SUM(A1)", "'=SUM(A1)"],
    ["+5", "'+5"],
    ["-", "'-"],
    ["-12.50 USD", "'-12.50 USD"],
    ["@x", "'@x"],
    ["\tcell", "'\tcell"],
    ["\rcell", '"\'\rcell"'],
    ['=HYPERLINK("http://x","y")', '"\'=HYPERLINK(""http://x"",""y"")"'],
    ["Hamra, Beirut", '"Hamra, Beirut"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["مرحبا", "مرحبا"],
  ])("%j is written %j", (cell, written) => {
    expect(csvCell(cell)).toBe(written);
  });

  it("puts the header first and ends lines with CR LF", () => {
    expect(
      csvText(
        ["Item", "Total"],
        [
          ["Coffee, large", "-12.50"],
          ["=1+1", 3],
        ],
      ),
    ).toBe('Item,Total\r\n"Coffee, large",-12.50\r\n\'=1+1,3');
  });
});

describe("export file names", () => {
  it.each([
    [["General Ledger", "4111", "2026-01-01", "2026-03-31"], "general-ledger-4111-2026-01-01-2026-03-31"],
    [["  Sales / by day!  "], "sales-by-day"],
    [["VAT", null, "", "Q1 2026"], "vat-q1-2026"],
    [["***"], "export"],
    [["Rapport été"], "rapport-été"],
    [["تقرير المبيعات"], "تقرير-المبيعات"],
  ])("%j is named %j", (parts, slug) => {
    expect(fileSlug(parts)).toBe(slug);
  });

  it("falls back to the given word and keeps underscores only where asked", () => {
    expect(fileSlug([" "], "business")).toBe("business");
    expect(exportFileName(fileSlug(["payslips", "June 2026"]), "csv")).toBe("payslips-june-2026.csv");
    expect(fileSafe("invoice-register_acme_2026-01_to_2026-03 (v2)")).toBe("invoice-register_acme_2026-01_to_2026-03--v2-");
  });
});
