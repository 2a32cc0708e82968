import { describe, expect, it } from "vitest";
import { CHART_COLOURS, chartNumber, heatGrid, seriesColour } from "./chart-data";

describe("chart values", () => {
  it.each([
    [12.5, 12.5],
    ["12.50", 12.5],
    ["-3", -3],
    ["", 0],
    [" ", 0],
    ["n/a", 0],
    [null, 0],
    [undefined, 0],
    [Number.POSITIVE_INFINITY, 0],
  ])("%j draws as %j", (value, drawn) => {
    expect(chartNumber(value)).toBe(drawn);
  });

  it("repeats the five colours from the sixth series on", () => {
    expect(CHART_COLOURS).toHaveLength(5);
    expect(seriesColour(5)).toBe(seriesColour(0));
    expect(new Set([0, 1, 2, 3, 4].map(seriesColour)).size).toBe(5);
  });
});

describe("the busy-hours grid", () => {
  it("lays the week out Monday first with 24 hours a day, the busiest hour darkest and idle hours blank", () => {
    const grid = heatGrid([
      { weekday: 1, hour: 9, value: 2 },
      { weekday: 5, hour: 13, value: 40, amount: "$412.00" },
      { weekday: 7, hour: 23, value: 10 },
    ]);
    expect(grid.rows.map((row) => row.weekday)).toEqual([1, 2, 3, 4, 5, 6, 7]);
    expect(grid.rows.every((row) => row.cells.length === 24)).toBe(true);
    expect(grid.max).toBe(40);
    expect(grid.rows[4]!.cells[13]).toEqual({ hour: 13, value: 40, amount: "$412.00", shade: 4 });
    expect(grid.rows[6]!.cells[23]!.shade).toBe(1);
    // A quiet hour still shows that something sold.
    expect(grid.rows[0]!.cells[9]!.shade).toBe(1);
    expect(grid.rows[0]!.cells[10]!.shade).toBe(0);
  });

  it("leaves out cells outside the week or the day, and an empty week stays blank", () => {
    const grid = heatGrid([
      { weekday: 0, hour: 1, value: 5 },
      { weekday: 8, hour: 1, value: 5 },
      { weekday: 2, hour: 24, value: 5 },
      { weekday: 2, hour: -1, value: 5 },
    ]);
    expect(grid.max).toBe(0);
    expect(grid.rows.flatMap((row) => row.cells).every((cell) => cell.shade === 0)).toBe(true);
  });
});
