// What the till may read of the server's tender settings and delivery zones.
// Both are checked on every read and every write: a value this till cannot
// interpret is treated as absent, so a till never sells with settings it
// does not understand. Unknown payment methods and order types are dropped
// rather than refused, so a server that knows more still warms the till.
import type { DeliveryZone, DrawerPolicy, OrderType } from "../../../../contract/server";
import type { CurrencyConfig } from "../lib/currency-config";
import type { CashRoundingConfig, PaymentMethod, RoundingRule } from "../../../../contract/rules/cash-rounding";

export interface TenderPaymentMethod {
  method: PaymentMethod;
  label?: string;
  enabled: boolean;
}

export interface DeliveryApp {
  id: string;
  name: string;
  customerId: string;
  orderNumberRequired: boolean;
}

export interface TenderSettings {
  cashRounding: CashRoundingConfig;
  currencyConfig: CurrencyConfig;
  paymentMethods: TenderPaymentMethod[];
  denominations: number[] | null;
  orderTypes: { enabled: OrderType[]; default: OrderType | null };
  drawerPolicy: DrawerPolicy;
  deliveryApps: DeliveryApp[];
}

const PAYMENT_METHODS: readonly string[] = ["cash", "card", "cod"];
const ORDER_TYPES: readonly string[] = ["dine_in", "takeaway", "delivery", "drive_thru", "pickup", "online_order"];
const ROUNDING_MODES: readonly string[] = ["nearest", "down", "up"];

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string";
const isFilledText = (value: unknown): value is string => isText(value) && value.trim() !== "";
const isWhole = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value) && value >= 0;
const isPositive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

function roundingRule(value: unknown): RoundingRule | null | undefined | false {
  if (value === undefined || value === null) return value;
  if (!isObject(value) || !isText(value.step) || !/^\d+(\.\d+)?$/.test(value.step) || Number(value.step) <= 0) return false;
  if (!isText(value.mode) || !ROUNDING_MODES.includes(value.mode)) return false;
  if (value.enabled !== undefined && typeof value.enabled !== "boolean") return false;
  return value as unknown as RoundingRule;
}

function cashRounding(value: unknown): CashRoundingConfig | null {
  if (!isObject(value) || !isObject(value.rules)) return null;
  if (value.tenders !== "cash" && value.tenders !== "cash_and_card") return null;
  const usd = roundingRule(value.rules.USD);
  const lbp = roundingRule(value.rules.LBP);
  if (usd === false || lbp === false) return null;
  const rules: CashRoundingConfig["rules"] = {};
  if (usd !== undefined) rules.USD = usd;
  if (lbp !== undefined) rules.LBP = lbp;
  return { rules, tenders: value.tenders };
}

/** The business's currencies as the server sent them, or null where they are not readable. */
export function readCurrencyConfig(value: unknown): CurrencyConfig | null {
  if (!isObject(value) || !isFilledText(value.primary)) return null;
  if (value.secondary !== null && !isFilledText(value.secondary)) return null;
  if (!isText(value.primaryLocale) || !isText(value.secondaryLocale)) return null;
  if (!isWhole(value.primaryDecimals) || !isWhole(value.secondaryDecimals)) return null;
  return {
    primary: value.primary,
    secondary: value.secondary,
    primaryLocale: value.primaryLocale,
    secondaryLocale: value.secondaryLocale,
    primaryDecimals: value.primaryDecimals,
    secondaryDecimals: value.secondaryDecimals,
  };
}

function paymentMethods(value: unknown): TenderPaymentMethod[] | null {
  if (!Array.isArray(value)) return null;
  const kept: TenderPaymentMethod[] = [];
  for (const entry of value) {
    if (!isObject(entry) || typeof entry.enabled !== "boolean") return null;
    if (entry.label !== undefined && !isText(entry.label)) return null;
    if (!isText(entry.method) || !PAYMENT_METHODS.includes(entry.method)) continue;
    const method: TenderPaymentMethod = { method: entry.method as PaymentMethod, enabled: entry.enabled };
    if (isText(entry.label)) method.label = entry.label;
    kept.push(method);
  }
  return kept.some((entry) => entry.enabled) ? kept : null;
}

function denominations(value: unknown): number[] | null | false {
  if (value === null || value === undefined) return null;
  return Array.isArray(value) && value.length > 0 && value.every(isPositive) ? [...value] : false;
}

function orderTypes(value: unknown): TenderSettings["orderTypes"] | null {
  if (!isObject(value) || !Array.isArray(value.enabled)) return null;
  const known = (type: unknown): type is OrderType => isText(type) && ORDER_TYPES.includes(type);
  return { enabled: value.enabled.filter(known), default: known(value.default) ? value.default : null };
}

function deliveryApps(value: unknown): DeliveryApp[] | null {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) return null;
  const apps: DeliveryApp[] = [];
  for (const app of value) {
    if (!isObject(app) || !isText(app.id) || !isText(app.name) || !isText(app.customerId)) return null;
    if (typeof app.orderNumberRequired !== "boolean") return null;
    apps.push({ id: app.id, name: app.name, customerId: app.customerId, orderNumberRequired: app.orderNumberRequired });
  }
  return apps;
}

/** The settings as this till reads them, or null when it cannot. */
export function readTenderSettings(value: unknown): TenderSettings | null {
  if (!isObject(value)) return null;
  const parts = {
    cashRounding: cashRounding(value.cashRounding),
    currencyConfig: readCurrencyConfig(value.currencyConfig),
    paymentMethods: paymentMethods(value.paymentMethods),
    orderTypes: orderTypes(value.orderTypes),
    deliveryApps: deliveryApps(value.deliveryApps),
  };
  const notes = denominations(value.denominations);
  const drawer = value.drawerPolicy;
  if (Object.values(parts).some((part) => part === null) || notes === false) return null;
  if (drawer !== "shared" && drawer !== "per_person") return null;
  return { ...(parts as { [K in keyof typeof parts]: NonNullable<(typeof parts)[K]> }), denominations: notes, drawerPolicy: drawer };
}

const USD_TEXT = /^\d+(\.\d{1,2})?$/;
const LBP_TEXT = /^\d+(\.0{1,2})?$/;

function zoneOf(value: unknown): DeliveryZone | null {
  if (!isObject(value) || !isText(value.id) || !isText(value.name)) return null;
  const usd = (field: unknown, nullable: boolean) => (nullable && field === null) || (isText(field) && USD_TEXT.test(field));
  const lbp = (field: unknown) => field === null || (isText(field) && LBP_TEXT.test(field));
  if (!usd(value.deliveryFeeUsd, false) || !usd(value.minOrderUsd, false) || !usd(value.freeShippingThresholdUsd, true)) {
    return null;
  }
  if (!lbp(value.deliveryFeeLbp) || !lbp(value.minOrderLbp) || !lbp(value.freeShippingThresholdLbp)) return null;
  const minutes = value.estimatedMinutes;
  if (minutes !== null && !(typeof minutes === "number" && Number.isFinite(minutes))) return null;
  return value as unknown as DeliveryZone;
}

/** The zones as this till reads them; one zone it cannot read makes the whole list unreadable (null). */
export function readDeliveryZones(value: unknown): DeliveryZone[] | null {
  if (!Array.isArray(value)) return null;
  const zones: DeliveryZone[] = [];
  for (const entry of value) {
    const zone = zoneOf(entry);
    if (!zone) return null;
    zones.push(zone);
  }
  return zones;
}
