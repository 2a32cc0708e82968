// `pos.processPayment` and the tender settings the payment dialog reads. A
// payment is taken once per `clientRequestId`: a repeat of an id this server
// has charged answers that first sale again, whatever the cart holds now, so
// a till retrying after a lost answer never charges twice. Loyalty points
// pay part of a sale; an account sale for a customer on credit hold or past
// their limit needs a supervisor's approval. A till that stopped before it
// heard a payment's answer asks whether that id was taken.
import { z } from "zod";
import type { Cart, Locale, PaymentAnswer, PaymentTakenAnswer, TenderPaymentMethod } from "../../../contract/server.js";
import { cartFromBasket, paymentBasket, retireIfUnchanged, supersededCart } from "./basket-router.js";
import { cartRecord } from "./cart-view.js";
import { chargeAccount, checkCredit } from "./customer-credit.js";
import { checkRedemption } from "./loyalty-router.js";
import { toCents } from "./money.js";
import { completeCart } from "./sales-router.js";
import { cashRoundingOf, currencyConfigOf, settledTender } from "./sale-tender.js";
import { kitchenSettingsOf, saleKitchenTicket } from "./kitchen.js";
import type { Knobs } from "./knobs.js";
import { fail, requirePermission, signedIn } from "./procedure.js";
import { registerOf, settingsOf, type TillCall } from "./till-context.js";
import type { PaymentRecord } from "./till-state.js";
import { exchangeToSpend } from "./returns-router.js";

export function paymentMethodsOf(): TenderPaymentMethod[] {
  return [
    { method: "cash", enabled: true },
    { method: "card", enabled: true },
    { method: "cod", enabled: true },
  ];
}

const money = z.union([z.number().finite(), z.string().regex(/^-?\d{1,13}(\.\d{1,10})?$/)]);
const currency = z.enum(["USD", "LBP"]);
const method = z.enum(["cash", "card", "cod"]);

const paymentEntry = z.object({
  method,
  amountUsd: money,
  currency: currency.optional(),
  amountNative: money.optional(),
  amountTendered: money.optional(),
  changeCurrency: currency.optional(),
});

const paymentInput = z.object({
  registerId: z.string().max(100),
  shiftId: z.string().max(100),
  clientRequestId: z.string().min(8).max(100),
  paymentMethod: method,
  amountTendered: money.optional(),
  payments: z.array(paymentEntry).min(1).max(20).optional(),
  expectedCartTotalUsd: z.string().max(20),
  expectedCartTotalLbp: z.string().max(20).optional(),
  priceCurrency: currency.optional(),
  cashRounding: z.unknown().optional(),
  customerId: z.string().max(100).optional(),
  orderType: z.enum(["dine_in", "takeaway", "delivery", "drive_thru", "pickup", "online_order"]).optional(),
  exchangeCreditUsd: money.optional(),
  exchangeReturnId: z.string().max(100).optional(),
  serials: z.array(z.object({ variantId: z.string(), serials: z.array(z.string().max(100)).max(1000) })).optional(),
  loyaltyPointsToRedeem: z.number().int().nonnegative().max(1_000_000_000).optional(),
  loyaltyCreditUsd: z.number().finite().nonnegative().optional(),
  creditOverride: z.object({ supervisorPin: z.string().max(20), reason: z.string().max(500) }).optional(),
  basket: paymentBasket.optional(),
  sourceCart: supersededCart.optional(),
  kitchen: z.object({ kitchenLanguage: z.enum(["en", "ar", "fr", "business"]) }).optional(),
  deliveryApp: z.object({ appId: z.string().max(100), orderNumber: z.string().max(60).nullable() }).optional(),
});

type PaymentInput = z.infer<typeof paymentInput>;

/** The exchange and loyalty credit taken off the sale, in cents. */
function creditCents(input: PaymentInput, loyaltyCents: number): number {
  return (input.exchangeCreditUsd === undefined ? 0 : toCents(input.exchangeCreditUsd)) + loyaltyCents;
}

/** What the payment puts towards the sale, in cents, before change. */
function paidCents(input: PaymentInput, totalCents: number, credit: number): number {
  if (input.payments) return credit + input.payments.reduce((sum, p) => sum + toCents(p.amountUsd), 0);
  // A card, or cash with nothing typed, is the amount due.
  if (input.paymentMethod !== "cash" || input.amountTendered === undefined) return totalCents;
  return credit + toCents(input.amountTendered);
}

