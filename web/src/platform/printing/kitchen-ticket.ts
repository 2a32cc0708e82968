// The kitchen ticket: what the kitchen answered it was handed (the fired
// lines, their reference and order type) turned into the record the till's
// `print_kitchen_ticket` prints, every word already in the ticket's language.
// Deal lines come first, since the kitchen makes their parts together; the
// other lines follow by the categories' order so each station finds its own.
// The payment prints a sale's ticket from here, and the transaction detail
// prints the same ticket again from the sale's record.
import type { QueryClient } from "@tanstack/react-query";
import type { KitchenFiredItem, KitchenModifierKind, KitchenTicketAnswer } from "../../../../contract/server";
import { cachedDeliveryApps } from "../offline/till-settings-state";
import { procedureKey } from "../server/query-client";
import { receiptLanguage } from "./receipt-language";
import { inLocale } from "../format/locale-format";
import { i18n } from "../i18n";
import { isOrderType } from "../../../../contract/rules/order-details";
import type { Language } from "../../domain/lib/languages";
import { currentLocale } from "../i18n/locale-store";
import type { KitchenDealGroup, KitchenTicketItem, KitchenTicketPayload } from "../../domain/lib/print-records";

export const OTHER_CATEGORY = "Other";

/** What one ticket is printed from. */
export interface KitchenTicketRequest {
  firedItems: KitchenFiredItem[];
  ticketLanguage: Language | null;
  reference: { tableName: string | null; label: string | null; ticketNumber: number | string | null };
  localTicketNumber: number | null;
  orderType: string | null;
  deliveryApp: { appId: string; orderNumber: string | null } | null;
  /** The fire time; now when not given. */
  firedAt?: number;
  reprint?: boolean;
}

export type KindWords = Record<KitchenModifierKind, string>;

type Modifier = NonNullable<KitchenFiredItem["modifiers"]>[number];

// The first words that give a modifier without a kind its kind, lower-case.
const KIND_WORDS: Record<KitchenModifierKind, readonly string[]> = {
  no: ["no", "without", "sans", "بدون", "بلا"],
  less: ["less", "light", "moins", "قليل"],
  extra: ["extra", "double", "زيادة", "إضافي"],
  add: ["add", "with", "avec", "مع"],
};
const KINDS = Object.keys(KIND_WORDS) as KitchenModifierKind[];

/** A modifier's kind (its own, else from its first word) and what it is about. */
export function modifierKind(modifier: Pick<Modifier, "optionName" | "kind">): { kind: KitchenModifierKind | null; subject: string } {
  const name = modifier.optionName.trim();
  const words = name.split(/\s+/);
  const first = words.length > 1 ? words[0]!.toLowerCase() : null;
  const kind = modifier.kind ?? KINDS.find((k) => first !== null && KIND_WORDS[k].includes(first)) ?? null;
  if (kind === null) return { kind, subject: name };
  const dropsFirst = first !== null && KIND_WORDS[kind].includes(first);
  return { kind, subject: dropsFirst ? words.slice(1).join(" ") : name };
}

/** The table, else the label, else the kitchen's number, else the fallback. */
export function kitchenOrderReference(
  reference: { tableName?: string | null; label?: string | null; ticketNumber?: number | string | null },
  fallback: string,
): string {
  if (reference.tableName) return reference.tableName;
  if (reference.label) return reference.label;
  if (reference.ticketNumber !== null && reference.ticketNumber !== undefined && reference.ticketNumber !== "") {
    return `#${reference.ticketNumber}`;
  }
  return fallback;
}

interface Sortable {
  category: string | null | undefined;
  categorySortOrder: number | null | undefined;
}

const hasCategory = (line: Sortable) => typeof line.category === "string" && line.category !== "";

/** Numbered categories first by number, then named ones by name, then none; equal keys keep their order. */
function inCategoryOrder<T extends Sortable>(lines: readonly T[]): T[] {
  const rank = (line: T) => (!hasCategory(line) ? 2 : typeof line.categorySortOrder === "number" ? 0 : 1);
  const compare = (a: T, b: T) => {
    const ranked = rank(a) - rank(b);
    if (ranked !== 0) return ranked;
    if (rank(a) === 0) return a.categorySortOrder! - b.categorySortOrder!;
    if (rank(a) === 1) return a.category! < b.category! ? -1 : a.category! > b.category! ? 1 : 0;
    return 0;
  };
  // Array.prototype.sort is stable.
  return [...lines].sort(compare);
}

function dealGroups(deal: NonNullable<KitchenFiredItem["dealItems"]>, fallback: string): KitchenDealGroup[] {
  if (!deal.some(hasCategory)) return [{ category: "", lines: deal.map((item) => item.name) }];
  const groups: KitchenDealGroup[] = [];
  for (const item of inCategoryOrder(deal)) {
    const category = hasCategory(item) ? item.category! : fallback;
    const last = groups.at(-1);
    if (last && last.category === category) last.lines.push(item.name);
    else groups.push({ category, lines: [item.name] });
  }
  return groups;
}

function modifierText(modifier: Modifier, kindWords: KindWords, language: string): string {
  const { kind, subject } = modifierKind(modifier);
  return kind === null ? `+ ${modifier.optionName}` : `${kindWords[kind].toLocaleUpperCase(language)} ${subject}`;
}

