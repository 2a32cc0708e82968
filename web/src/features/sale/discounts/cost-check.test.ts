import { describe, expect, it } from "vitest";
import type { VariantCost } from "../../../../../contract/server";
import { type CostAnswer, costSentences } from "./cost-check";

const known = (cost: Partial<VariantCost>): CostAnswer => ({
  state: "known",
  cost: { floorUnitCostUsd: 1.85, fullyCosted: true, unitsCosted: 40, unitsOnHand: 40, ...cost },
});
const unit = { unitPriceUsd: 2.99, pack: false };

describe("what the discount dialog says of a line's cost", () => {
  it.each<[string, CostAnswer, { unitPriceUsd: number; pack: boolean }, [string, object?][]]>([
    ["while it loads", { state: "loading" }, unit, [["discount.cost.loading"]]],
    ["when it cannot be read", { state: "failed" }, unit, [["discount.cost.unavailable"]]],
    ["without a recorded cost", known({ floorUnitCostUsd: null, fullyCosted: false }), unit, [["discount.cost.none"]]],
    [
      "the room under a unit's price, to the cent and the whole percent",
      known({}),
      unit,
      [
        ["discount.cost.perUnit", { amount: "1.85" }],
        ["discount.cost.room", { amount: "1.14", pct: 38 }],
      ],
    ],
    [
      "a price at the cost as no room",
      known({ floorUnitCostUsd: 2.99 }),
      unit,
      [["discount.cost.perUnit", { amount: "2.99" }], ["discount.cost.atOrBelow"]],
    ],
    [
      "a price below the cost, with a cost finer than cents",
      known({ floorUnitCostUsd: 3.004 }),
      unit,
      [["discount.cost.perUnit", { amount: "3.00" }], ["discount.cost.atOrBelow"]],
    ],
    [
      "a pack line's cost as per unit, without a margin against the pack's price",
      known({}),
      { unitPriceUsd: 14.5, pack: true },
      [["discount.cost.perUnit", { amount: "1.85" }], ["discount.cost.pack"]],
    ],
    [
      "stock only partly costed as no safe floor",
      known({ fullyCosted: false, unitsCosted: 12, unitsOnHand: 30 }),
      unit,
      [
        ["discount.cost.perUnit", { amount: "1.85" }],
        ["discount.cost.partly", { costed: 12, total: 30 }],
      ],
    ],
  ])("%s", (_what, answer, line, expected) => {
    expect(costSentences(answer, line).map((s) => (s.values ? [s.key, s.values] : [s.key]))).toEqual(expected);
  });
});
