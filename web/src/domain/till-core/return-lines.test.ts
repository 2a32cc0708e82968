import { describe, expect, it } from "vitest";
import {
  checkReturnSelection,
  itemsToReturn,
  lineAvailability,
  lineTakesSteps,
  lineWasDiscounted,
  netPaidCents,
  paidUnitPrice,
  remainingQuantity,
  returnLookupRefusal,
  saleAvailability,
  selectAll,
  selectionReady,
  stepQuantity,
  tickQuantity,
  type ReturnSaleLine,
} from "./return-lines";

function line(over: Partial<ReturnSaleLine> & { id: string }): ReturnSaleLine {
  return {
    variantId: `v-${over.id}`,
    productName: over.id,
    quantity: 3,
    unitPriceUsd: "10.00",
    discountAmount: null,
    returnedQuantity: 0,
    availableQuantity: over.quantity ?? 3,
    ...over,
  };
}

const whole = line({ id: "mugs", quantity: 5 });
const weighed = line({ id: "cheese", quantity: "1.25", unitPriceUsd: "8.00" });
const partly = line({ id: "cups", quantity: 4, returnedQuantity: 1, availableQuantity: 3 });
const gone = line({ id: "plates", quantity: 2, returnedQuantity: 2, availableQuantity: 0 });

describe("a sale looked up for a return", () => {
  it.each([
    [null, "notFound"],
    [{ type: "return", status: "completed" }, "notSale"],
    [{ type: "sale", status: "voided" }, "notCompleted"],
    [{ type: "sale", status: "returned" }, "notCompleted"],
    [{ type: "sale", status: "completed" }, null],
  ] as const)("%o is refused as %s", (sale, refusal) => {
    expect(returnLookupRefusal(sale)).toBe(refusal);
  });

  it("counts the lines with something left and refuses to start when none has", () => {
    expect(saleAvailability([whole, partly, gone])).toEqual({ available: 2, total: 3, someExhausted: true, canStart: true });
    expect(saleAvailability([whole])).toEqual({ available: 1, total: 1, someExhausted: false, canStart: true });
    expect(saleAvailability([gone, { ...partly, returnedQuantity: 4, availableQuantity: 0 }]).canStart).toBe(false);
  });
});

describe("a line of the sale", () => {
  it.each([
    ["untouched", whole, { kind: "full" }, "5"],
    ["partly returned", partly, { kind: "partial", available: "3", total: "4" }, "3"],
    ["all returned", gone, { kind: "exhausted" }, "0"],
    ["weighed", weighed, { kind: "full" }, "1.25"],
    // Whichever of bought-less-returned and the server's own figure is smaller holds.
    ["held back by the server", { ...whole, availableQuantity: 2 }, { kind: "partial", available: "2", total: "5" }, "2"],
    ["over-returned", { ...whole, returnedQuantity: 6, availableQuantity: 0 }, { kind: "exhausted" }, "0"],
  ])("%s shows %o with %s left", (_name, sold, availability, left) => {
    expect(lineAvailability(sold)).toEqual(availability);
    expect(remainingQuantity(sold)).toBe(left);
  });

  it.each([
    ["no discount", { quantity: 3, unitPriceUsd: "10.00", discountAmount: null }, 3000n, "10.00", false],
    ["a discount on the line", { quantity: 3, unitPriceUsd: "10.00", discountAmount: "1.00" }, 2900n, "9.67", true],
    ["a discount above the price", { quantity: 1, unitPriceUsd: "2.00", discountAmount: "5.00" }, 0n, "0.00", true],
    ["a price in tenths of a cent", { quantity: 3, unitPriceUsd: "0.335", discountAmount: null }, 101n, "0.34", false],
    ["a weighed quantity", { quantity: "1.25", unitPriceUsd: "8.00", discountAmount: null }, 1000n, "8.00", false],
    // Below one unit the whole net paid is the price, never more than was paid.
    ["less than a unit", { quantity: "0.5", unitPriceUsd: "8.00", discountAmount: null }, 400n, "4.00", false],
    ["no quantity", { quantity: 0, unitPriceUsd: "8.00", discountAmount: null }, 0n, "0.00", false],
  ])("with %s paid %s cents, %s a unit", (_name, sold, cents, unit, discounted) => {
    expect(netPaidCents(sold)).toBe(cents);
    expect(paidUnitPrice(sold)).toBe(unit);
    expect(lineWasDiscounted(sold)).toBe(discounted);
  });
});

describe("choosing what comes back", () => {
  it("ticks all that is left, and steps only a whole rest above one", () => {
    expect([whole, partly, weighed, gone].map(tickQuantity)).toEqual(["5", "3", "1.25", null]);
    expect(lineTakesSteps(weighed)).toBe(false);
    expect(lineTakesSteps({ ...whole, returnedQuantity: 4, availableQuantity: 1 })).toBe(false);
    expect(lineTakesSteps(whole)).toBe(true);
    expect(stepQuantity(weighed, "1.25", -1)).toBe("1.25");
  });

  it("keeps a stepped quantity between 1 and what is left", () => {
    expect(stepQuantity(partly, "3", 1)).toBe("3");
    expect(stepQuantity(partly, "3", -1)).toBe("2");
    expect(stepQuantity(partly, "1", -1)).toBe("1");
    expect(stepQuantity(partly, "1", 1)).toBe("2");
  });

  it("selects every line with something left", () => {
    expect(selectAll([whole, gone, weighed])).toEqual({ mugs: "5", cheese: "1.25" });
  });

  it.each([
    ["all of a line", { mugs: "5" }, {}],
    ["part of a whole line", { mugs: "2", cups: "3" }, {}],
    ["more than bought", { mugs: "6" }, { mugs: "moreThanLeft" }],
    ["more than left", { cups: "4" }, { cups: "moreThanLeft" }],
    ["a line with nothing left", { plates: "1" }, { plates: "nothingLeft" }],
    ["nothing of a line", { mugs: "0" }, { mugs: "notPositive" }],
    ["a fraction of a whole line", { mugs: "1.5" }, { mugs: "partOfRest" }],
    ["part of a weighed line", { cheese: "1" }, { cheese: "partOfRest" }],
    ["a line of another sale", { bowls: "1" }, { bowls: "unknownLine" }],
  ])("%s: %o", (_name, chosen, problems) => {
    const lines = [whole, partly, gone, weighed];
    expect(checkReturnSelection(lines, chosen)).toEqual(problems);
    expect(selectionReady(lines, chosen)).toBe(Object.keys(problems).length === 0);
  });

  it("needs at least one line to go on", () => {
    expect(selectionReady([whole], {})).toBe(false);
  });

  it("counts the items to return, a weighed quantity as one", () => {
    expect(itemsToReturn({ mugs: "2", cheese: "1.25", cups: "1" })).toBe(4);
    expect(itemsToReturn({})).toBe(0);
  });
});
