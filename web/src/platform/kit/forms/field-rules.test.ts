import { describe, expect, it } from "vitest";
import {
  decimal,
  decimalAbove,
  decimalAtLeast,
  decimalBetween,
  email,
  hasErrors,
  maxLength,
  onOrAfter,
  required,
  validateForm,
  wholeAtLeast,
  type FieldRule,
  type FieldValue,
} from "./field-rules";

type Any = Record<string, FieldValue>;
const rule = (made: FieldRule<Any>) => (value: FieldValue) => made(value, {});

describe("field rules", () => {
  it.each([
    ["required", rule(required("Name is required")), ["  ", "", null, undefined, false], ["x", 0, true]],
    ["at most 20 characters", rule(maxLength(20, "Too long")), ["x".repeat(21)], ["", " " + "x".repeat(20) + " "]],
    [
      "two decimals",
      rule(decimal("Enter an amount", { decimals: 2 })),
      ["12.345", "1e3", "12,5", "--1", "."],
      ["", "12", "12.", ".5", "-0.25", 7],
    ],
    ["0 or more", rule(decimalAtLeast("0", "Must be a positive number")), ["-0.01", "abc"], ["", "0", "0.00", "1000000000000000000.5"]],
    ["above zero", rule(decimalAbove("0", "Days must be greater than zero")), ["0", "0.000", "-1"], ["0.5", "1"]],
    [
      "0 to 100",
      rule(decimalBetween("0", "100", "Must be between 0 and 100")),
      ["100.0000000000000001", "-0.5", "101"],
      ["0", "100", "99.99"],
    ],
    ["a whole number of at least 1", rule(wholeAtLeast(1, "Not a whole number of at least 1")), ["2.5", "0", "-1", "1.0"], ["1", "12"]],
    ["an email", rule(email("Enter a valid email")), ["maya@", "maya example.com", "@x.io"], ["", "maya@example.com"]],
  ] as const)("%s", (_name, check, failing, passing) => {
    for (const value of failing) expect(check(value), JSON.stringify(value)).not.toBeNull();
    for (const value of passing) expect(check(value), JSON.stringify(value)).toBeNull();
  });

  it("gives each field its first failing rule's sentence", () => {
    interface Leave {
      employee: string;
      start: string;
      end: string;
      days: string;
    }
    const rules = {
      employee: [required<Leave>("Employee is required")],
      start: [required<Leave>("Start date is required")],
      end: [required<Leave>("End date is required"), onOrAfter<Leave>("start", "End date must be on or after the start date")],
      days: [required<Leave>("Days is required"), decimalAbove<Leave>("0", "Days must be greater than zero")],
    };
    expect(validateForm(rules, { employee: "e1", start: "2026-03-10", end: "2026-03-09", days: "0" })).toEqual({
      end: "End date must be on or after the start date",
      days: "Days must be greater than zero",
    });
    // An empty start speaks for itself; the end is not also blamed.
    expect(validateForm(rules, { employee: "", start: "", end: "2026-03-09", days: "" })).toEqual({
      employee: "Employee is required",
      start: "Start date is required",
      days: "Days is required",
    });
    const clean = validateForm(rules, { employee: "e1", start: "2026-03-10", end: "2026-03-10", days: "1" });
    expect(hasErrors(clean)).toBe(false);
  });
});
