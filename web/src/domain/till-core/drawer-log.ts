// The drawer events of a shift as the cash screen's log and the shift
// details list them: the word and tone of each type, the money of an event
// in its own currency, the order, and why the log could not be read.
import { decimalToText, toDecimal } from "../../../../contract/rules/decimal";
import { refusalSubject } from "../account/permissions";
import type { CallFailure } from "./drawer-movement";

export type DrawerTone = "success" | "warning" | "primary" | "destructive" | "muted" | "none";

export const DRAWER_EVENT_TYPES = ["sale", "refund", "drop", "payout", "pay_in", "no_sale", "opening"] as const;
export type DrawerEventKind = (typeof DRAWER_EVENT_TYPES)[number];

const TONES: Record<DrawerEventKind, DrawerTone> = {
  sale: "success",
  refund: "warning",
  drop: "primary",
  payout: "destructive",
  pay_in: "success",
  no_sale: "none",
  opening: "muted",
};

/** A known type has its word (by its own name) and tone; any other shows as it came, without a tone. */
export type DrawerEventLook = { known: true; kind: DrawerEventKind; tone: DrawerTone } | { known: false; raw: string; tone: "none" };

export function drawerEventLook(type: string): DrawerEventLook {
  const kind = DRAWER_EVENT_TYPES.find((known) => known === type);
  return kind ? { known: true, kind, tone: TONES[kind] } : { known: false, raw: type, tone: "none" };
}

/** The currencies the page writes amounts in. */
const KNOWN_CURRENCIES = ["USD", "LBP"] as const;
type KnownCurrency = (typeof KNOWN_CURRENCIES)[number];

type Amount = number | string;

export interface DrawerEventAmounts {
  /** Dollars. */
  amount: Amount;
  currency?: string | null;
  /** The amount in its own currency, or null. */
  amountNative?: Amount | null;
}

/** An event's money: its own amount where its currency is one the page knows, else its dollars. */
export function drawerEventMoney(event: DrawerEventAmounts): { currency: KnownCurrency; amount: string } {
  const currency = KNOWN_CURRENCIES.find((known) => known === event.currency);
  const native = event.amountNative;
  if (currency && currency !== "USD" && native !== null && native !== undefined) {
    return { currency, amount: decimalToText(toDecimal(native, "amount")) };
  }
  return { currency: "USD", amount: decimalToText(toDecimal(event.amount, "amount")) };
}

function instant(at: Date | string): number {
  const time = (at instanceof Date ? at : new Date(at)).getTime();
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
}

/** Newest first; an event whose time cannot be read goes last, and events of one time keep the server's order. */
export function newestFirst<E extends { createdAt: Date | string }>(events: readonly E[]): E[] {
  return [...events].sort((a, b) => {
    const [x, y] = [instant(a.createdAt), instant(b.createdAt)];
    return x === y ? 0 : x > y ? -1 : 1;
  });
}

/** Why the log is not shown: the shared permission notice, the connection, or a failure with a retry. */
export type DrawerLogFailure = "permission" | "connection" | "other";

export function drawerLogFailure(failure: CallFailure): DrawerLogFailure {
  if (failure.data?.code === "FORBIDDEN" || refusalSubject(failure.message)?.kind === "permission") return "permission";
  return failure.neverSent || failure.transport ? "connection" : "other";
}
