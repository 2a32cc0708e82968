// The small rules of the sale screen and its choosers that the cart's
// arithmetic does not already give: the price a product shows, a line's
// gross and shown total, what "−" does to a line, a scanned code's shape,
// the options chooser's choice and a deal's picks.
import { liraLineTotal, rateText, usdToLira, type Currency } from "../../../../contract/rules/currency";
import { asciiDigits } from "./quantity";
import { addValues, decimalToText, maxValue, multiplyValues, subtractValues, toDecimal, ZERO } from "../../../../contract/rules/decimal";

export type PricingContext = { currency: "USD" } | { currency: "LBP"; rate: string };

/** A lira-priced cart with a positive rate prices in lira; any other in dollars. */
export function pricingOf(cart: { priceCurrency: Currency; exchangeRateUsdToLbp: number } | null | undefined): PricingContext {
  if (cart?.priceCurrency === "LBP" && cart.exchangeRateUsdToLbp > 0) return { currency: "LBP", rate: rateText(cart.exchangeRateUsdToLbp) };
  return { currency: "USD" };
}

type Money = string | number | null | undefined;
const given = (value: Money): value is string | number => value !== null && value !== undefined && String(value).trim() !== "";

/**
 * A product's shown price: the variant's dollar price, else the product's;
 * in lira the variant's lira price when the variant has a dollar price, else
 * the product's lira price, else the dollars at the rate.
 */
export function shownPrice(
  product: { basePriceUsd: Money; basePriceLbp?: Money },
  variant: { priceUsd?: Money; priceLbp?: Money } | null | undefined,
  pricing: PricingContext,
): { amount: string; currency: Currency } {
  const usd = given(variant?.priceUsd) ? variant!.priceUsd! : given(product.basePriceUsd) ? product.basePriceUsd : "0";
  if (pricing.currency === "USD") return { amount: decimalToText(toDecimal(usd, "amount")), currency: "USD" };
  const lira = given(variant?.priceUsd) ? variant?.priceLbp : product.basePriceLbp;
  const amount = given(lira)
    ? String(lira)
    : given(product.basePriceLbp)
      ? String(product.basePriceLbp)
      : usdToLira(String(usd), pricing.rate);
  return { amount, currency: "LBP" };
}

export interface ShownLine {
  unitPriceUsd: Money;
  unitPriceLbp?: Money;
  quantity: number | string;
  discountAmount?: Money;
  discountAmountLbp?: Money;
}

/** A line's gross and its total after the line discount, in the cart's pricing currency. */
export function lineFigures(
  line: ShownLine,
  liraPriced: boolean,
): { gross: string; total: string; discounted: boolean; currency: Currency } {
  const quantity = String(line.quantity);
  if (liraPriced) {
    const gross = liraLineTotal(given(line.unitPriceLbp) ? String(line.unitPriceLbp) : "0", quantity);
    const discount = toDecimal(given(line.discountAmountLbp) ? line.discountAmountLbp : 0, "amount");
    const total = maxValue(ZERO, subtractValues(toDecimal(gross, "amount"), discount));
    return { gross, total: decimalToText(total), discounted: discount.units > 0n, currency: "LBP" };
  }
  const grossValue = multiplyValues(toDecimal(given(line.unitPriceUsd) ? line.unitPriceUsd : 0, "amount"), toDecimal(quantity, "quantity"));
  const discount = toDecimal(given(line.discountAmount) ? line.discountAmount : 0, "amount");
  const total = maxValue(ZERO, subtractValues(grossValue, discount));
  return { gross: decimalToText(grossValue), total: decimalToText(total), discounted: discount.units > 0n, currency: "USD" };
}

/** What "−" does to a line: a quantity of 1 or less goes, a larger one drops by one. */
export function decrementStep(quantity: number): { kind: "remove" } | { kind: "update"; quantity: number } {
  if (!(quantity > 1)) return { kind: "remove" };
  return { kind: "update", quantity: Number(decimalToText(subtractValues(toDecimal(quantity, "quantity"), { units: 1n, scale: 0 }))) };
}

/** "+": one more, exactly, also on a fractional quantity. */
export function incrementStep(quantity: number): number {
  return Number(decimalToText(addValues(toDecimal(quantity, "quantity"), { units: 1n, scale: 0 })));
}

/** The longest text the till takes as a code; anything longer is typing or a jammed scanner. */
export const MAX_CODE_LENGTH = 200;

export type CodeShape = { kind: "empty" } | { kind: "tooLong" } | { kind: "unreadable" } | { kind: "code"; code: string };

/** Control characters other than the group separator are line noise, not part of a code. */
function isLineNoise(ch: string): boolean {
  const at = ch.charCodeAt(0);
  return (at < 0x20 && at !== 0x1d) || at === 0x7f;
}

/** What a submitted or scanned text is before it is looked up. */
export function codeShape(text: string): CodeShape {
  const code = text.trim();
  if (code === "") return { kind: "empty" };
  if (code.length > MAX_CODE_LENGTH) return { kind: "tooLong" };
  if ([...code].some(isLineNoise)) return { kind: "unreadable" };
  return { kind: "code", code };
}

/** Whether a code not found is worth offering to the unknown-code dialog: 6 to 14 digits. */
export function isRetailCode(code: string): boolean {
  return /^\d{6,14}$/.test(code);
}

export interface ChoiceGroup {
  modifierGroupId: string;
  selectionType: "single" | "multiple";
  minSelections: number;
  maxSelections: number;
  isRequired: boolean;
  options: { id: string; isDefault: boolean }[];
}

export type OptionChoice = Record<string, string[]>;

