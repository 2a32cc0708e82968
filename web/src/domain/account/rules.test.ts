import { describe, expect, it } from "vitest";
import { passwordChecklist, passwordProblem } from "./password-policy";
import { pinProblem, pinShapeValid } from "./pin-rule";
import { personalChanges } from "./profile-changes";

describe("the password policy", () => {
  it.each([
    ["short", "minLength"],
    ["", "minLength"],
    ["alllowercase1!", "uppercase"],
    ["ALLUPPERCASE1!", "lowercase"],
    ["NoDigitsHere!!", "number"],
    ["NoSymbols12345", "symbol"],
    // white space and the underscore are not symbols
    ["No Symbol_123a", "symbol"],
    ["Good-Pass-2026", null],
    ["Ünïcödé-Pass9A", null],
  ])("%j → %s", (password, problem) => {
    expect(passwordProblem(password)).toBe(problem);
  });

  it("reports the first missing requirement in the policy's order even when several are missing", () => {
    // short, no capital, no digit, no symbol: length is told first
    expect(passwordProblem("abc")).toBe("minLength");
    expect(passwordProblem("abcdefghijk")).toBe("uppercase");
  });

  it("checks every requirement in the checklist, with the minimum on the length", () => {
    expect(passwordChecklist("short1!")).toEqual([
      { requirement: "minLength", met: false, value: 10 },
      { requirement: "uppercase", met: false },
      { requirement: "lowercase", met: true },
      { requirement: "number", met: true },
      { requirement: "symbol", met: true },
    ]);
  });
});

describe("the PIN rule", () => {
  it.each([
    ["123", "format"],
    ["1234567", "format"],
    ["12a4", "format"],
    ["١٢٣٤٥", "format"],
    ["1234", "tooEasy"],
    ["4321", "tooEasy"],
    ["890123", null],
    ["7890", "tooEasy"],
    ["0987", "tooEasy"],
    ["1111", "tooEasy"],
    ["000000", "tooEasy"],
    ["1990", "tooEasy"],
    ["2026", "tooEasy"],
    ["19901", null],
    ["1880", null],
    ["3917", null],
    ["582914", null],
  ])("%s → %s", (pin, problem) => {
    expect(pinProblem(pin)).toBe(problem);
  });

  it("asks only for the PIN's shape when the current PIN confirms a removal", () => {
    expect(pinShapeValid("1234")).toBe(true);
    expect(pinShapeValid("12")).toBe(false);
  });
});

describe("the personal information sent", () => {
  const loaded = { name: "Lina Haddad", phone: "+961 71 123 456" };
  const valid = (text: string) => /^\+?[0-9\s\-()]{7,20}$/.test(text);
  it.each([
    [{ name: "Lina Haddad", phone: "+961 71 123 456" }, {}],
    [{ name: "  Lina Haddad  ", phone: " +961 71 123 456 " }, {}],
    [{ name: "Lina H.", phone: "+961 71 123 456" }, { name: "Lina H." }],
    [{ name: "   ", phone: "+961 3 999 888" }, { phone: "+961 3 999 888" }],
    [{ name: "Lina", phone: "12" }, { name: "Lina" }],
  ])("%j → %j", (typed, sent) => {
    expect(personalChanges(loaded, typed, valid)).toEqual(sent);
  });
});
