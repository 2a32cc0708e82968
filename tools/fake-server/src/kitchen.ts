// The stand-in's kitchen: the kitchen screen's settings a till reads before a
// sale (the business's own, changed through the control API), and the ticket
// a paid sale hands the kitchen when the till asks for it. The stand-in keeps
// no kitchen queue and never fires a line before payment itself; lines a till
// fired while it rang alone come back fired in the basket it hands over, and
// only the rest goes on the paid sale's ticket. A sale keeps its ticket, and
// a sale rung offline the one the till printed for it, for a reprint.
import { z } from "zod";
import type { Cart, KitchenDisplaySettings, KitchenFiredItem, KitchenTicketAnswer, Locale } from "../../../contract/server.js";
import type { DemoCatalogue } from "./catalogue.js";
import type { Store } from "./store.js";

/** What the control API changed of a business's kitchen settings, for every business. */
export type KitchenSettingsKnob = Partial<KitchenDisplaySettings>;

export function kitchenSettingsOf(store: Store, businessId: string, knob: KitchenSettingsKnob): KitchenDisplaySettings {
  const business = store.fixtures.businesses.find((b) => b.id === businessId);
  const onScreen = business?.kitchenDisplayEnabled ?? false;
  // As the sale snapshot says: only dine-in and table orders go before payment.
  return { enabled: onScreen, hasStation: business?.kitchenStation ?? false, sendBeforePayment: false, kitchenLanguage: null, ...knob };
}

type Named = { en: string; fr: string; ar: string };
const nameIn = (words: Named, language: Locale | null) => (language ? words[language] || words.en : words.en);

function firedItem(item: Cart["items"][number], catalogue: DemoCatalogue, language: Locale | null): KitchenFiredItem {
  const product = catalogue.byId.get(item.productId);
  const category = product && catalogue.categories.find((c) => c.key === product.categoryKey);
  const fired: KitchenFiredItem = {
    productId: item.productId,
    productName: product ? nameIn(product, language) : item.productName,
    quantity: item.quantity - item.firedQuantity,
    category: category ? nameIn(category, language) : null,
    categorySortOrder: category?.sortOrder ?? null,
  };
  if (item.modifiers.length > 0) {
    fired.modifiers = item.modifiers.map((m) => ({
      groupName: m.groupName,
      optionName: m.optionName,
      priceAdjustmentUsd: m.priceAdjustmentUsd,
      kind: m.kind,
    }));
  }
  if (item.note) fired.specialInstructions = item.note;
  return fired;
}

/**
 * The ticket of a paid cart's unfired lines, numbered from the business's
 * kitchen counter; null when the kitchen already has every line.
 */
export function saleKitchenTicket(
  cart: Cart,
  world: { catalogue: DemoCatalogue; settings: KitchenDisplaySettings; nextNumber: () => number },
  asked: Locale | "business",
): KitchenTicketAnswer | null {
  const language = asked === "business" ? world.settings.kitchenLanguage : asked;
  const unfired = cart.items.filter((item) => item.quantity > item.firedQuantity);
  if (unfired.length === 0) return null;
  return {
    linesFired: unfired.length,
    firedItems: unfired.map((item) => firedItem(item, world.catalogue, language)),
    ticketNumber: world.nextNumber(),
    sentToKitchenDisplay: world.settings.enabled && world.settings.hasStation,
    ticketLanguage: language,
    reference: { tableName: cart.tableName, label: cart.label },
    orderType: cart.orderType,
    deliveryApp: cart.deliveryAppId ? { appId: cart.deliveryAppId, orderNumber: cart.appOrderNumber } : null,
    kdsOrderIds: [],
  };
}

const text = (max: number) => z.string().max(max);
const sortOrder = z.number().int().nullable();
const firedItemShape = z.object({
  productId: text(64).optional(),
  productName: text(500),
  quantity: z.number().min(0).max(1_000_000),
  modifiers: z
    .array(
      z.object({
        groupName: text(500),
        optionName: text(500),
        priceAdjustmentUsd: text(32),
        kind: z.enum(["no", "less", "extra", "add"]).nullable(),
      }),
    )
    .max(100)
    .optional(),
  specialInstructions: text(1000).optional(),
  category: text(200).nullable(),
  categorySortOrder: sortOrder,
  dealItems: z
    .array(z.object({ name: text(500), category: text(200).nullable(), categorySortOrder: sortOrder }))
    .max(100)
    .optional(),
});
const ticketShape = z.object({
  linesFired: z.number().int().min(0).max(1000),
  firedItems: z.array(firedItemShape).max(1000),
  ticketNumber: z.number().int().nullable(),
  sentToKitchenDisplay: z.boolean(),
  ticketLanguage: z.enum(["en", "ar", "fr"]).nullable(),
  reference: z.object({ tableName: text(200).nullable(), label: text(200).nullable() }).optional(),
  orderType: text(50).nullable().optional(),
  deliveryApp: z
    .object({ appId: text(64), orderNumber: text(100).nullable() })
    .nullable()
    .optional(),
  localTicketNumber: z.number().int().nullable().optional(),
  firedOffline: z.literal(true).optional(),
});

/**
 * The kitchen ticket a replayed sale carried, as the till printed it; null
 * for none, or one this stand-in cannot read (the sale still counts).
 */
export function keptKitchenTicket(carried: unknown): KitchenTicketAnswer | null {
  const read = ticketShape.safeParse(carried);
  return read.success ? read.data : null;
}
