import { describe, expect, it } from "vitest";
import { normaliseAppOrderNumber } from "./app-order-number";

describe("a delivery app's order number", () => {
  it.each([
    ["  ## a-17 ", "A-17"],
    ["# 12   34", "12 34"],
    ["ord/2026_1.5", "ORD/2026_1.5"],
    ["-17", null],
    ["", null],
    ["A+1", null],
    ["x".repeat(41), null],
    ["x".repeat(40), "X".repeat(40)],
  ])("%s", (typed, expected) => {
    expect(normaliseAppOrderNumber(typed)).toBe(expected);
  });
});
