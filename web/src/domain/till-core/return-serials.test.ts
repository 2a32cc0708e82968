import { describe, expect, it } from "vitest";
import { returnSerialQuestions, returnSerialsComplete, returnSerialsForRequest, type ReturnSerialLine } from "./serials";

const FIVE = ["S1", "S2", "S3", "S4", "S5"].map((serial) => ({ variantId: "phone", serial }));

function phones(returning: number, over: Partial<ReturnSerialLine> = {}): ReturnSerialLine {
  return { variantId: "phone", productName: "Phone", quantity: 5, remaining: 5, returning, ...over };
}

describe("the serials of a return", () => {
  it("asks for exactly as many ticks as units come back, among the serials sold", () => {
    expect(returnSerialQuestions([phones(2)], FIVE)).toEqual([
      { variantId: "phone", productName: "Phone", count: 2, serials: ["S1", "S2", "S3", "S4", "S5"], maxTicks: 2, exact: true },
    ]);
  });

  it.each([
    ["all units come back", [phones(5)], FIVE],
    ["the rest comes back after earlier returns, with no more serials listed than left", [phones(3, { remaining: 3 })], FIVE.slice(0, 3)],
    ["no serial was sold with it", [phones(2)], []],
    ["the serials sold are another variant's", [phones(2)], FIVE.map((entry) => ({ ...entry, variantId: "case" }))],
    ["nothing of it comes back", [phones(0)], FIVE],
  ])("asks nothing when %s", (_name, lines, sold) => {
    expect(returnSerialQuestions(lines, sold)).toEqual([]);
  });

  it("asks after earlier returns when fewer units come back than serials were sold", () => {
    // Two came back before, so three are left, but all five serials are listed.
    expect(returnSerialQuestions([phones(3, { remaining: 3 })], FIVE)).toMatchObject([{ count: 3, maxTicks: 3, exact: true }]);
  });

  it("counts units of packs and of every line of the variant together", () => {
    const packs = phones(1, { quantity: 2, remaining: 2, packConfigId: "pair", packUnitsPerPack: 2 });
    const sold = ["A", "B", "C", "D", "E"].map((serial) => ({ variantId: "phone", serial }));
    expect(returnSerialQuestions([packs, phones(1, { quantity: 1, remaining: 1 })], sold)).toMatchObject([
      { count: 3, maxTicks: 3, exact: true },
    ]);
    // Every unit of both lines comes back: nothing to ask.
    expect(returnSerialQuestions([{ ...packs, returning: 2 }, phones(1, { quantity: 1, remaining: 1 })], sold)).toEqual([]);
  });

  it("allows fewer ticks when the till that sold it did not record every serial", () => {
    const [question] = returnSerialQuestions([phones(3)], FIVE.slice(0, 2));
    expect(question).toMatchObject({ count: 3, maxTicks: 2, exact: false });
    const questions = [question!];
    expect(returnSerialsComplete(questions, {})).toBe(true);
    expect(returnSerialsComplete(questions, { phone: ["S1"] })).toBe(true);
    expect(returnSerialsComplete(questions, { phone: ["S1", "S2"] })).toBe(true);
  });

  it.each([
    [[], false],
    [["S1"], false],
    [["S1", "S4"], true],
    [["S1", "S1"], false],
    [["S1", "S2", "S3"], false],
    [["S1", "X9"], false],
  ])("takes the ticks %o as complete: %s", (ticked, complete) => {
    const questions = returnSerialQuestions([phones(2)], FIVE);
    expect(returnSerialsComplete(questions, { phone: ticked })).toBe(complete);
  });

  it("sends the ticked serials with their variant", () => {
    const questions = returnSerialQuestions(
      [phones(2), { variantId: "tab", productName: "Tablet", quantity: 2, remaining: 2, returning: 1 }],
      [...FIVE, { variantId: "tab", serial: "T1" }, { variantId: "tab", serial: "T2" }],
    );
    expect(returnSerialsForRequest(questions, { phone: ["S4", "S2"], tab: ["T2"] })).toEqual([
      { variantId: "phone", serial: "S4" },
      { variantId: "phone", serial: "S2" },
      { variantId: "tab", serial: "T2" },
    ]);
    expect(returnSerialsForRequest(questions, {})).toEqual([]);
  });
});
