import { describe, expect, it } from "vitest";
import {
  activeSlot,
  changePick,
  choiceComplete,
  chosenOptionIds,
  codeShape,
  dealComplete,
  dealSelections,
  decrementStep,
  incrementStep,
  initialChoice,
  keepChoice,
  lineFigures,
  pricingOf,
  shownPrice,
  snapshotOptionGroups,
  pluShape,
  toggleOption,
  type ChoiceGroup,
  type OptionChoice,
} from "./sale-screen";

describe("the prices the sale screen shows", () => {
  const lira = pricingOf({ priceCurrency: "LBP", exchangeRateUsdToLbp: 89500 });
  it.each([
    ["a variant's dollar price", { basePriceUsd: "9.00" }, { priceUsd: "2.50" }, { currency: "USD" } as const, "2.50", "USD"],
    ["the product's when the variant has none", { basePriceUsd: "9.00" }, { priceUsd: null }, { currency: "USD" } as const, "9.00", "USD"],
    [
      "the variant's lira price",
      { basePriceUsd: "9", basePriceLbp: "800000" },
      { priceUsd: "2", priceLbp: "180000" },
      lira,
      "180000",
      "LBP",
    ],
    [
      "the product's lira price for a variant without a dollar price",
      { basePriceUsd: "9", basePriceLbp: "800000" },
      { priceUsd: null },
      lira,
      "800000",
      "LBP",
    ],
    ["dollars at the rate, half up", { basePriceUsd: "1.01" }, null, lira, "90395", "LBP"],
  ])("%s", (_, product, variant, pricing, amount, currency) => {
    expect(shownPrice(product, variant, pricing)).toEqual({ amount, currency });
  });

  it("prices in lira only for a lira cart with a positive rate", () => {
    expect(pricingOf({ priceCurrency: "LBP", exchangeRateUsdToLbp: 0 })).toEqual({ currency: "USD" });
    expect(pricingOf(null)).toEqual({ currency: "USD" });
  });

  it("gives a line's gross and total after its discount, exactly, in the cart's currency", () => {
    expect(lineFigures({ unitPriceUsd: "0.10", quantity: 3, discountAmount: "0.05" }, false)).toEqual({
      gross: "0.30",
      total: "0.25",
      discounted: true,
      currency: "USD",
    });
    expect(lineFigures({ unitPriceUsd: "1", unitPriceLbp: "89500", quantity: "0.333" }, true)).toMatchObject({
      gross: "29804",
      discounted: false,
      currency: "LBP",
    });
    expect(lineFigures({ unitPriceUsd: "1", quantity: 1, discountAmount: "5" }, false).total).toBe("0");
  });
});

describe("quantity steps", () => {
  it("removes a line of 1 or less and steps others by one exactly", () => {
    expect(decrementStep(1)).toEqual({ kind: "remove" });
    expect(decrementStep(0.4)).toEqual({ kind: "remove" });
    expect(decrementStep(2.3)).toEqual({ kind: "update", quantity: 1.3 });
    expect(incrementStep(0.1 + 0.2)).toBe(1.3);
  });
});

describe("what a scanned or typed text is", () => {
  it.each([
    ["blank", "   ", { kind: "empty" }],
    ["10,000 characters", "x".repeat(10_000), { kind: "tooLong" }],
    ["a control character", "52800\u0007123", { kind: "unreadable" }],
    ["an EAN-13 with spaces", " 5280000000017 ", { kind: "code", code: "5280000000017" }],
    ["GS1 with a group separator", "]d20109501101530003\u001d10AB1", { kind: "code", code: "]d20109501101530003\u001d10AB1" }],
  ])("%s", (_, text, shape) => {
    expect(codeShape(text)).toEqual(shape);
  });
});