/** What the sale puts on the customer's account, in cents. */
function onAccountCents(input: PaymentInput, totalCents: number, credit: number): number {
  if (input.payments) return input.payments.filter((p) => p.method === "cod").reduce((sum, p) => sum + toCents(p.amountUsd), 0);
  return input.paymentMethod === "cod" ? Math.max(0, totalCents - credit) : 0;
}

function checkPayment(ctx: TillCall, input: PaymentInput, totalCents: number, customerId: string | null, credit: number): void {
  const amounts = [input.amountTendered, ...(input.payments ?? []).flatMap((p) => [p.amountUsd, p.amountTendered])];
  if (amounts.some((a) => a !== undefined && Number(a) < 0)) fail("BAD_REQUEST", "An amount of the payment is below zero.");
  const onAccount = input.paymentMethod === "cod" || (input.payments ?? []).some((p) => p.method === "cod");
  if (onAccount && !customerId) fail("BAD_REQUEST", "Choose the customer whose account this goes on.");
  if (onAccount && customerId && !ctx.store.till.customers.has(customerId)) fail("NOT_FOUND", "That customer does not exist.");
  // A little below is the shop's rounding, which the till settled; anything more is short.
  const tolerance = 5;
  if (paidCents(input, totalCents, credit) + tolerance < totalCents) fail("BAD_REQUEST", "The payment does not cover the amount due.");
}

function takePayment(ctx: TillCall & { knobs: Knobs }, input: PaymentInput): PaymentRecord {
  requirePermission(ctx, "pos.sale.create");
  registerOf(ctx, input.registerId);
  const shift = ctx.store.till.openShiftOn(input.registerId);
  if (!shift || shift.id !== input.shiftId) fail("CONFLICT", "This register's shift is not open. Open a shift to take payments.");
  const till = ctx.store.till;
  // A basket rung on the till while this server's cart was out of date: the sale is made from it.
  const cart = input.basket
    ? cartFromBasket(ctx, input.registerId, input.basket, input.sourceCart)
    : till.currentCart(ctx.session.businessId, input.registerId, ctx.session.personId);
  if (cart.lines.length === 0) fail("BAD_REQUEST", "This order has no items to pay for.");
  const world = { catalogue: till.catalogue(), settings: settingsOf(ctx), fixtures: ctx.store.fixtures, till };
  const shown = cartRecord(cart, world);
  if (shown.totalUsd !== input.expectedCartTotalUsd) {
    fail("CONFLICT", "The order changed since it was shown. Check it and pay again.");
  }
  const customerId = input.customerId ?? cart.customerId;
  const found = customerId ? till.customers.get(customerId) : undefined;
  const customer = found?.businessId === ctx.session.businessId ? found : null;
  const totalCents = toCents(shown.totalUsd);
  const credit = creditCents(input, checkRedemption(ctx, customer, input.loyaltyPointsToRedeem, input.loyaltyCreditUsd));
  checkPayment(ctx, input, totalCents, customerId, credit);
  const exchange = exchangeToSpend(ctx, input.registerId, input.exchangeReturnId, input.exchangeCreditUsd);
  const onAccount = onAccountCents(input, totalCents, credit);
  const creditApprovedBy = customer ? checkCredit(ctx, customer, onAccount, input.creditOverride) : null;
  till.paymentsTaken += 1;
  const kitchenTicket = input.kitchen ? kitchenTicketOf(ctx, shown, input.kitchen.kitchenLanguage) : undefined;
  // The sale the payment makes is the one its receipt and the shift's last
  // sale are read from; it ends the cart.
  const plainCash = input.paymentMethod === "cash" && !input.payments?.length && input.amountTendered !== undefined;
  const tenderedUsd = plainCash ? Number(input.amountTendered) : null;
  const settled = settledTender(input.payments, input.priceCurrency, shown, credit);
  const completed = completeCart(ctx.store, ctx.session.businessId, input.registerId, {
    method: input.paymentMethod,
    tenderedUsd,
    creditUsd: credit / 100,
    splits: settled.legs,
    roundingCents: settled.roundingCents,
    customerId,
  });
  if (kitchenTicket !== undefined) completed.kitchenTicket = kitchenTicket;
  exchange?.spend(completed.id);
  if (customer) {
    chargeAccount(customer, onAccount);
    if (customer.loyaltyCard && input.loyaltyPointsToRedeem) customer.loyaltyCard.pointsBalance -= input.loyaltyPointsToRedeem;
  }
  const sale: PaymentRecord = {
    id: completed.id,
    transactionNumber: completed.receipt.transactionNumber,
    businessId: ctx.session.businessId,
    registerId: input.registerId,
    shiftId: shift.id,
    cartId: cart.id,
    clientRequestId: input.clientRequestId,
    totalUsd: shown.totalUsd,
    customerId,
    paymentMethod: input.paymentMethod,
    amountTendered: input.amountTendered === undefined ? null : String(input.amountTendered),
    payments: input.payments?.map((p) => ({ ...p, amountUsd: String(p.amountUsd) })) ?? [],
    loyaltyPointsRedeemed: input.loyaltyPointsToRedeem ?? 0,
    creditApprovedBy,
    takenAt: new Date(),
    ...(kitchenTicket === undefined ? {} : { kitchenTicket }),
  };
  till.payments.set(saleKey(ctx, input.clientRequestId), sale);
  if (input.basket) retireIfUnchanged(ctx, input.sourceCart);
  till.newCart(ctx.session.businessId, input.registerId, ctx.session.personId);
  return sale;
}

