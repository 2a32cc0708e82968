// What the discount dialog says of a line's cost, so a cashier who may see
// costs does not discount below them: the lowest unit cost of the stock on
// hand and the room it leaves under the unit price, or why there is no
// safe floor. The sentences only; the dialog shows them.
import type { VariantCost } from "../../../../../contract/server";
import { compareDecimal, fixedText, numberToDecimal } from "../../../../../contract/rules/decimal";

export interface CostSentence {
  key: string;
  values?: Record<string, string | number>;
}

/** The line as the cost check sees it: its dollar unit price, and whether it sells a pack rather than a unit. */
export interface CostedLine {
  unitPriceUsd: number;
  pack: boolean;
}

export type CostAnswer = { state: "loading" } | { state: "failed" } | { state: "known"; cost: VariantCost };

export function costSentences(answer: CostAnswer, line: CostedLine): CostSentence[] {
  if (answer.state === "loading") return [{ key: "discount.cost.loading" }];
  if (answer.state === "failed") return [{ key: "discount.cost.unavailable" }];
  const { cost } = answer;
  if (cost.floorUnitCostUsd === null) return [{ key: "discount.cost.none" }];
  const costText = numberToDecimal(cost.floorUnitCostUsd, "amount");
  const sentences: CostSentence[] = [{ key: "discount.cost.perUnit", values: { amount: fixedText(costText, 2, "amount") } }];
  if (line.pack) sentences.push({ key: "discount.cost.pack" });
  else if (cost.fullyCosted) sentences.push(roomUnder(numberToDecimal(line.unitPriceUsd, "amount"), costText));
  if (!cost.fullyCosted) {
    sentences.push({ key: "discount.cost.partly", values: { costed: cost.unitsCosted, total: cost.unitsOnHand } });
  }
  return sentences;
}

function roomUnder(price: string, cost: string): CostSentence {
  if (compareDecimal(price, cost) <= 0) return { key: "discount.cost.atOrBelow" };
  const margin = Number(price) - Number(cost);
  return {
    key: "discount.cost.room",
    values: { amount: fixedText(margin, 2, "amount"), pct: Math.round((margin / Number(price)) * 100) },
  };
}
