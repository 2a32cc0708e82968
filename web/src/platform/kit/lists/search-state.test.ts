import { describe, expect, it } from "vitest";
import { flag, isoDay, oneOf, oneOfNumbers, optionalId, searchState, text, wholeNumber } from "./search-state";

const invoices = searchState({
  status: oneOf(["all", "draft", "issued"], "all"),
  search: text(""),
  page: wholeNumber(1, { min: 1 }),
  perPage: oneOfNumbers([10, 20, 50], 20),
  from: isoDay(null),
  deleted: flag(false),
  draftId: optionalId(),
});

describe("a list's address state", () => {
  it("reads each parameter on its own, a bad one falling back alone", () => {
    expect(
      invoices.read({ status: "void", search: "acme", page: "0", perPage: 20, from: "2026-02-30", deleted: "true", draftId: "d_12" }),
    ).toEqual({ status: "all", search: "acme", page: 1, perPage: 20, from: null, deleted: true, draftId: "d_12" });
    expect(invoices.read({})).toEqual(invoices.fallbacks);
  });

  it.each([
    ["status", "issued", "issued"],
    ["status", ["issued"], "all"],
    ["search", 12, ""],
    ["search", "x".repeat(501), ""],
    ["page", 3, 3],
    ["page", "3", 3],
    ["page", "2.5", 1],
    ["page", "9".repeat(16), 1],
    ["page", -2, 1],
    ["perPage", "50", 50],
    ["perPage", 30, 20],
    ["from", "2024-02-29", "2024-02-29"],
    ["from", "2025-02-29", null],
    ["from", "2026-1-05", null],
    ["deleted", "yes", false],
    ["draftId", "../x", null],
    ["draftId", "<b>", null],
  ])("%s %j reads %j", (name, raw, expected) => {
    expect(invoices.read({ [name]: raw })[name as keyof typeof invoices.fallbacks]).toEqual(expected);
  });

  it("leaves out of the address what equals its fallback", () => {
    expect(invoices.write({ status: "all", search: "acme", page: 1, perPage: 50, deleted: false })).toEqual({
      search: "acme",
      perPage: 50,
    });
  });
});
