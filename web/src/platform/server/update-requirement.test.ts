import { beforeEach, describe, expect, it } from "vitest";
import { compareVersions, isAtFeatureGate, parseUpdateHeader, readUpdateHeader, useUpdateRequirement } from "./update-requirement";

const answer = (status: number, header?: string) => ({ status, headers: new Headers(header ? { "x-tivra-till-update": header } : {}) });

describe("versions", () => {
  it.each([
    ["0.4.9", "0.4.10", -1],
    ["0.4.10", "0.4.10", 0],
    [" 1.0.0 ", "0.99.99", 1],
    ["0.4", "0.4.0", null],
    ["0.4.9-beta", "0.4.9", null],
    ["1234567.0.0", "0.0.1", null],
  ])("%j against %j", (a, b, sign) => {
    const result = compareVersions(a, b);
    expect(result === null ? null : Math.sign(result)).toBe(sign);
  });

  it("knows the feature gate", () => {
    expect(isAtFeatureGate("0.4.9")).toBe(false);
    expect(isAtFeatureGate("0.4.10")).toBe(true);
  });
});

describe("update header", () => {
  beforeEach(() => useUpdateRequirement.setState({ requirement: null, refused: false }));

  it.each([
    ["minimum=0.5.0; from=2026-01-01", { minimum: "0.5.0", from: "2026-01-01" }],
    ["from=2026-01-01;minimum=0.5.0", { minimum: "0.5.0", from: "2026-01-01" }],
    ["minimum=0.5; from=2026-01-01", null],
    ["minimum=0.5.0; from=soon", null],
    ["minimum=0.5.0", null],
  ])("%j", (header, parsed) => {
    expect(parseUpdateHeader(header)).toEqual(parsed);
  });

  it("a 426 refuses this version and the next plain answer clears it", () => {
    readUpdateHeader(answer(426, "minimum=0.5.0; from=2026-01-01"));
    expect(useUpdateRequirement.getState()).toEqual({ refused: true, requirement: { minimum: "0.5.0", from: "2026-01-01" } });
    readUpdateHeader(answer(500));
    expect(useUpdateRequirement.getState().refused).toBe(true);
    readUpdateHeader(answer(200));
    expect(useUpdateRequirement.getState()).toEqual({ refused: false, requirement: null });
  });

  it("keeps a requirement while answers carry it, and the previous one on a bare 426", () => {
    readUpdateHeader(answer(200, "minimum=0.5.0; from=2026-02-01"));
    readUpdateHeader(answer(426));
    expect(useUpdateRequirement.getState()).toEqual({ refused: true, requirement: { minimum: "0.5.0", from: "2026-02-01" } });
  });
});
