import { describe, expect, it } from "vitest";
import type { CartItem } from "../../../../contract/server";
import { shownLine } from "./line-currency";

const line = { quantity: 2, unitPriceUsd: "1.25", unitPriceLbp: "112000", discountAmount: "0.50", discountAmountLbp: "44750" } as CartItem;

describe("a cart line in the currency chosen for the lines", () => {
  it.each([
    ["a dollar cart in its own dollars", false, "primary", { unit: "1.25", gross: "2.50", total: "2.00", currency: "USD", own: true }],
    [
      "a dollar cart in lira at the cart's rate",
      false,
      "secondary",
      { unit: "111875", gross: "223750", total: "179000", currency: "LBP", own: false },
    ],
    ["a lira cart in its own lira", true, "primary", { unit: "112000", gross: "224000", total: "179250", currency: "LBP", own: true }],
    ["a lira cart in its dollar figures", true, "secondary", { unit: "1.25", gross: "2.50", total: "2.00", currency: "USD", own: false }],
  ] as const)("%s", (_name, liraPriced, chosen, shown) => {
    expect(shownLine(line, liraPriced, chosen, 89500)).toMatchObject({ ...shown, discounted: true });
  });

  it("keeps the cart's own figures while the cart has no rate to convert with", () => {
    expect(shownLine(line, false, "secondary", 0)).toMatchObject({ currency: "USD", total: "2.00", own: true });
  });
});
