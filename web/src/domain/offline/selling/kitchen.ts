// Sending an order to the kitchen while the server is out of reach: the
// basket's unfired lines are marked fired and a ticket is built with a local
// number. The fire is remembered in memory, so that a ticket that fails to
// print undoes it and the kitchen is never counted as told of what it never
// saw.
import { readStoredText, safeLocalStorage, writeStoredText } from "../../lib/storage";
import type { CatalogProduct, LocalCart, LocalCartLine, SaleSnapshot } from "../records";
import type { SaleContext } from "../sale-context";
import { basketModulePort, type BasketKey, type BasketPort } from "./basket-port";
import { FIRE_AFTER_PAYMENT, KITCHEN_HAS_EVERYTHING, NOTHING_TO_FIRE } from "./sentences";
import { tillPorts } from "../till-ports";

export type ModifierKind = "no" | "less" | "extra" | "add";
export type TicketLanguage = "en" | "ar" | "fr";

export interface FiredModifier {
  groupName: string;
  optionName: string;
  priceAdjustmentUsd: string;
  kind: ModifierKind | null;
}

/** One line as the kitchen gets it: the quantity fired now, not the line's total. */
export interface FiredItem {
  productId?: string;
  productName: string;
  quantity: number;
  modifiers?: FiredModifier[];
  specialInstructions?: string;
  category: string | null;
  categorySortOrder: number | null;
}

/** The answer of a fire, and the `kitchenTicket` of a sale that fired its lines. */
export interface KitchenFireAnswer {
  kdsOrderIds: string[];
  linesFired: number;
  firedItems: FiredItem[];
  ticketNumber: number | null;
  ticketLanguage: TicketLanguage | null;
  sentToKitchenDisplay: false;
  firedOffline: true;
  localTicketNumber: number | null;
  /** A sale's ticket only. */
  reference?: { tableName: string | null; label: string | null };
  orderType?: string | null;
  deliveryApp?: { appId: string; orderNumber: string | null } | null;
}

const KINDS: readonly string[] = ["no", "less", "extra", "add"];
const LANGUAGES: readonly string[] = ["en", "ar", "fr"];

// ---- the local ticket counter ----

