import { describe, expect, it } from "vitest";
import { badgeText } from "./badge-count";

describe("a badge's count", () => {
  it.each([
    [0, null],
    [-2, null],
    [null, null],
    [Number.NaN, null],
    [1, "1"],
    [99, "99"],
    [100, "99+"],
    [12_000, "99+"],
  ])("%j shows %j", (count, shown) => {
    expect(badgeText(count)).toBe(shown);
  });
});