function ticketItem(line: KitchenFiredItem, categorised: boolean, fallback: string, kindWords: KindWords, language: string) {
  const item: KitchenTicketItem = { name: line.productName, quantity: line.quantity };
  if (line.dealItems) {
    item.dealGroups = dealGroups(line.dealItems, fallback);
  } else {
    if (categorised) item.category = hasCategory(line) ? line.category! : fallback;
    if (line.modifiers && line.modifiers.length > 0) item.modifiers = line.modifiers.map((m) => modifierText(m, kindWords, language));
  }
  if (line.specialInstructions) item.note = line.specialInstructions;
  return item;
}

/** The ticket of some fired lines; `language` only cases the kind words. */
export function buildKitchenTicket(
  lines: readonly KitchenFiredItem[],
  orderReference: string,
  firedAt: string,
  orderType: string,
  fallbackCategory: string,
  kindWords: KindWords,
  language = "en",
): KitchenTicketPayload {
  const fallback = fallbackCategory || OTHER_CATEGORY;
  const deals = lines.filter((line) => line.dealItems);
  const others = lines.filter((line) => !line.dealItems);
  const categorised = others.some(hasCategory);
  const ordered = [...deals, ...(categorised ? inCategoryOrder(others) : others)];
  const payload: KitchenTicketPayload = {
    orderReference,
    firedAt,
    items: ordered.map((line) => ticketItem(line, categorised, fallback, kindWords, language)),
  };
  if (orderType) payload.orderType = orderType;
  return payload;
}

type Translate = (key: string, values?: Record<string, unknown>) => string;

async function wordsIn(language: Language): Promise<Translate> {
  if (!i18n.hasResourceBundle(language, "pos")) await i18n.reloadResources([language], ["pos"]);
  const t = i18n.getFixedT(language, "pos");
  return (key, values) => t(key, values ?? {});
}

function orderTypeText(request: KitchenTicketRequest, apps: readonly { id: string; name: string }[], t: Translate): string {
  const app = request.deliveryApp && apps.find((a) => a.id === request.deliveryApp!.appId);
  if (app)
    return request.deliveryApp!.orderNumber
      ? t("kitchen.ticket.appOrder", { app: app.name, number: request.deliveryApp!.orderNumber })
      : app.name;
  const type = request.orderType ?? "";
  return isOrderType(type) ? t(`order.type.${type}`) : type;
}

/**
 * The printable ticket of a request, in its ticket language (else the page's);
 * null when nothing was fired, which prints nothing.
 */
export async function kitchenTicketOf(
  request: KitchenTicketRequest,
  deliveryApps: readonly { id: string; name: string }[],
): Promise<KitchenTicketPayload | null> {
  if (request.firedItems.length === 0) return null;
  const language = request.ticketLanguage ?? currentLocale();
  const t = await wordsIn(language);
  const fallback =
    request.localTicketNumber !== null ? t("kitchen.ticket.offline", { number: request.localTicketNumber }) : t("kitchen.ticket.fallback");
  const kindWords = Object.fromEntries(KINDS.map((kind) => [kind, t(`modifiers.kinds.${kind}`)])) as KindWords;
  const payload = buildKitchenTicket(
    request.firedItems,
    kitchenOrderReference(request.reference, fallback),
    inLocale(language).formatDateTime(request.firedAt ?? Date.now()),
    orderTypeText(request, deliveryApps, t),
    t("kitchen.otherCategory"),
    kindWords,
    language,
  );
  if (request.reprint) payload.note = t("kitchen.ticket.reprint");
  return payload;
}

/** The order a sale's ticket belongs to, for what the ticket itself does not say. */
export interface KitchenOrderFacts {
  tableName: string | null;
  label: string | null;
  orderType: string | null;
  deliveryApp: { appId: string; orderNumber: string | null } | null;
}

/** The print request of a sale's `kitchenTicket`; what the ticket carries wins over the order's facts. */
export function saleTicketRequest(
  ticket: KitchenTicketAnswer,
  order: KitchenOrderFacts,
  firedAt: number,
  reprint: boolean,
): KitchenTicketRequest {
  return {
    firedItems: ticket.firedItems,
    ticketLanguage: receiptLanguage(ticket.ticketLanguage),
    reference: {
      tableName: ticket.reference ? ticket.reference.tableName : order.tableName,
      label: ticket.reference ? ticket.reference.label : order.label,
      ticketNumber: ticket.ticketNumber,
    },
    localTicketNumber: ticket.localTicketNumber ?? null,
    orderType: ticket.orderType !== undefined ? ticket.orderType : order.orderType,
    deliveryApp: ticket.deliveryApp !== undefined ? ticket.deliveryApp : order.deliveryApp,
    firedAt,
    reprint,
  };
}

type AppList = readonly { id: string; name: string }[];

/** The till's delivery apps: the server's list when read, else the cached settings'. */
export function tillDeliveryApps(queryClient: QueryClient): AppList {
  const read = queryClient.getQueryData<AppList>(procedureKey("deliveryApps.forTill"));
  return Array.isArray(read) ? (read as AppList) : cachedDeliveryApps();
}
