import { describe, expect, it } from "vitest";
import type { LoyaltyCard } from "../../../../contract/server";
import { type LoyaltyGates, loyaltyRedemption, mostUsefulPoints, readsLoyaltyCard, redeemableCard } from "./loyalty";

const gates: LoyaltyGates = { customerId: "cus_1", moduleOn: true, mayView: true, mayRedeem: true, employeeSale: false };
const card: LoyaltyCard = {
  cardNumber: "LOY-1",
  pointsBalance: 1250,
  currentTier: null,
  program: { pointsPerDollarRedemption: "100", minRedeemPoints: 200 },
};
const online = { reachable: true, deliveryApp: false };

describe("loyalty points in the payment", () => {
  it.each<[string, Partial<LoyaltyGates>, LoyaltyCard | null, boolean, boolean]>([
    ["a customer's sale", {}, card, true, true],
    ["no customer", { customerId: null }, card, false, false],
    ["the module off", { moduleOn: false }, card, false, false],
    ["an employee sale", { employeeSale: true }, card, false, false],
    ["someone who may not see cards", { mayView: false }, card, false, false],
    ["someone who may see but not redeem", { mayRedeem: false }, card, true, false],
    ["a balance under the minimum", {}, { ...card, pointsBalance: 199 }, true, false],
    ["a card without a programme", {}, { ...card, program: null }, true, false],
    ["no card", {}, null, true, false],
  ])("reads the card and offers to redeem for %s", (_what, changed, answer, reads, offers) => {
    expect(readsLoyaltyCard({ ...gates, ...changed })).toBe(reads);
    expect(redeemableCard({ ...gates, ...changed }, answer) !== null).toBe(offers);
  });

  it.each<[string, string, Partial<typeof online>, number | null]>([
    ["the minimum", "200", {}, 2],
    ["points to the cent", "333", {}, 3.33],
    ["the whole balance", "1250", {}, 12.5],
    ["below the minimum", "199", {}, null],
    ["above the balance", "1251", {}, null],
    ["a fraction", "250.5", {}, null],
    ["nothing typed", "", {}, null],
    ["out of reach", "500", { reachable: false }, null],
    ["an app order", "500", { deliveryApp: true }, null],
  ])("redeems %s", (_what, typed, facts, credit) => {
    const redemption = loyaltyRedemption(redeemableCard(gates, card), typed, { ...online, ...facts });
    expect(redemption?.creditUsd ?? null).toBe(credit);
    if (redemption) expect(redemption.points).toBe(Number(typed));
  });

  it("fills Max with what covers the sale, never past the balance nor under the minimum", () => {
    const redeemable = redeemableCard(gates, card)!;
    expect(mostUsefulPoints(redeemable, 4.37)).toBe(437);
    expect(mostUsefulPoints(redeemable, 50)).toBe(1250);
    expect(mostUsefulPoints(redeemable, 0.5)).toBe(200);
    // At 3 points a dollar, 13 points are worth $4.33 and 14 are $4.67: 14 cover $4.50.
    const thirds = redeemableCard(gates, { ...card, program: { pointsPerDollarRedemption: "3", minRedeemPoints: 1 } })!;
    expect(mostUsefulPoints(thirds, 4.5)).toBe(14);
  });
});
