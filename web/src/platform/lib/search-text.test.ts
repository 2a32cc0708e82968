import { describe, expect, it } from "vitest";
import { entrySearchText, normaliseSearchText, searchScore } from "./search-text";

describe("search words", () => {
  it.each([
    ["an empty query finds everything", "  ", "Stock counts", 1],
    ["every word begins a word", "sto cou", "Stock counts", 1],
    ["a word begins a path segment", "short", "/inventory/shortfalls", 1],
    ["words split at the trail's separators", "cash", "Finance › Accounting›Cash", 1],
    ["and at _ . : > -", "bank", "a_b.c:d>e-bank", 1],
    ["a word inside another counts half", "ount", "Stock counts", 0.5],
    ["one word begins, another is only inside: half", "stock ount", "Stock counts", 0.5],
    ["a missing word finds nothing", "stock wine", "Stock counts", 0],
    ["accents do not matter", "etat", "État des stocks", 1],
    ["taa marbuta and haa find each other", "قائمه", "قائمة الأسعار", 1],
    ["alif maqsura and yaa find each other", "مبني", "مبنى", 1],
    ["Arabic short vowels do not matter", "المخزون", "المَخْزُون", 1],
    ["case does not matter", "PRICE", "price lists", 1],
  ])("%s", (_why, query, text, score) => {
    expect(searchScore(query, text)).toBe(score);
  });

  it("finds an entry by its parent's and its group's labels and its path", () => {
    const text = entrySearchText({
      label: "Journal entries",
      parentLabel: "Accounting",
      groupLabel: "Finance",
      path: "/accounting/journal-entries",
    });
    expect(searchScore("fin jour", text)).toBe(1);
    // The query is cut at blanks only: a path typed whole lies inside the text.
    expect(searchScore("journal-entries", text)).toBe(0.5);
    expect(normaliseSearchText(" A  b ")).toBe("a b");
  });
});
