// The demo business's discounts: the rules and reason codes it offers, how
// much a given discount takes off a line, and the share of a line a cashier
// may take off without a supervisor.
import type { DiscountRule, ReasonCode } from "../../../contract/server.js";
import type { GivenDiscount } from "./till-state.js";

/** A cashier without `pos.discount.override_max` may take this share of a line off. */
export const cashierLimitPercent = 10;

export const demoRules: DiscountRule[] = [
  { id: "drl_staff", name: "Staff 10%", type: "percentage", value: "10", maxDiscountUsd: null },
  { id: "drl_clearance", name: "Clearance 25%", type: "percentage", value: "25", maxDiscountUsd: "5.00" },
  { id: "drl_dollar", name: "One dollar off", type: "fixed", value: "1.00", maxDiscountUsd: null },
  { id: "drl_bogo", name: "Buy 2, get 1 free", type: "bogo", value: "2", maxDiscountUsd: null },
];

export const demoReasonCodes: ReasonCode[] = [
  { id: "rsn_damaged", code: "DMG", description: "Damaged packaging" },
  { id: "rsn_match", code: "MATCH", description: "Price match" },
  { id: "rsn_regular", code: "REG", description: "Regular customer" },
  { id: "rsn_manager", code: "MGR", description: null },
];

/** The cents a discount takes off a line whose gross (before it) is `grossCents`. */
export function givenDiscountCents(given: GivenDiscount, unitCents: number, quantity: number, grossCents: number): number {
  let off: number;
  switch (given.type) {
    case "percentage":
      off = Math.round((grossCents * Math.min(given.value, 100)) / 100);
      break;
    case "fixed":
      off = Math.round(given.value * 100);
      break;
    case "unit_price":
      off = Math.round(Math.max(0, unitCents - Math.round(given.value * 100)) * quantity);
      break;
    case "bogo":
      off = quantity > given.value ? Math.floor(quantity / (given.value + 1)) * unitCents : 0;
      break;
  }
  if (given.capCents !== null && given.capCents > 0) off = Math.min(off, given.capCents);
  return Math.max(0, Math.min(off, grossCents));
}
