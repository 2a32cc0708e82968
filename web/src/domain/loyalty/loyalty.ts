// Loyalty points in the payment: when the customer's card is read, when the
// dialog offers to redeem points, which typed points can be redeemed and
// the credit they are worth. The worth of points is the till's own rule.
import type { LoyaltyCard } from "../../../../contract/server";
import { loyaltyCredit } from "../till-core";

export const LOYALTY_MODULE = "loyalty";

/** Who is paying and who is at the till, as far as loyalty asks. */
export interface LoyaltyGates {
  customerId: string | null;
  moduleOn: boolean;
  mayView: boolean;
  mayRedeem: boolean;
  employeeSale: boolean;
}

/** The card is read for a customer's sale, not an employee's, by someone who may see it. */
export function readsLoyaltyCard(gates: LoyaltyGates): boolean {
  return gates.customerId !== null && gates.moduleOn && gates.mayView && !gates.employeeSale;
}

/** The card with a programme, when the dialog offers to redeem from it: the balance must reach the programme's minimum. */
export function redeemableCard(gates: LoyaltyGates, card: LoyaltyCard | null | undefined): RedeemableCard | null {
  if (!readsLoyaltyCard(gates) || !gates.mayRedeem || !card?.program) return null;
  if (card.pointsBalance < card.program.minRedeemPoints) return null;
  return { pointsBalance: card.pointsBalance, program: card.program };
}

export interface RedeemableCard {
  pointsBalance: number;
  program: NonNullable<LoyaltyCard["program"]>;
}

export interface LoyaltyRedemption {
  points: number;
  creditUsd: number;
}

/**
 * The points typed, when they can be redeemed on this sale, with the dollars
 * they take off; null otherwise. Only whole numbers count, from the
 * programme's minimum to the card's balance, and only while the server can
 * check the balance and no delivery app takes the money.
 */
export function loyaltyRedemption(
  card: RedeemableCard | null,
  typed: string,
  facts: { reachable: boolean; deliveryApp: boolean },
): LoyaltyRedemption | null {
  const text = typed.trim();
  if (!card || !facts.reachable || facts.deliveryApp || !/^\d+$/.test(text)) return null;
  const points = Number(text);
  if (points < card.program.minRedeemPoints || points > card.pointsBalance) return null;
  const creditUsd = loyaltyCredit(points, card.program.pointsPerDollarRedemption);
  return creditUsd > 0 ? { points, creditUsd } : null;
}

/**
 * The points "Max" fills: the card's balance, but no more than the sale can
 * use, since points beyond what covers the amount due would be spent for
 * nothing. Never below the programme's minimum.
 */
export function mostUsefulPoints(card: RedeemableCard, dueUsd: number): number {
  const rate = card.program.pointsPerDollarRedemption;
  if (!(Number(rate) > 0)) return card.pointsBalance;
  const dueCents = Math.round(dueUsd * 100);
  const covers = (points: number) => Math.round(loyaltyCredit(points, rate) * 100) >= dueCents;
  let points = Math.max(0, Math.ceil((dueCents * Number(rate)) / 100));
  while (points > 0 && covers(points - 1)) points -= 1;
  while (!covers(points) && points < card.pointsBalance) points += 1;
  return Math.max(card.program.minRedeemPoints, Math.min(card.pointsBalance, points));
}
