// Paper laid out in pages: the rows a page holds, and the count every page's
// foot states. A document whose first page is taken by something else (a
// summary, totals) counts that page too.

/** The rows cut into pages of `perPage`; no rows make no pages. */
export function pageRows<T>(rows: readonly T[], perPage: number): T[][] {
  if (!Number.isInteger(perPage) || perPage < 1) throw new RangeError("a page holds at least one row");
  const pages: T[][] = [];
  for (let start = 0; start < rows.length; start += perPage) pages.push(rows.slice(start, start + perPage));
  return pages;
}

/** Each page's number and the count of pages, for its "Page x of y". */
export function pageFeet(pageCount: number): { page: number; pages: number }[] {
  return Array.from({ length: pageCount }, (_, index) => ({ page: index + 1, pages: pageCount }));
}
