import { describe, expect, it } from "vitest";
import { isValidEmail, passwordChecklist, pinProblem } from "./rules";

describe("sign-in rules", () => {
  it.each([
    ["lina@demo.tivra.test", true],
    ["  lina@demo.test  ", true],
    ["lina@localhost", false],
    ["@demo.test", false],
    ["lina@@demo.test", false],
    ["li na@demo.test", false],
    ["lina.demo.test", false],
    ["", false],
  ])("e-mail %j is valid: %s", (text, valid) => expect(isValidEmail(text)).toBe(valid));

  it.each([
    ["4821", null],
    ["739104", null],
    ["123", "length"],
    ["1234567", "length"],
    ["12a4", "length"],
    ["١٢٣٤", "length"],
    ["1111", "tooEasy"],
    ["3456", "tooEasy"],
    ["7890", "tooEasy"],
    ["8901", null],
    ["6543", "tooEasy"],
    ["0987", "tooEasy"],
    ["1990", "tooEasy"],
    ["2099", "tooEasy"],
    ["1899", null],
    ["19900", null],
  ])("PIN %s has problem %s", (pin, problem) => expect(pinProblem(pin)).toBe(problem));

  it("marks each password item as it is met", () => {
    const met = (password: string) =>
      passwordChecklist(password)
        .filter((check) => check.met)
        .map((check) => check.key);
    expect(met("")).toEqual([]);
    expect(met("abc")).toEqual(["lower"]);
    expect(met("Abcdefghi1")).toEqual(["length", "upper", "lower", "digit"]);
    expect(met("Abcdefgh1!")).toEqual(["length", "upper", "lower", "digit", "symbol"]);
    expect(met("under_score space")).toEqual(["length", "lower"]);
  });
});