function limitOf(group: ChoiceGroup): number {
  if (group.selectionType === "single") return 1;
  return group.maxSelections > 0 ? group.maxSelections : Number.POSITIVE_INFINITY;
}

/** The first choice: the options already on the line, else the defaults, cut to each group's limit. */
export function initialChoice(groups: readonly ChoiceGroup[], chosen: readonly string[] | null): OptionChoice {
  const out: OptionChoice = {};
  for (const group of groups) {
    const picked = group.options.filter((o) => (chosen ? chosen.includes(o.id) : o.isDefault)).map((o) => o.id);
    out[group.modifierGroupId] = picked.slice(0, limitOf(group));
  }
  return out;
}

/** The choice kept when the groups change: the cashier's, less the options that no longer exist. */
export function keepChoice(groups: readonly ChoiceGroup[], choice: OptionChoice): OptionChoice {
  const out: OptionChoice = {};
  for (const group of groups) {
    const ids = new Set(group.options.map((o) => o.id));
    out[group.modifierGroupId] = (choice[group.modifierGroupId] ?? []).filter((id) => ids.has(id)).slice(0, limitOf(group));
  }
  return out;
}

/** Tapping an option: a single choice takes it; a multiple choice toggles it, refusing one beyond the limit. */
export function toggleOption(group: ChoiceGroup, choice: OptionChoice, optionId: string): OptionChoice {
  const current = choice[group.modifierGroupId] ?? [];
  if (group.selectionType === "single") return { ...choice, [group.modifierGroupId]: [optionId] };
  if (current.includes(optionId)) return { ...choice, [group.modifierGroupId]: current.filter((id) => id !== optionId) };
  if (current.length >= limitOf(group)) return choice;
  return { ...choice, [group.modifierGroupId]: [...current, optionId] };
}

/** Every group has at least its minimum (1 for a required group). */
export function choiceComplete(groups: readonly ChoiceGroup[], choice: OptionChoice): boolean {
  return groups.every((g) => (choice[g.modifierGroupId] ?? []).length >= Math.max(g.minSelections, g.isRequired ? 1 : 0));
}

/** The chosen ids in group order, then option order. */
export function chosenOptionIds(groups: readonly ChoiceGroup[], choice: OptionChoice): string[] {
  return groups.flatMap((g) => g.options.filter((o) => (choice[g.modifierGroupId] ?? []).includes(o.id)).map((o) => o.id));
}

export interface DealSlotPicks {
  id: string;
  pickQuantity: number;
}

/** Picks per slot and variant. */
export type DealPicks = Record<string, Record<string, number>>;

export function slotCount(picks: DealPicks, slotId: string): number {
  return Object.values(picks[slotId] ?? {}).reduce((sum, n) => sum + n, 0);
}

/** One more or one fewer of a variant in a slot, never beyond the slot's quantity nor below zero. */
export function changePick(picks: DealPicks, slot: DealSlotPicks, variantId: string, by: 1 | -1): DealPicks {
  const current = picks[slot.id]?.[variantId] ?? 0;
  const next = current + by;
  if (next < 0 || (by > 0 && slotCount(picks, slot.id) >= slot.pickQuantity)) return picks;
  const slotPicks = { ...(picks[slot.id] ?? {}), [variantId]: next };
  if (next === 0) delete slotPicks[variantId];
  return { ...picks, [slot.id]: slotPicks };
}

/** A deal can be added when every slot holds exactly its quantity. */
export function dealComplete(slots: readonly DealSlotPicks[], picks: DealPicks): boolean {
  return slots.every((slot) => slotCount(picks, slot.id) === slot.pickQuantity);
}

/** The slot a pick goes to: the active one, else the first not yet full. */
export function activeSlot(slots: readonly DealSlotPicks[], picks: DealPicks, chosen: string | null): string | null {
  if (chosen && slots.some((s) => s.id === chosen)) return chosen;
  return slots.find((s) => slotCount(picks, s.id) < s.pickQuantity)?.id ?? null;
}

/** The selections sent with `addBundle`: one per slot and variant with its count. */
export function dealSelections(picks: DealPicks): { slotId: string; variantId: string; quantity: number }[] {
  return Object.entries(picks).flatMap(([slotId, byVariant]) =>
    Object.entries(byVariant)
      .filter(([, n]) => n > 0)
      .map(([variantId, quantity]) => ({ slotId, variantId, quantity })),
  );
}

interface SortedGroup {
  productId: string;
  sortOrder?: number;
  options: { sortOrder?: number }[];
}

/** A product's option groups as the sale snapshot keeps them: its own, groups and options each by their sort order. */
export function snapshotOptionGroups<G extends SortedGroup>(groups: readonly G[], productId: string): G[] {
  const bySort = (a: { sortOrder?: number }, b: { sortOrder?: number }) => (a.sortOrder ?? 0) - (b.sortOrder ?? 0);
  return groups
    .filter((group) => group.productId === productId)
    .sort(bySort)
    .map((group) => ({ ...group, options: [...group.options].sort(bySort) }));
}

/** The longest PLU the field takes: a code beyond a GTIN's 14 digits is no price look-up. */
export const MAX_PLU_LENGTH = 14;

export type PluShape = { kind: "empty" } | { kind: "notDigits" } | { kind: "tooLong" } | { kind: "plu"; code: string };

/** What the PLU field holds: digits only (Arabic-Indic ones read as such), at most a GTIN's length. */
export function pluShape(text: string): PluShape {
  const code = asciiDigits(text.trim());
  if (code === "") return { kind: "empty" };
  if (!/^\d+$/.test(code)) return { kind: "notDigits" };
  if (code.length > MAX_PLU_LENGTH) return { kind: "tooLong" };
  return { kind: "plu", code };
}
