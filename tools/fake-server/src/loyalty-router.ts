// Loyalty at the till: a customer's card with the programme's redemption
// terms, and points redeemed on a sale, checked against the card's balance
// and the programme's minimum and worth exactly what the till took off.
import { z } from "zod";
import type { LoyaltyCard } from "../../../contract/server.js";
import { toCents } from "./money.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import type { TillCall } from "./till-context.js";
import type { CustomerRecordState } from "./till-state.js";

function programOf(ctx: TillCall) {
  const business = ctx.store.business(ctx.session.businessId);
  if (!business?.modules.includes("loyalty")) fail("FORBIDDEN", "Module 'loyalty' is not enabled");
  return business.loyaltyProgram ?? null;
}

/** The dollars, in cents, that `points` take off a sale: points over the redemption rate, to the cent. */
export function pointsWorthCents(points: number, pointsPerDollar: string): number {
  const rate = Number(pointsPerDollar);
  return rate > 0 && points > 0 ? Math.round((points * 100) / rate) : 0;
}

/** Refuses points the card cannot give, or a credit the points are not worth; answers the credit in cents. */
export function checkRedemption(
  ctx: TillCall,
  customer: CustomerRecordState | null,
  points: number | undefined,
  creditUsd: number | undefined,
): number {
  if (!points && !creditUsd) return 0;
  requirePermission(ctx, "pos.loyalty.redeem");
  const program = programOf(ctx);
  const card = customer?.loyaltyCard;
  if (!program || !card) fail("BAD_REQUEST", "This customer has no loyalty card to redeem points from.");
  if (!Number.isInteger(points) || points! < program.minRedeemPoints) {
    fail("BAD_REQUEST", `Redeem at least ${program.minRedeemPoints} points.`);
  }
  if (points! > card.pointsBalance) fail("BAD_REQUEST", `The card holds only ${card.pointsBalance} points.`);
  const worth = pointsWorthCents(points!, program.pointsPerDollarRedemption);
  if (toCents(creditUsd ?? 0) !== worth) {
    fail("BAD_REQUEST", `${points} points are worth $${(worth / 100).toFixed(2)}.`);
  }
  return worth;
}

function customerOf(ctx: TillCall, id: string): CustomerRecordState {
  const customer = ctx.store.till.customers.get(id);
  if (!customer || customer.businessId !== ctx.session.businessId) fail("NOT_FOUND", "That customer does not exist.");
  return customer;
}

function cardOf(card: NonNullable<CustomerRecordState["loyaltyCard"]>, program: ReturnType<typeof programOf>): LoyaltyCard {
  return {
    cardNumber: card.cardNumber,
    pointsBalance: card.pointsBalance,
    currentTier: card.tier,
    program: program && { pointsPerDollarRedemption: program.pointsPerDollarRedemption, minRedeemPoints: program.minRedeemPoints },
  };
}

/** The next card number of the business: one past the highest its customers hold. */
function nextCardNumber(ctx: TillCall): string {
  let highest = 0;
  for (const c of ctx.store.till.customers.values()) {
    const n = c.businessId === ctx.session.businessId ? /^LOY-(\d+)$/.exec(c.loyaltyCard?.cardNumber ?? "") : null;
    if (n) highest = Math.max(highest, Number(n[1]));
  }
  return `LOY-${String(highest + 1).padStart(6, "0")}`;
}

export const loyaltyRouter = {
  card: {
    getByCustomer: signedIn.input(z.object({ customerId: z.string().max(100) })).query(({ ctx, input }): LoyaltyCard | null => {
      requirePermission(ctx, "pos.loyalty.view");
      const program = programOf(ctx);
      const card = customerOf(ctx, input.customerId).loyaltyCard;
      return card ? cardOf(card, program) : null;
    }),
    enroll: signedIn.input(z.object({ customerId: z.string().max(100) })).mutation(({ ctx, input }): LoyaltyCard => {
      requirePermission(ctx, "pos.loyalty.adjust");
      const program = programOf(ctx);
      const customer = customerOf(ctx, input.customerId);
      if (customer.loyaltyCard) fail("CONFLICT", `${customer.name} already has the loyalty card ${customer.loyaltyCard.cardNumber}.`);
      customer.loyaltyCard = { cardNumber: nextCardNumber(ctx), pointsBalance: 0, tier: null };
      customer.updatedAt = new Date();
      return cardOf(customer.loyaltyCard, program);
    }),
  },
};