function deviceDay(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}${pad(date.getMonth() + 1)}${pad(date.getDate())}`;
}

/** The storage key of a register's local ticket counter on a device-local day. */
export function kitchenCounterKey(businessId: string, registerId: string, date: Date): string {
  return `tivra.kitchenLocalNumber.${businessId}.${registerId}.${deviceDay(date)}`;
}

/** The next local ticket number of the day; 1 when the storage fails. */
export function nextKitchenLocalNumber(businessId: string, registerId: string, date: Date): number {
  const storage = safeLocalStorage();
  const key = kitchenCounterKey(businessId, registerId, date);
  if (!storage) return 1;
  const last = Number.parseInt(readStoredText(storage, key) ?? "", 10);
  const next = (Number.isSafeInteger(last) && last > 0 ? last : 0) + 1;
  return writeStoredText(storage, key, String(next)) ? next : 1;
}

// ---- firing lines ----

interface FireMemo {
  cartId: string;
  /** Each fired line's fired quantity before the fire; undefined when it had none. */
  lines: { itemId: string; before: number | undefined }[];
  kitchenFiredAt: LocalCart["kitchenFiredAt"];
  kitchenFiredHereAt: LocalCart["kitchenFiredHereAt"];
}

interface Fired {
  basket: LocalCart;
  /** The lines fired now, each with the quantity fired now. */
  now: { line: LocalCartLine; quantity: number }[];
  memo: FireMemo;
}

/** Marks every unfired quantity of the basket fired. */
function fireLines(basket: LocalCart, at: number): Fired {
  const memo: FireMemo = {
    cartId: basket.cartId,
    lines: [],
    kitchenFiredAt: basket.kitchenFiredAt,
    kitchenFiredHereAt: basket.kitchenFiredHereAt,
  };
  const now: Fired["now"] = [];
  const lines = basket.lines.map((line) => {
    const unfired = line.quantity - (line.firedQuantity ?? 0);
    if (!(unfired > 0)) return line;
    memo.lines.push({ itemId: line.itemId, before: line.firedQuantity });
    const fired = { ...line, firedQuantity: line.quantity };
    now.push({ line: fired, quantity: unfired });
    return fired;
  });
  const firedBasket: LocalCart = { ...basket, lines };
  if (now.length > 0) {
    firedBasket.kitchenFiredAt ??= at;
    firedBasket.kitchenFiredHereAt ??= at;
  }
  return { basket: firedBasket, now, memo };
}

/** The server's ticket number, else the basket's local one, else the day's next. */
function ticketNumbers(basket: LocalCart, context: SaleContext, at: number) {
  if (typeof basket.kitchenTicketNumber === "number") {
    return { ticketNumber: basket.kitchenTicketNumber, localTicketNumber: null };
  }
  const kept = typeof basket.kitchenLocalNumber === "number" ? basket.kitchenLocalNumber : null;
  const local = kept ?? nextKitchenLocalNumber(context.businessId, context.registerId, new Date(at));
  return { ticketNumber: null, localTicketNumber: local };
}

function ticketLanguage(asked: string | null | undefined, snapshot: SaleSnapshot): TicketLanguage | null {
  if (asked && asked !== "business") return LANGUAGES.includes(asked) ? (asked as TicketLanguage) : null;
  const business = snapshot.kitchenLanguage;
  return typeof business === "string" && LANGUAGES.includes(business) ? (business as TicketLanguage) : null;
}

// ---- the fired items, named in the ticket's language ----

type Named = { name?: unknown; nameAr?: unknown; nameFr?: unknown };

function nameIn(language: TicketLanguage | null, item: Named | undefined, fallback: string): string {
  const translated = language === "ar" ? item?.nameAr : language === "fr" ? item?.nameFr : null;
  if (typeof translated === "string" && translated.trim()) return translated;
  return typeof item?.name === "string" && item.name.trim() ? item.name : fallback;
}

interface SnapshotGroup {
  productId: string;
  groupName?: string;
  groupNameAr?: string | null;
  groupNameFr?: string | null;
  options?: (Named & { id?: string })[];
}

function itemName(line: LocalCartLine, product: CatalogProduct | undefined, language: TicketLanguage | null): string {
  const name = nameIn(language, product, line.productName);
  const variant = product?.variants?.find((v) => v.id === line.variantId) as Named | undefined;
  const translated = language === "ar" ? variant?.nameAr : language === "fr" ? variant?.nameFr : null;
  const attributes =
    typeof translated === "string" && translated.trim()
      ? translated
      : Object.values(line.variantAttributes ?? {})
          .filter((value) => typeof value === "string" && value.trim())
          .join(" / ");
  return attributes ? `${name} (${attributes})` : name;
}

function firedModifiers(line: LocalCartLine, groups: SnapshotGroup[], language: TicketLanguage | null): FiredModifier[] {
  return (line.modifiers ?? []).map((modifier) => {
    const group = groups.find((g) => g.options?.some((o) => o.id === modifier.optionId));
    const option = group?.options?.find((o) => o.id === modifier.optionId);
    const groupNames = group && { name: group.groupName, nameAr: group.groupNameAr, nameFr: group.groupNameFr };
    return {
      groupName: nameIn(language, groupNames, modifier.groupName),
      optionName: nameIn(language, option, modifier.optionName),
      priceAdjustmentUsd: modifier.priceAdjustmentUsd,
      kind: modifier.kind && KINDS.includes(modifier.kind) ? (modifier.kind as ModifierKind) : null,
    };
  });
}

function firedItem(context: SaleContext, line: LocalCartLine, quantity: number, language: TicketLanguage | null): FiredItem {
  const product = context.products.find((p) => p.id === line.productId);
  const groups = ((context.snapshot.modifierGroups ?? []) as SnapshotGroup[]).filter((g) => g.productId === line.productId);
  const categories = (Array.isArray(context.snapshot.categories) ? context.snapshot.categories : []) as (Named & {
    sortOrder?: unknown;
  })[];
  const categoryName = typeof product?.category === "string" && product.category ? product.category : null;
  const category = categoryName === null ? undefined : categories.find((c) => c.name === categoryName);
  const item: FiredItem = {
    productId: line.productId,
    productName: itemName(line, product, language),
    quantity,
    category: categoryName === null ? null : nameIn(language, category, categoryName),
    categorySortOrder: typeof category?.sortOrder === "number" ? category.sortOrder : null,
  };
  const modifiers = firedModifiers(line, groups, language);
  if (modifiers.length > 0) item.modifiers = modifiers;
  if (line.note) item.specialInstructions = line.note;
  return item;
}

function ticketOf(context: SaleContext, fired: Fired, language: TicketLanguage | null, at: number): KitchenFireAnswer {
  return {
    kdsOrderIds: [],
    linesFired: fired.now.length,
    firedItems: fired.now.map(({ line, quantity }) => firedItem(context, line, quantity, language)),
    ...ticketNumbers(fired.basket, context, at),
    ticketLanguage: language,
    sentToKitchenDisplay: false,
    firedOffline: true,
  };
}

// ---- the fire memo ----

const memos = new Map<string, FireMemo>();
const memoKey = (key: BasketKey) => `${key.businessId}/${key.registerId}/${key.cashierId}`;

function currentKey(): BasketKey | null {
  const { session, terminal: pairedTerminal } = tillPorts();
  const terminal = pairedTerminal();
  const registerId = terminal?.registerId ?? session.chosenRegister();
  const cashierId = session.person()?.id;
  return terminal && registerId && cashierId ? { businessId: terminal.businessId, registerId, cashierId } : null;
}

// ---- the entry points ----

function mayFireBeforePayment(basket: LocalCart, snapshot: SaleSnapshot): boolean {
  if (basket.kitchenFiredAt != null) return true;
  // A basket rung on the till never has a table: seating one needs the server.
  return snapshot.kitchenSendBeforePayment !== false || basket.orderType === "dine_in";
}

/** Fires the basket's unfired lines offline and answers the ticket. */
export async function fireOffline(
  context: SaleContext,
  now: number,
  kitchenLanguage: string | null | undefined,
  port: BasketPort = basketModulePort,
): Promise<KitchenFireAnswer> {
  const key = { businessId: context.businessId, registerId: context.registerId, cashierId: context.cashierId };
  const basket = await port.read(key);
  if (basket.lines.length === 0) throw new Error(NOTHING_TO_FIRE);
  if (!mayFireBeforePayment(basket, context.snapshot)) throw new Error(FIRE_AFTER_PAYMENT);
  const fired = fireLines(basket, now);
  if (fired.now.length === 0) throw new Error(KITCHEN_HAS_EVERYTHING);
  const ticket = ticketOf(context, fired, ticketLanguage(kitchenLanguage, context.snapshot), now);
  await port.saveEdited({ ...fired.basket, kitchenLocalNumber: ticket.localTicketNumber ?? fired.basket.kitchenLocalNumber });
  memos.set(memoKey(key), fired.memo);
  return ticket;
}

/**
 * The kitchen ticket of a sale paid offline: its unfired lines fired, with
 * the sale's order type and delivery app; null when the kitchen has it all.
 */
export function fireForSale(
  context: SaleContext,
  basket: LocalCart,
  now: number,
  sale: { kitchenLanguage: string | null | undefined; orderType: string | null; deliveryApp: KitchenFireAnswer["deliveryApp"] },
): { basket: LocalCart; ticket: KitchenFireAnswer } | null {
  const fired = fireLines(basket, now);
  if (fired.now.length === 0) return null;
  const ticket = ticketOf(context, fired, ticketLanguage(sale.kitchenLanguage, context.snapshot), now);
  const label = typeof basket.label === "string" && basket.label ? basket.label : null;
  Object.assign(ticket, { reference: { tableName: null, label }, orderType: sale.orderType, deliveryApp: sale.deliveryApp });
  return { basket: fired.basket, ticket };
}

/** Undoes the last offline fire of this business, register and cashier; whether anything changed. */
export async function undoOfflineFire(key: BasketKey | null = currentKey(), port: BasketPort = basketModulePort): Promise<boolean> {
  if (!key) return false;
  const memo = memos.get(memoKey(key));
  memos.delete(memoKey(key));
  if (!memo) return false;
  const basket = await port.read(key);
  if (basket.cartId !== memo.cartId) return false;
  const lines = basket.lines.map((line): LocalCartLine => {
    const remembered = memo.lines.find((entry) => entry.itemId === line.itemId);
    if (!remembered) return line;
    const restored = { ...line };
    if (remembered.before === undefined) delete restored.firedQuantity;
    else restored.firedQuantity = remembered.before;
    return restored;
  });
  const anyFired = lines.some((line) => (line.firedQuantity ?? 0) > 0);
  const restored: LocalCart = { ...basket, lines };
  for (const field of ["kitchenFiredAt", "kitchenFiredHereAt"] as const) {
    const before = anyFired ? memo[field] : undefined;
    if (before === undefined || before === null) delete restored[field];
    else restored[field] = before;
  }
  await port.saveEdited(restored);
  return true;
}