describe("the options chooser's choice", () => {
  const size: ChoiceGroup = {
    modifierGroupId: "size",
    selectionType: "single",
    minSelections: 0,
    maxSelections: 1,
    isRequired: true,
    options: [
      { id: "s", isDefault: false },
      { id: "m", isDefault: true },
    ],
  };
  const extras: ChoiceGroup = {
    modifierGroupId: "extras",
    selectionType: "multiple",
    minSelections: 0,
    maxSelections: 2,
    isRequired: false,
    options: [
      { id: "a", isDefault: true },
      { id: "b", isDefault: true },
      { id: "c", isDefault: true },
    ],
  };

  it("starts from the defaults cut to each limit, or from the line's options", () => {
    expect(initialChoice([size, extras], null)).toEqual({ size: ["m"], extras: ["a", "b"] });
    expect(initialChoice([size, extras], ["s", "c"])).toEqual({ size: ["s"], extras: ["c"] });
  });

  it("ignores a third option of a group of two until one is unticked", () => {
    let choice: OptionChoice = { size: ["m"], extras: ["a", "b"] };
    expect(toggleOption(extras, choice, "c")).toBe(choice);
    choice = toggleOption(extras, choice, "a");
    expect(toggleOption(extras, choice, "c").extras).toEqual(["b", "c"]);
  });

  it("keeps a required group without a choice from confirming, and sends ids in group then option order", () => {
    const noDefault = { ...size, options: size.options.map((o) => ({ ...o, isDefault: false })) };
    const choice = initialChoice([noDefault, extras], null);
    expect(choiceComplete([noDefault, extras], choice)).toBe(false);
    const picked = toggleOption(noDefault, choice, "s");
    expect(choiceComplete([noDefault, extras], picked)).toBe(true);
    expect(chosenOptionIds([noDefault, extras], { size: ["s"], extras: ["b", "a"] })).toEqual(["s", "a", "b"]);
  });

  it("keeps the cashier's choice when the groups change, less options that went", () => {
    const fewer = { ...extras, options: extras.options.filter((o) => o.id !== "a") };
    expect(keepChoice([size, fewer], { size: ["s"], extras: ["a", "c"] })).toEqual({ size: ["s"], extras: ["c"] });
  });
});

describe("a deal's picks", () => {
  const slots = [
    { id: "main", pickQuantity: 2 },
    { id: "drink", pickQuantity: 1 },
  ];
  it("takes two picks of the same option in a slot of two and no third", () => {
    let picks = changePick({}, slots[0]!, "burger", 1);
    picks = changePick(picks, slots[0]!, "burger", 1);
    expect(changePick(picks, slots[0]!, "wrap", 1)).toBe(picks);
    expect(changePick({}, slots[0]!, "burger", -1)).toEqual({});
    expect(activeSlot(slots, picks, null)).toBe("drink");
    expect(dealComplete(slots, picks)).toBe(false);
    picks = changePick(picks, slots[1]!, "cola", 1);
    expect(dealComplete(slots, picks)).toBe(true);
    expect(dealSelections(picks)).toEqual([
      { slotId: "main", variantId: "burger", quantity: 2 },
      { slotId: "drink", variantId: "cola", quantity: 1 },
    ]);
  });
});

describe("a product's options from the sale snapshot", () => {
  it("keeps the product's own groups, each group and option in its sort order", () => {
    const group = (id: string, productId: string, sortOrder: number, options: number[]) => ({
      modifierGroupId: id,
      productId,
      sortOrder,
      options: options.map((order) => ({ id: `${id}-${order}`, sortOrder: order })),
    });
    const groups = [group("size", "pizza", 2, [3, 1, 2]), group("other", "soup", 0, [1]), group("crust", "pizza", 1, [2, 1])];
    const local = snapshotOptionGroups(groups, "pizza");
    expect(local.map((g) => g.modifierGroupId)).toEqual(["crust", "size"]);
    expect(local[1]!.options.map((o) => o.id)).toEqual(["size-1", "size-2", "size-3"]);
    expect(groups[0]!.options[0]!.id).toBe("size-3");
  });
});

describe("what the PLU field holds", () => {
  it.each([
    ["  ", { kind: "empty" }],
    ["4011", { kind: "plu", code: "4011" }],
    [" ٤٠١١ ", { kind: "plu", code: "4011" }],
    ["abc", { kind: "notDigits" }],
    ["40 11", { kind: "notDigits" }],
    ["4011'; DROP TABLE", { kind: "notDigits" }],
    ["12345678901234", { kind: "plu", code: "12345678901234" }],
    ["1".repeat(10_000), { kind: "tooLong" }],
  ])("%j is %j", (text, shape) => {
    expect(pluShape(text)).toEqual(shape);
  });
});
