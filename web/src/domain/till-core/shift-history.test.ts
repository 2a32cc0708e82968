import { describe, expect, it } from "vitest";
import {
  FIRST_SHIFT_VIEW,
  addressEmployeeId,
  anyShiftFilter,
  cashierFilterShown,
  changeShiftFilters,
  countCheck,
  pageWithin,
  pressOpenTile,
  pressTotalTile,
  shiftDuration,
  shiftListRequest,
  shiftPageTiles,
} from "./shift-history";

describe("how a shift's count came out", () => {
  it.each([
    ["-1.00", "ok"],
    ["-1.01", "short"],
    ["1.50", "over"],
    ["1", "ok"],
    ["1.004", "ok"],
    ["1.005", "over"],
    ["0", "ok"],
    [-25, "short"],
    [1.01, "over"],
    [null, "none"],
    [undefined, "none"],
    ["", "none"],
    ["  ", "none"],
    ["NaN", "none"],
    [Number.POSITIVE_INFINITY, "none"],
    ["abc", "none"],
  ])("%j is %s", (discrepancy, check) => {
    expect(countCheck(discrepancy)).toBe(check);
  });
});

describe("how long a shift ran", () => {
  const opened = "2026-12-18T06:00:00Z";
  it.each([
    ["2 hours 59 minutes 59 seconds", "2026-12-18T08:59:59Z", { hours: 2, minutes: 59 }],
    ["under a minute", "2026-12-18T06:00:59.999Z", { hours: 0, minutes: 0 }],
    ["over a day", "2026-12-19T07:05:00+01:00", { hours: 24, minutes: 5 }],
    ["while open", null, null],
    ["with a close before the opening", "2026-12-18T05:59:00Z", null],
    ["with a close that cannot be read", "soon", null],
  ])("%s", (_, closed, duration) => {
    expect(shiftDuration(opened, closed)).toEqual(duration);
  });

  it("reads times given as dates", () => {
    expect(shiftDuration(new Date(opened), new Date("2026-12-18T07:30:00Z"))).toEqual({ hours: 1, minutes: 30 });
  });
});

describe("the list of shifts", () => {
  const onPage3 = { ...FIRST_SHIFT_VIEW, page: 3 };

  it("asks for a page of twenty with only the filters set, dates as typed", () => {
    expect(shiftListRequest(onPage3)).toEqual({ limit: 20, offset: 60 });
    const filtered = changeShiftFilters(onPage3, { registerId: "reg-2", status: "closed", toDate: "2026-12-01" }).view;
    expect(shiftListRequest(filtered)).toEqual({ registerId: "reg-2", status: "closed", toDate: "2026-12-01", limit: 20, offset: 0 });
  });

  it("goes back to the first page on every change, and tells that the selection goes", () => {
    const byCashier = changeShiftFilters(onPage3, { cashierId: "user-7" });
    expect(byCashier).toEqual({ view: { filters: { ...FIRST_SHIFT_VIEW.filters, cashierId: "user-7" }, page: 0 }, changed: true });
    const again = changeShiftFilters({ ...byCashier.view, page: 2 }, { cashierId: "user-7" });
    expect(again).toEqual({ view: { ...byCashier.view, page: 2 }, changed: false });
  });

  it("clears the filters from the total tile only when any is set", () => {
    const filtered = changeShiftFilters(onPage3, { fromDate: "2026-11-01", status: "open" }).view;
    expect(anyShiftFilter(filtered.filters)).toBe(true);
    expect(pressTotalTile(filtered)).toEqual({ view: FIRST_SHIFT_VIEW, changed: true });
    expect(pressTotalTile(onPage3)).toEqual({ view: onPage3, changed: false });
    expect(anyShiftFilter(FIRST_SHIFT_VIEW.filters)).toBe(false);
  });

  it("narrows to the open shifts from their tile and back", () => {
    const open = pressOpenTile(onPage3).view;
    expect(open).toEqual({ filters: { ...FIRST_SHIFT_VIEW.filters, status: "open" }, page: 0 });
    expect(pressOpenTile(open).view.filters.status).toBeNull();
    const closed = changeShiftFilters(onPage3, { status: "closed" }).view;
    expect(pressOpenTile(closed).view.filters.status).toBe("open");
  });

  it.each([
    [3, 100, 3],
    [4, 80, 3],
    [4, 81, 4],
    [5, 21, 1],
    [2, 0, 0],
    [-1, 50, 0],
  ])("on page %i of %i shifts shows page %i", (page, total, shown) => {
    expect(pageWithin(page, total)).toBe(shown);
  });

  it("offers the cashier filter only to who may see the people", () => {
    expect(cashierFilterShown({ permissions: ["pos.user.view"] })).toBe(true);
    expect(cashierFilterShown({ permissions: ["pos.shift.view_all"] })).toBe(false);
  });
});

describe("the tiles of a page of shifts", () => {
  it.each([
    [
      "two counted shifts and an open one",
      [
        { status: "closed", discrepancy: "-3.00" },
        { status: "closed", discrepancy: "1" },
        { status: "open", discrepancy: null },
      ],
      { openShifts: 1, avgDiscrepancy: "2.00" },
    ],
    [
      "a mean that falls between cents",
      [
        { status: "closed", discrepancy: "0.01" },
        { status: "closed", discrepancy: "0.00" },
        { status: "suspended", discrepancy: "-0.01" },
        { status: "closed", discrepancy: "" },
      ],
      { openShifts: 0, avgDiscrepancy: "0.01" },
    ],
    ["no shift with a discrepancy", [{ status: "open" }, { status: "open", discrepancy: "" }], { openShifts: 2, avgDiscrepancy: "0.00" }],
    ["an empty page", [], { openShifts: 0, avgDiscrepancy: "0.00" }],
  ])("over %s", (_, rows, tiles) => {
    expect(shiftPageTiles(rows)).toEqual(tiles);
  });
});

describe("the person an address narrows a history page to", () => {
  it.each([
    ["3f1c2a9e-7b4d-4c1a-9e2f-0a1b2c3d4e5f", "3f1c2a9e-7b4d-4c1a-9e2f-0a1b2c3d4e5f"],
    ["3F1C2A9E-7B4D-4C1A-9E2F-0A1B2C3D4E5F", "3F1C2A9E-7B4D-4C1A-9E2F-0A1B2C3D4E5F"],
    ["3f1c2a9e-7b4d-4c1a-9e2f", null],
    ["3f1c2a9e-7b4d-4c1a-9e2f-0a1b2c3d4e5f' OR 1=1", null],
    [" 3f1c2a9e-7b4d-4c1a-9e2f-0a1b2c3d4e5f", null],
    ["Ana", null],
    ["", null],
    [null, null],
  ])("%j is %j", (value, id) => {
    expect(addressEmployeeId(value)).toBe(id);
  });
});
