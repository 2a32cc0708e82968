// Moving cash into or out of the drawer outside a sale: a drop to the safe,
// a pay in from it, a payout for an expense, or opening the drawer with no
// sale. What a person may do here, the amount they typed, the request the
// server is sent, and how a refusal of it reads.
import type { ProcedureInput, QueuedDrawerEventType } from "../../../../contract/server";
import { compareValues, isZero, parseDecimal, roundToScale, unitsToText, valueToNumber } from "../../../../contract/rules/decimal";
import { hasPermission, refusalSubject, type PermissionHolder } from "../account/permissions";
import type { Language } from "../lib/languages";
import { asciiDigits } from "./quantity";
import { readTypedAmount } from "./typed-amount";

export type DrawerCurrency = "USD" | "LBP";

/** The movements the cash screen records, named as the outbox keeps them; the no-sale moves no money. */
export type DrawerMovement = QueuedDrawerEventType;

/** How long a recorded movement's dialog shows its success before it closes itself. */
export const MOVEMENT_DONE_MS = 1200;

/** How long "Open Drawer" rests after a no-sale, reading "Drawer Opened". */
export const NO_SALE_REST_MS = 2000;

// ---- who may do what ------------------------------------------------------

export interface CashActions {
  drop: boolean;
  payIn: boolean;
  payout: boolean;
  noSale: boolean;
  /** The end-of-shift card is shown at all. */
  endShift: boolean;
}

/** Drops, pay ins and the no-sale share one right; paying out is a supervisor's. */
export function cashActions(person: PermissionHolder | null | undefined): CashActions {
  const drop = hasPermission(person, "pos.cash.drop");
  return {
    drop,
    payIn: drop,
    payout: hasPermission(person, "pos.cash.payout"),
    noSale: drop,
    endShift: hasPermission(person, "pos.shift.close"),
  };
}

// ---- the amount -----------------------------------------------------------

/**
 * Why an amount is not recorded. "empty" and "notPositive" keep the record
 * button disabled; every refusal that reaches a press reads "Please enter a
 * valid amount greater than 0." ("invalidAmount").
 */
export type DrawerAmountProblem = "empty" | "notPositive" | "invalidAmount";

export type DrawerAmount = { ok: true; amount: string } | { ok: false; problem: DrawerAmountProblem };

/** The largest movement either currency takes: what a drawer could hold, and what the request carries exactly as a number. */
export const MAX_DRAWER_AMOUNT = { USD: { units: 9_999_999_999n, scale: 2 }, LBP: { units: 9_999_999_999n, scale: 0 } } as const;

const DECIMALS: Record<DrawerCurrency, number> = { USD: 2, LBP: 0 };
const MINUS = /^[-\u2212]\s*/;

/**
 * The amount typed into a movement's dialog, read as the page's language
 * writes numbers: dollars to the cent, whole lira. What the browser would
 * read as some other amount ("1e3", "Infinity") is refused, never rounded.
 */
export function readDrawerAmount(typed: string, currency: DrawerCurrency, language: Language): DrawerAmount {
  const text = asciiDigits(typed).trim();
  if (text === "") return { ok: false, problem: "empty" };
  const negative = MINUS.test(text);
  const read = readTypedAmount(text.replace(MINUS, ""), language);
  if (read === null || read === "") return { ok: false, problem: "invalidAmount" };
  const value = parseDecimal(read, "amount");
  if (negative || isZero(value)) return { ok: false, problem: "notPositive" };
  const decimals = DECIMALS[currency];
  const kept = roundToScale(value, decimals);
  if (compareValues(value, { units: kept, scale: decimals }) !== 0) return { ok: false, problem: "invalidAmount" };
  if (compareValues(value, MAX_DRAWER_AMOUNT[currency]) > 0) return { ok: false, problem: "invalidAmount" };
  return { ok: true, amount: unitsToText(kept, decimals) };
}

/** The record button waits for an amount above zero; anything else typed is answered on the press. */
export function amountBlocksRecord(amount: DrawerAmount): boolean {
  return !amount.ok && amount.problem !== "invalidAmount";
}

export type PayoutProblem = DrawerAmountProblem | "reasonRequired";

export type PayoutEntry = { ok: true; amount: string; reason: string } | { ok: false; problem: PayoutProblem };

/** A payout needs its amount and a reason ("A reason is required for payouts."); the amount is told first. */
export function readPayout(typed: string, reason: string, currency: DrawerCurrency, language: Language): PayoutEntry {
  const amount = readDrawerAmount(typed, currency, language);
  if (!amount.ok) return amount;
  const trimmed = reason.trim();
  return trimmed === "" ? { ok: false, problem: "reasonRequired" } : { ok: true, amount: amount.amount, reason: trimmed };
}

/** "Process Payout" waits for an amount above zero and a reason. */
export function payoutBlocked(typed: string, reason: string, currency: DrawerCurrency, language: Language): boolean {
  const entry = readPayout(typed, reason, currency, language);
  return !entry.ok && entry.problem !== "invalidAmount";
}

// ---- the request ----------------------------------------------------------

