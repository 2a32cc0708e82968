// The stand-in's kitchen: the kitchen screen's settings a till reads before a
// sale (the business's own, changed through the control API), and the ticket
// a paid sale hands the kitchen when the till asks for it. The stand-in keeps
// no kitchen queue and never fires a line before payment itself; lines a till
// fired while it rang alone come back fired in the basket it hands over, and
// only the rest goes on the paid sale's ticket.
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