/** The paid cart's unfired lines for the kitchen, with the business's next kitchen number. */
function kitchenTicketOf(ctx: TillCall & { knobs: Knobs }, cart: Cart, asked: Locale | "business") {
  const businessId = ctx.session.businessId;
  const numbers = ctx.store.till.kitchenNumbers;
  const nextNumber = () => {
    const next = (numbers.get(businessId) ?? 0) + 1;
    numbers.set(businessId, next);
    return next;
  };
  const settings = kitchenSettingsOf(ctx.store, businessId, ctx.knobs.kitchenSettings);
  return saleKitchenTicket(cart, { catalogue: ctx.store.till.catalogue(), settings, nextNumber }, asked);
}

const saleKey = (ctx: TillCall, clientRequestId: string) => `${ctx.session.businessId}:${clientRequestId}`;

export const processPayment = signedIn.input(paymentInput).mutation(({ ctx, input }): PaymentAnswer => {
  const known = ctx.store.till.payments.get(saleKey(ctx, input.clientRequestId));
  const sale = known ?? takePayment(ctx, input);
  if (!known && ctx.knobs.paymentAnswersLost > 0) {
    // The payment is taken, and the gateway in front gave up waiting for it:
    // the till hears only that no answer came in time.
    ctx.knobs.paymentAnswersLost -= 1;
    fail("GATEWAY_TIMEOUT", "The server did not answer in time.");
  }
  const answer: PaymentAnswer = { id: sale.id, transactionNumber: sale.transactionNumber };
  if (sale.kitchenTicket !== undefined) answer.kitchenTicket = sale.kitchenTicket;
  return answer;
});

/**
 * Whether a payment under this id was taken, paid here or booked from the
 * till's queued sale: a till that stopped before the payment's answer came
 * asks before it shows the basket it sent again.
 */
export const paymentTaken = signedIn
  .input(z.object({ registerId: z.string().max(100), clientRequestId: z.string().min(8).max(100) }))
  .query(({ ctx, input }): PaymentTakenAnswer => {
    registerOf(ctx, input.registerId);
    const key = saleKey(ctx, input.clientRequestId);
    return { taken: ctx.store.till.payments.has(key) || ctx.store.till.outbox.sales.has(key) };
  });

export const tenderSettingsRouter = {
  cashRounding: { get: signedIn.query(() => cashRoundingOf()) },
  currencyConfig: { get: signedIn.query(({ ctx }) => currencyConfigOf(settingsOf(ctx).offersLira)) },
  paymentMethods: { get: signedIn.query(() => paymentMethodsOf()) },
  denominations: { get: signedIn.query((): { value: number[] | null } => ({ value: null })) },
};