type ServerDrawerInput = ProcedureInput<"pos.shifts.recordDrawerEvent">;

/**
 * What `pos.shifts.recordDrawerEvent` is sent: dollars in `amount`, or a
 * lira movement as `amount` 0 with the lira in `amountNative`.
 */
export interface DrawerEventRequest extends Pick<ServerDrawerInput, "shiftId" | "registerId" | "userId" | "amount"> {
  type: DrawerMovement;
  currency?: "LBP";
  amountNative?: number;
  /** Trimmed; left out when empty. */
  notes?: string;
  /** Only on the repeat of a movement the box check refused. */
  allowNegativeBox?: true;
}

/** Whose drawer it is: the session's register and shift, and the person signed in. */
export type DrawerOwner = Pick<ServerDrawerInput, "shiftId" | "registerId" | "userId">;

export interface MoneyMovement {
  type: Exclude<DrawerMovement, "no_sale">;
  /** An amount `readDrawerAmount` accepted in `currency`. */
  amount: string;
  currency: DrawerCurrency;
  notes: string;
}

function withNotes(notes: string): { notes?: string } {
  const trimmed = notes.trim();
  return trimmed === "" ? {} : { notes: trimmed };
}

export function drawerEventRequest(owner: DrawerOwner, movement: MoneyMovement): DrawerEventRequest {
  const amount = valueToNumber(parseDecimal(movement.amount, "amount"));
  const money = movement.currency === "LBP" ? { amount: 0, currency: "LBP" as const, amountNative: amount } : { amount };
  return { ...owner, type: movement.type, ...money, ...withNotes(movement.notes) };
}

/** The no-sale carries no money, and the note "No sale - drawer opened" in the person's language. */
export function noSaleRequest(owner: DrawerOwner, notes: string): DrawerEventRequest {
  return { ...owner, type: "no_sale", amount: 0, ...withNotes(notes) };
}

/** The same movement again, past the box check. */
export function overrideRequest(request: DrawerEventRequest): DrawerEventRequest {
  return { ...request, allowNegativeBox: true };
}

export interface MovementForm {
  type: MoneyMovement["type"];
  /** The amount as typed. */
  typed: string;
  currency: DrawerCurrency;
  /** The notes, or for a payout its reason. */
  notes: string;
}

/** What pressing record does: send the movement, or say why not; nothing is sent with a sentence shown. */
export type RecordPress = { send: DrawerEventRequest } | { problem: "invalidAmount" | "reasonRequired" };

export function pressRecord(owner: DrawerOwner, form: MovementForm, language: Language): RecordPress {
  const entry =
    form.type === "payout"
      ? readPayout(form.typed, form.notes, form.currency, language)
      : readDrawerAmount(form.typed, form.currency, language);
  if (!entry.ok) return { problem: entry.problem === "reasonRequired" ? "reasonRequired" : "invalidAmount" };
  return { send: drawerEventRequest(owner, { type: form.type, amount: entry.amount, currency: form.currency, notes: form.notes }) };
}

/** The offline link answers a movement it kept in the outbox with `queued`. */
export function movementQueued(answer: unknown): boolean {
  return typeof answer === "object" && answer !== null && (answer as { queued?: unknown }).queued === true;
}

// ---- a refusal ------------------------------------------------------------

/** A failed call as the page's one server error type tells it (a ServerCallError is one). */
export interface CallFailure {
  message: string;
  data?: { code?: string } | null;
  /** The call did not leave the till. */
  neverSent?: boolean;
  /** No answer came back. */
  transport?: boolean;
}

const BOX_MARK = "NEGATIVE_BOX:";
// The server's marks before a refusal that an accountant may override; the person reads what follows.
const OVERRIDE_MARKS = [BOX_MARK, "BACKDATED:"];

/**
 * How a refused movement reads in its dialog:
 * - "box": the cash box would go below zero; `text` is the server's reason
 *   (empty: the dialog's failure text), and `mayOverride` offers "Record
 *   anyway" once;
 * - "notAllowed": the card's note on the missing right;
 * - "message": the server's message (empty: the dialog's failure text).
 */
export type MovementRefusal =
  { kind: "box"; text: string; mayOverride: boolean } | { kind: "notAllowed" } | { kind: "message"; text: string };

function withoutMark(message: string): string {
  const mark = OVERRIDE_MARKS.find((m) => message.startsWith(m));
  return (mark ? message.slice(mark.length) : message).trim();
}

/**
 * `repeat` is whether the refused request was already the override: a
 * second refusal is final, so the button is never offered twice.
 */
export function movementRefusal(failure: CallFailure, person: PermissionHolder | null | undefined, repeat: boolean): MovementRefusal {
  const message = failure.message;
  if (message.startsWith(BOX_MARK)) {
    return { kind: "box", text: withoutMark(message), mayOverride: !repeat && hasPermission(person, "admin.accounting.post") };
  }
  if (failure.data?.code === "FORBIDDEN" || refusalSubject(message)?.kind === "permission") return { kind: "notAllowed" };
  return { kind: "message", text: withoutMark(message) };
}
