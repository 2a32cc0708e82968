import { describe, expect, it } from "vitest";
import { guessPriceListColumns, priceCellText, priceListDecimalMark, priceListRows, voteDecimalMark } from "./price-list";

describe("price list columns", () => {
  it.each([
    ["English", ["SKU", "Product name", "Retail price", "Unit cost"], { hasHeader: true, code: 0, sell: 2, cost: 3, name: 1 }],
    ["French", ["Code EAN", "Désignation", "Prix de vente", "Prix d'achat"], { hasHeader: true, code: 0, sell: 2, cost: 3, name: 1 }],
    ["Arabic", ["الباركود", "اسم الصنف", "سعر البيع", "الكلفة"], { hasHeader: true, code: 0, sell: 2, cost: 3, name: 1 }],
    // "Price" is the cost once "Selling price" took the sell column.
    ["a price beside a selling price", ["Item", "Selling price", "Price"], { code: 0, sell: 1, cost: 2, name: null }],
    ["no header", ["6291041500213", "4.25", "Olive oil"], { hasHeader: false, code: 0, sell: null, cost: 1, name: null }],
  ])("%s", (_case, firstRow, expected) => {
    expect(guessPriceListColumns(firstRow)).toMatchObject(expected);
  });
});

describe("the decimal mark vote", () => {
  it.each([
    ["decimal commas", ["4,25", "1.250,5", "12"], ","],
    ["decimal points", ["4.25", "1,250.5", "12"], "."],
    // Three digits after one mark could be thousands either way: no vote.
    ["thousands only, and a tie", ["1.250", "1,250"], "."],
    ["a tie of votes", ["4,25", "4.25"], "."],
    ["numbers do not vote", [4.25, 3.5, "7,5"], ","],
  ])("%s gives %j", (_case, cells, mark) => {
    expect(voteDecimalMark(cells)).toBe(mark);
  });

  it("counts only the cost and sell columns, below the header", () => {
    const rows = [
      ["Code", "Cost", "Sell", "Note"],
      ["A1", "4,25", "6,50", "1.5 kg"],
      ["A2", "3,10", "5", "2.5 kg"],
    ];
    expect(priceListDecimalMark(rows, guessPriceListColumns(rows[0]!))).toBe(",");
  });
});

describe("price list cells", () => {
  it("writes numbers with up to six decimals in the list's mark and skips empty rows", () => {
    expect(priceCellText(4.25, ",")).toBe("4,25");
    expect(priceCellText(1 / 3, ".")).toBe("0.333333");
    expect(priceCellText(12, ".")).toBe("12");
    expect(priceCellText("  x".padEnd(700, "y"), ".")).toHaveLength(500);
    expect(
      priceListRows(
        [
          ["A1", 4.5],
          ["", ""],
          [" ", ""],
        ],
        ".",
      ),
    ).toEqual([["A1", "4.5"]]);
  });
});
