import { describe, expect, it } from "vitest";
import type { ReportRow } from "../../till-core/report-rows";
import { FRAME_POLICY, framedHtml } from "./framed-html";
import { pageFeet, pageRows } from "./paged-paper";
import { paperBlocks, paperWidthOf } from "./report-paper";
import { cellText, columnAlign } from "./report-table";

describe("a report table's cells", () => {
  it.each([
    [12.5, "12.5"],
    [-3, "-3"],
    [0, "0"],
    ["1,234.00", "1,234.00"],
    ["", ""],
    [null, ""],
    [undefined, ""],
    [Number.NaN, ""],
  ])("%j prints as %j", (cell, shown) => {
    expect(cellText(cell)).toBe(shown);
  });

  it("sets the first column at the start and the figures at the end", () => {
    expect([0, 1, 5].map(columnAlign)).toEqual(["start", "end", "end"]);
  });
});

describe("the report paper's blocks", () => {
  const cells = (text: string) => [{ text, align: "left" as const, bold: false }];
  it("joins consecutive table rows into one table, and a new header or another row starts the next", () => {
    const rows: ReportRow[] = [
      { type: "labelValue", label: "Sales", value: "$10.00" },
      { type: "tableHeader", columns: ["Item", "Qty"] },
      { type: "table", cells: cells("Tea") },
      { type: "table", cells: cells("Cake") },
      { type: "tableHeader", columns: ["Method"] },
      { type: "table", cells: cells("Cash") },
      { type: "separator" },
      { type: "table", cells: cells("Loose") },
      { type: "subtotal", label: "Total", value: "$10.00" },
    ];
    expect(paperBlocks(rows)).toEqual([
      { kind: "row", row: rows[0] },
      { kind: "table", columns: ["Item", "Qty"], rows: [cells("Tea"), cells("Cake")] },
      { kind: "table", columns: ["Method"], rows: [cells("Cash")] },
      { kind: "row", row: rows[6] },
      { kind: "table", columns: null, rows: [cells("Loose")] },
      { kind: "row", row: rows[8] },
    ]);
  });

  it("is laid out for 80 mm unless the record says 58 mm", () => {
    expect(paperWidthOf({})).toBe("80mm");
    expect(paperWidthOf({ paperWidth: "58mm" })).toBe("58mm");
  });
});

describe("paged paper", () => {
  it("cuts rows into pages of the size asked, the last holding the rest", () => {
    const rows = Array.from({ length: 61 }, (_, i) => i);
    expect(pageRows(rows, 30).map((page) => page.length)).toEqual([30, 30, 1]);
    expect(pageRows(rows, 30)[2]).toEqual([60]);
    expect(pageRows([], 30)).toEqual([]);
  });

  it("refuses a page that holds no row", () => {
    expect(() => pageRows([1], 0)).toThrow(RangeError);
    expect(() => pageRows([1], 2.5)).toThrow(RangeError);
  });

  it("numbers every page against the whole count", () => {
    expect(pageFeet(3)).toEqual([
      { page: 1, pages: 3 },
      { page: 2, pages: 3 },
      { page: 3, pages: 3 },
    ]);
  });
});

describe("HTML made ready for the sandboxed frame", () => {
  const policyOf = (html: string) => new DOMParser().parseFromString(html, "text/html").head.firstElementChild;

  it("puts its own policy first in the head, before the document's own, and keeps the document", () => {
    const framed = framedHtml(
      '<!doctype html><html><head><meta http-equiv="Content-Security-Policy" content="default-src *"><title>Invoice 12</title></head><body><h1>Invoice 12</h1></body></html>',
    );
    const doc = new DOMParser().parseFromString(framed, "text/html");
    const metas = [...doc.head.querySelectorAll('meta[http-equiv="Content-Security-Policy"]')];
    expect(metas[0]!.getAttribute("content")).toBe(FRAME_POLICY);
    expect(metas).toHaveLength(2);
    expect(doc.title).toBe("Invoice 12");
    expect(doc.body.innerHTML).toBe("<h1>Invoice 12</h1>");
    expect(framed.startsWith("<!doctype html>")).toBe(true);
  });

  it("gives a bare fragment a head with the policy and a character set", () => {
    const first = policyOf(framedHtml("<p>Paid</p>"));
    expect(first?.getAttribute("charset")).toBe("utf-8");
    expect(first?.nextElementSibling?.getAttribute("content")).toBe(FRAME_POLICY);
  });

  it("allows no script, outside style, form target or base, and drops an automatic refresh", () => {
    expect(FRAME_POLICY).toContain("default-src 'none'");
    expect(FRAME_POLICY).not.toMatch(/script-src/);
    expect(FRAME_POLICY).toContain("base-uri 'none'");
    expect(FRAME_POLICY).toContain("form-action 'none'");
    const framed = framedHtml('<head><meta http-equiv="Refresh" content="0; url=https://elsewhere.example/"></head><body>x</body>');
    expect(framed).not.toMatch(/refresh/i);
  });
});
