import { describe, expect, it } from "vitest";
import { LISTED_AT_MOST, commissionTiles, listedRows, loadMoreRecords, recordsLimitFor, thisMonth } from "./commissions";

describe("this month of commissions", () => {
  it.each([
    ["2026-12-26", "2026-12-01", "2026-12-31"],
    ["2028-02-24", "2028-02-01", "2028-02-29"],
    ["2027-02-01", "2027-02-01", "2027-02-28"],
    ["2026-04-30", "2026-04-01", "2026-04-30"],
  ])("on %s runs from %s to %s", (today, periodStart, periodEnd) => {
    expect(thisMonth(today)).toEqual({ periodStart, periodEnd });
  });

  it.each([
    ["a full summary", { totalSalesUsd: "1250.50", totalCommissionUsd: "62.53", recordCount: 14 }, ["1250.50", "62.53", 14]],
    ["no summary yet", undefined, ["0", "0", 0]],
    ["missing figures", { totalSalesUsd: null, recordCount: null }, ["0", "0", 0]],
    ["figures the page cannot read", { totalSalesUsd: "n/a", totalCommissionUsd: "1e3", recordCount: -1 }, ["0", "0", 0]],
  ])("tiles of %s", (_, summary, [totalSales, totalCommission, saleLines]) => {
    expect(commissionTiles(summary)).toEqual({ totalSales, totalCommission, saleLines });
  });
});

describe("the commission records read so far", () => {
  it("grows by ten to the most one answer lists, then offers the notice instead of more", () => {
    let limit = recordsLimitFor(null, "ana");
    const seen: number[] = [limit.limit];
    while (listedRows(limit.limit, 250, limit.limit).loadMore) {
      limit = loadMoreRecords(limit);
      seen.push(limit.limit);
    }
    expect(seen).toEqual(Array.from({ length: 20 }, (_, i) => (i + 1) * 10));
    expect(loadMoreRecords(limit).limit).toBe(LISTED_AT_MOST);
    expect(listedRows(200, 250, limit.limit)).toEqual({ showing: { loaded: 200, total: 250 }, loadMore: false, capNotice: true });
  });

  it("starts again for another person and keeps the limit for the same one", () => {
    const grown = loadMoreRecords(loadMoreRecords(recordsLimitFor(null, "ana")));
    expect(recordsLimitFor(grown, "ana")).toBe(grown);
    expect(recordsLimitFor(grown, "ben")).toEqual({ personId: "ben", limit: 10 });
  });

  it.each([
    ["nothing recorded", 0, 0, 10, { showing: null, loadMore: false, capNotice: false }],
    ["all of a short list", 7, 7, 10, { showing: { loaded: 7, total: 7 }, loadMore: false, capNotice: false }],
    ["the first page of more", 10, 35, 10, { showing: { loaded: 10, total: 35 }, loadMore: true, capNotice: false }],
    ["a larger page still loading", 10, 35, 20, { showing: { loaded: 10, total: 35 }, loadMore: true, capNotice: false }],
    ["exactly the most listed", 200, 200, 200, { showing: { loaded: 200, total: 200 }, loadMore: false, capNotice: false }],
  ])("says for %s", (_, loaded, total, limit, listed) => {
    expect(listedRows(loaded, total, limit)).toEqual(listed);
  });
});
